#include "plc/OnlineLink.h"

#include "plc/PlcActions.h"

#include "core/OperandAreas.h"
#include "core/ProcessState.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/canvas/Layer.h"
#include "platform/prompts/Prompts.h"

#include <QElapsedTimer>
#include <QHash>
#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <cmath>

using core::TXT;

namespace plc {

namespace {

// The casts to ElementShape below rely on this test, because a layer can hold other shapes too.
bool isElement(const canvas::Shape* s)
{
    return s && (s->type() == ladder::TSCDKontak::Type || s->type() == ladder::TSCDKontakShort::Type);
}

// This cell and value are written ahead of the first forced input and then every kKeepAliveTicks
// direct ticks while ForceModu is set.
constexpr int kKeepAliveArea = 9;
constexpr int kKeepAliveElement = 115;
const char* const kKeepAliveValue = "3000";

} // namespace

// ---- Pure rules -----------------------------------------------------------------------------

std::vector<ladder::ElementShape*> visibleElements(const canvas::Layer& layer, int verticalScroll)
{
    // The sign of the scroll position is dropped, so -200 and 200 both select tops above 200 and
    // below 200 + kVisibleHeight. Only the top edge counts: an element starting exactly at 200, or
    // higher up and reaching into view, is left out.
    const int s = std::abs(verticalScroll);
    std::vector<ladder::ElementShape*> out;
    for (canvas::Shape* shape : layer.shapes()) {
        if (!isElement(shape))
            continue;
        const double y = shape->Top();
        if (s < y && y < s + kVisibleHeight)
            out.push_back(static_cast<ladder::ElementShape*>(shape));
    }
    return out;
}

std::optional<int> readableElement(int area, const QString& element)
{
    const core::OperandArea* a = core::operandAreaById(area);
    if (!a)
        return std::nullopt;
    // Plain decimal digits only ("007" reads as 7), as the operand entry keeps them.
    if (element.isEmpty() || element.size() > 9)
        return std::nullopt;
    // Nine digits at most give 999999999, which still fits an int, so the sum below cannot
    // overflow.
    int e = 0;
    for (QChar c : element) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        e = e * 10 + (c.unicode() - '0');
    }
    // The element must end inside the 64 KB address space. With base 0xFFF0 and size 4, element 3
    // ends exactly at 0x10000 and passes, while element 4 would end at 0x10004 and is refused.
    if (e > a->highest || a->base + e * a->size + a->size > 0x10000)
        return std::nullopt;
    return e;
}

std::optional<int> readableElement(const ladder::TKontakParametre& box)
{
    return readableElement(box.Oprid, box.AdresStr.str());
}

void refreshVisibleBoxes(const canvas::Layer& layer, int verticalScroll,
                         const std::function<QString(int area, int element)>& valueOf)
{
    for (ladder::ElementShape* e : visibleElements(layer, verticalScroll)) {
        bool changed = false;
        for (int i = 0; i < e->ParSayisi(); ++i) {
            ladder::TKontakParametre& b = e->box(i);
            const std::optional<int> element = readableElement(b);
            const QString v = element ? valueOf(b.Oprid, *element).left(ladder::ShortString<20>::Capacity) : QString();
            // A box without a readable address loses its old text, while a readable one whose
            // value is still empty keeps what it shows. This avoids blanking a box just because no
            // answer has arrived for it.
            if ((!element || !v.isEmpty()) && v != b.LinkDeger.str()) {
                b.LinkDeger = v;
                changed = true;
            }
        }
        if (changed)
            e->refresh();
    }
}

// An operand with '#' is a constant, so its number is taken from the address text and not from the
// link value. Text that is no number, including the empty text before the first reply, counts as
// 0, as does a box index out of range.
float LinkDegerVer(const ladder::ElementShape& element, int n)
{
    if (n < 0 || n >= element.boxCapacity())
        return 0.0f;
    const ladder::TKontakParametre& b = element.box(n);
    const QString text = b.Opr.str().contains(QLatin1Char('#')) ? b.AdresStr.str() : b.LinkDeger.str();
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    return ok ? float(v) : 0.0f;
}

// Sets the on/off state from the box values. Comparisons read B against A: with A = 5 and B = 7,
// type 11 is on and type 10 is off. Type 2 wants exactly 1, so a value of 2 turns both type 1 and
// type 2 off. Type 14 is a range test with both limits included. Types not listed keep their
// previous LinkDurum.
void KontakBoya(ladder::ElementShape& e)
{
    const float A = LinkDegerVer(e, 0), B = LinkDegerVer(e, 1), C = LinkDegerVer(e, 2);
    if (e.type() == ladder::TSCDKontakShort::Type) {
        switch (e.KTipID) {
        case 1: e.LinkDurum = A == 0.0f; break;
        case 2: e.LinkDurum = A == 1.0f; break;
        case 8: e.LinkDurum = B == A; break;
        case 9: e.LinkDurum = B != A; break;
        case 10: e.LinkDurum = B < A; break;
        case 11: e.LinkDurum = B > A; break;
        case 12: e.LinkDurum = B <= A; break;
        case 13: e.LinkDurum = B >= A; break;
        default: break;
        }
    } else if (e.type() == ladder::TSCDKontak::Type && e.KTipID == 14) {
        e.LinkDurum = A <= C && C <= B;
    }
}

// ---- The link -----------------------------------------------------------------------------

OnlineLink::OnlineLink(core::ProcessState& state, PlcActions& plc, platform::Prompts& prompts, QObject* parent)
    : QObject(parent), state_(state), plc_(plc), prompts_(prompts)
{
    // Time-outs are measured as elapsed time and not by the time of day. The shared pointer keeps
    // the timer alive for as long as a copy of the function exists.
    auto steady = std::make_shared<QElapsedTimer>();
    steady->start();
    nowMs_ = [steady] { return steady->elapsed(); };
    timer_ = new QTimer(this);
    // A single shot cannot fire again during a slow step; the step itself decides whether there is
    // a next one.
    timer_->setSingleShot(true);
    timer_->setInterval(kTickMs);
    connect(timer_, &QTimer::timeout, this, &OnlineLink::directTick);
    webTimer_ = new QTimer(this);
    webTimer_->setSingleShot(true);
    webTimer_->setInterval(kWebTickMs);
    connect(webTimer_, &QTimer::timeout, this, &OnlineLink::webTick);
}

OnlineLink::~OnlineLink() = default;

bool OnlineLink::LinkAcik() const { return state_.onlineLink; }

canvas::Layer* OnlineLink::layer() const
{
    canvas::DrawingCanvas* c = hooks.canvas ? hooks.canvas() : nullptr;
    return c ? c->activeLayer() : nullptr;
}

void OnlineLink::resetChannelState()
{
    outstanding_.reset();
    writes_.clear();
    ladderRotation_ = 0;
    owed_ = 0;
}

void OnlineLink::Act_LinkExecute()
{
    const bool down = hooks.linkButtonDown && hooks.linkButtonDown();
    if ((hooks.help && hooks.help(1029)) || state_.busy) {
        if (hooks.setLinkButton)
            hooks.setLinkButton(!down);   // the click did nothing
        return;
    }
    if (!down) {
        if (hooks.enablePlcButtons)
            hooks.enablePlcButtons(true);
        stop();
        // The buttons follow the direct channel, whatever the start left; a controller
        // reached through the web service has no channel here and keeps them enabled.
        if (!plc_.remote())
            plc_.PLCButonAyarla();
        if (hooks.blinkCursor)
            hooks.blinkCursor();
        return;
    }
    if (state_.connectionTarget == QLatin1String(PlcActions::kRemote))
        startWeb();
    else
        startDirect();
}

void OnlineLink::startDirect()
{
    {
        PlcActions::BusyScope busy(state_);
        plc_.check();
    }
    if (plc_.PLCDurum.status != 1 || !plc_.channel().isConnected())
        return;   // the check has said why
    ForceModu = false;
    if (hooks.enablePlcButtons)
        hooks.enablePlcButtons(false);
    ForceSayaci = 0;
    resetChannelState();
    // Replies are recognised by their byte count alone, so leftovers in the channel would be taken
    // for the start of the first reply.
    plc_.channel().drain();
    state_.onlineLink = true;
    timer_->start(kTickMs);
}

void OnlineLink::startWeb()
{
    ForceModu = false;
    if (hooks.enablePlcButtons)
        hooks.enablePlcButtons(false);
    if (web_)
        web_->setCredentials(plc_.macAddress, plc_.password);
    WebYazmaBekliyor = false;
    state_.onlineLink = true;
    webTimer_->start(kWebTickMs);
}

void OnlineLink::stop()
{
    timer_->stop();
    webTimer_->stop();
    state_.onlineLink = false;
    // A reply has 4 bytes per item. With 3 items asked and 5 bytes received, 12 - 5 = 7 bytes may
    // still arrive. This must be worked out before resetChannelState, which forgets the request
    // and also zeroes owed_; hence owed_ is set only after it.
    const int owed = outstanding_ ? int(outstanding_->items.size()) * 4 - int(outstanding_->received.size()) : 0;
    resetChannelState();
    if (owed > 0 && plc_.channel().isConnected()) {
        owed_ = owed;
        owedSince_ = nowMs_();
    }
    PLCLinkTemizle();
    if (hooks.closeValueEditor)
        hooks.closeValueEditor();
}

void OnlineLink::linkkapat()
{
    if (hooks.setLinkButton)
        hooks.setLinkButton(false);
    // The channel goes down before stop runs, so stop finds no connection and notes no bytes as
    // owed.
    plc_.channel().drop();
    if (hooks.log)
        hooks.log(plc_.text(TXT(236)));
    if (hooks.enablePlcButtons)
        hooks.enablePlcButtons(true);
    stop();
    plc_.PLCButonAyarla();
    if (hooks.closeWatch)
        hooks.closeWatch();
}

// Clears the whole active layer and not just the visible part, since elements scrolled out of view
// can still hold values from earlier ticks. It goes through boxCapacity and not ParSayisi, so
// boxes currently not in use are emptied too.
void OnlineLink::PLCLinkTemizle()
{
    canvas::Layer* l = layer();
    if (!l)
        return;
    for (canvas::Shape* s : l->shapes()) {
        if (!isElement(s))
            continue;
        auto* e = static_cast<ladder::ElementShape*>(s);
        bool changed = e->LinkAktif;
        e->LinkAktif = false;
        for (int i = 0; i < e->boxCapacity(); ++i) {
            ladder::TKontakParametre& b = e->box(i);
            if (!b.LinkDeger.isEmpty()) {
                b.LinkDeger = QString();
                changed = true;
            }
        }
        if (changed)
            e->refresh();
    }
}

void OnlineLink::countKeepAlive()
{
    if (!ForceModu)
        return;
    if (++ForceSayaci >= kKeepAliveTicks) {
        // Placed at the front so that a long queue of user writes cannot delay it.
        writes_.push_front({kKeepAliveArea, kKeepAliveElement, QString::fromLatin1(kKeepAliveValue)});
        ForceSayaci = 0;
    }
}

void OnlineLink::DegerYaz(int area, int element, const QString& text)
{
    if (state_.connectionTarget == QLatin1String(PlcActions::kRemote)) {
        WebYazmaKuyrugu.push_back({area, element, text});
        return;
    }
    if (!readableElement(area, QString::number(element)))
        return;   // no cell of controller memory that reads back the same
    // The first direct write to area 4 switches force mode on and warns once; later ones go
    // straight to the queue until a new start clears ForceModu. The flag is set before the
    // message, so another write arriving while it is open does not warn again.
    if (!ForceModu && area == 4) {
        if (hooks.closeValueEditor)
            hooks.closeValueEditor();
        if (hooks.processEvents)
            hooks.processEvents();
        ForceModu = true;
        prompts_.message(plc_.text(TXT(455)), platform::Prompts::Icon::Warning);
        // The controller must see the keep-alive before the forced input.
        writes_.push_front({kKeepAliveArea, kKeepAliveElement, QString::fromLatin1(kKeepAliveValue)});
    }
    writes_.push_back({area, element, text});
}

// One step of the exchange, which never waits: it skips bytes owed from an abandoned request,
// completes the outstanding reply, then sends either one queued write or a new request. False
// means the channel failed or timed out, and true also covers "still waiting". `items`, `sink` and
// `done` are used only when this call sends a request; otherwise they are dropped and the caller
// offers a fresh list at its next step.
bool OnlineLink::pollStep(const std::vector<PollItem>& items, int* rotation, Sink sink, QObject* owner,
                          std::function<void()> done)
{
    CommandChannel& ch = plc_.channel();
    if (!ch.hasSocket() || !ch.isConnected())
        return false;
    LinkBuffers& buf = plc_.link();
    if (owed_ > 0) {
        // With 7 bytes owed and 4 arriving, 3 remain and the step ends. After readMs the rest is
        // given up, so a reply that was never completed cannot block polling for good.
        owed_ -= int(ch.takeAvailable().size());
        if (owed_ > 0 && nowMs_() - owedSince_ <= plc_.timing().readMs)
            return true;
        owed_ = 0;
    }
    if (outstanding_) {
        outstanding_->received += ch.takeAvailable();
        const int need = int(outstanding_->items.size()) * 4;
        if (outstanding_->received.size() >= need) {
            // The request is taken out of outstanding_ before the callbacks run, so a callback
            // that stops the link or polls again finds nothing pending.
            Outstanding done = std::move(*outstanding_);
            outstanding_.reset();
            buf.setReply(done.received.left(need));   // bytes beyond the reply are no answer to anything
            if (done.owner && done.sink) {
                for (size_t i = 0; i < done.items.size(); ++i)
                    done.sink(int(i), done.items[i], buf.DegerVer2(done.items[i].area, done.items[i].element));
                if (done.done)
                    done.done();
            }
        } else if (nowMs_() - outstanding_->sentAt > plc_.timing().readMs) {
            // An incomplete reply after readMs counts as a lost link; directTick answers it with
            // linkkapat.
            return false;
        } else {
            return true;
        }
    }
    if (!writes_.empty()) {
        const QueuedWrite w = writes_.front();
        // Removed before the frame is built, so a write that cannot be built is skipped and not
        // tried again at every step.
        writes_.pop_front();
        if (!buf.buildWrite(w.area, w.element, w.text))
            return true;
        // The frame goes out with the byte after it, as the controllers have always had it.
        const bool ok = ch.send(buf.pendingWrite());
        ch.takeAvailable();
        buf.writeSent();
        return ok;
    }
    Outstanding o;
    const int total = int(items.size());
    // Long lists are read in slices of kMaxItems. If that were 20, a list of 50 would start at 0,
    // 20 and 40 and then at 0 again. A position past the end, as when the list has shrunk, also
    // restarts at 0.
    const int from = rotation && *rotation > 0 && *rotation < total ? *rotation : 0;
    const int count = std::min(kMaxItems, total - from);
    buf.clearRequest();
    for (int i = 0; i < count; ++i) {
        const PollItem& it = items[size_t(from + i)];
        buf.LinkSoruEkle(it.area, it.element);
        o.items.push_back(it);
    }
    if (rotation)
        *rotation = from + count >= total ? 0 : from + count;
    // The reply counts from the start of the slice, while the caller's list counts from its own
    // start: answer 3 of a slice from 20 is reported as index 23.
    o.sink = [sink, from](int i, const PollItem& item, const QString& text) {
        if (sink)
            sink(from + i, item, text);
    };
    o.owner = owner;
    o.done = std::move(done);
    o.sentAt = nowMs_();
    ch.takeAvailable();   // nothing before the request answers it
    if (!ch.send(buf.request()))
        return false;
    // Stored only after a successful send, so a failed one leaves no reply to wait for.
    outstanding_ = std::move(o);
    return true;
}

bool OnlineLink::PLCLinkTazele_window2()
{
    canvas::Layer* l = layer();
    std::vector<PollItem> items;
    std::vector<LadderTarget> targets;
    if (l) {
        const int layerIndex = l->index();
        for (ladder::ElementShape* e : visibleElements(*l, l->canvas() ? l->canvas()->verticalPosition() : 0)) {
            bool changed = false;
            for (int i = 0; i < e->ParSayisi(); ++i) {
                ladder::TKontakParametre& b = e->box(i);
                const std::optional<int> element = LinkAcik() ? readableElement(b) : std::nullopt;
                if (!LinkAcik() && e->LinkAktif) {
                    e->LinkAktif = false;
                    changed = true;
                }
                if (!element) {
                    if (!b.LinkDeger.isEmpty()) {
                        b.LinkDeger = QString();
                        changed = true;
                    }
                    continue;
                }
                items.push_back({b.Oprid, *element});
                // Kept in the same order as `items`, so one index serves both. The key is stored
                // and not the pointer, because the element may be deleted before the reply comes.
                targets.push_back({layerIndex, e->KId, i});
            }
            if (changed)
                e->refresh();
        }
    }
    // The reply's values go to the boxes named by the request, found again by element key and
    // box index on the same subprogram; each changed element is repainted once.
    struct Apply {
        bool built = false;
        QHash<int, ladder::ElementShape*> byKey;
        std::vector<ladder::ElementShape*> changed;
    };
    // Shared by both callbacks, which run in a later step, when this call has long returned.
    auto apply = std::make_shared<Apply>();
    const int layerIndex = l ? l->index() : -1;
    return pollStep(
        items, &ladderRotation_,
        [this, targets, apply, layerIndex](int index, const PollItem& item, const QString& text) {
            // The key table is built at the first value, from the elements as they are when the
            // reply arrives. If another subprogram is active by then it stays empty and the values
            // are dropped.
            if (!apply->built) {
                apply->built = true;
                canvas::Layer* now = layer();
                if (now && now->index() == layerIndex)
                    for (canvas::Shape* s : now->shapes())
                        if (isElement(s))
                            apply->byKey.insert(static_cast<ladder::ElementShape*>(s)->KId,
                                                static_cast<ladder::ElementShape*>(s));
            }
            if (index < 0 || index >= int(targets.size()))
                return;
            const LadderTarget& t = targets[size_t(index)];
            ladder::ElementShape* e = apply->byKey.value(t.key);
            if (!e || t.box >= e->ParSayisi())
                return;
            ladder::TKontakParametre& b = e->box(t.box);
            if (b.Oprid != item.area || readableElement(b) != item.element)
                return;   // the box changed since the request
            const QString value = text.left(ladder::ShortString<20>::Capacity);
            if (b.LinkDeger.str() != value) {
                b.LinkDeger = value;
                // The boxes of one element follow each other in the request, so comparing with the
                // last entry is enough to avoid duplicates.
                if (apply->changed.empty() || apply->changed.back() != e)
                    apply->changed.push_back(e);
            }
        },
        this,
        [apply] {
            for (ladder::ElementShape* e : apply->changed)
                e->refresh();
        });
}

void OnlineLink::directTick()
{
    timer_->stop();
    if (hooks.blinkCursor)
        hooks.blinkCursor();
    if (!LinkAcik())
        return;
    if (state_.busy) {
        // Another operation holds the channel (a login of its own, say): the tick neither
        // reads nor sends, and a request it had out is forgotten, since that operation takes
        // whatever arrives for it. The next free tick starts afresh.
        outstanding_.reset();
        owed_ = 0;
        if (!hooks.linkButtonDown || hooks.linkButtonDown())
            timer_->start(kTickMs);
        return;
    }
    countKeepAlive();
    if (!PLCLinkTazele_window2()) {
        linkkapat();
        return;
    }
    if (LinkAcik() && (!hooks.linkButtonDown || hooks.linkButtonDown()))
        timer_->start(kTickMs);
}

void OnlineLink::webTick()
{
    webTimer_->stop();
    if (!web_)
        return;
    canvas::Layer* l = layer();
    const std::vector<ladder::ElementShape*> shown =
        l ? visibleElements(*l, l->canvas() ? l->canvas()->verticalPosition() : 0) : std::vector<ladder::ElementShape*>();
    // The tick after a write skips the refresh once, since the answer that armed it belonged to
    // the write and not to a read.
    if (!WebYazmaBekliyor && l) {
        if (LinkAcik())
            refreshVisibleBoxes(*l, l->canvas() ? l->canvas()->verticalPosition() : 0,
                                [this](int area, int element) { return web_->ValueOf(area, element); });
        else
            PLCLinkTemizle();
    }
    WebYazmaBekliyor = false;
    if (!WebYazmaKuyrugu.empty()) {
        // One write per tick, with no reads beside it; the next tick comes when webAnswer reports
        // DegerYazOK.
        const QueuedWrite w = WebYazmaKuyrugu.front();
        WebYazmaKuyrugu.pop_front();
        web_->ClearRequests();
        WebYazmaBekliyor = true;
        web_->DegerYaz(w.area, w.element, w.text);
        return;
    }
    web_->ClearRequests();
    if (LinkAcik())
        for (ladder::ElementShape* e : shown)
            for (int i = 0; i < e->ParSayisi(); ++i)
                if (const std::optional<int> element = readableElement(e->box(i)))
                    web_->AddRequest(e->box(i).Oprid, *element);
    // The timer is left stopped here, so a slow answer cannot cause a second request on top of the
    // first.
    web_->ReadRequested();
}

// Only the two success keys arm the next tick, and only while the link is open, so an answer
// arriving after stop does not restart polling. The watch window is told of a success even when
// the link is closed.
void OnlineLink::webAnswer(const QString& key)
{
    const bool ok = key == QLatin1String("RawOkuOK") || key == QLatin1String("DegerYazOK");
    if (ok && LinkAcik())
        webTimer_->start(kWebTickMs);
    if (ok && IzlemeWebAcik && hooks.watchWebAnswer)
        hooks.watchWebAnswer();
}

} // namespace plc
