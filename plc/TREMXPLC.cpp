#include "plc/TREMXPLC.h"

#include "plc/OperandValues.h"

#include "core/OperandAreas.h"
#include "platform/settings/SettingKeys.h"
#include "platform/settings/Settings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>
#include <limits>
#include <cstring>

namespace plc {

namespace {

const char* kUserAgent =
    "Mozilla/5.0 (Windows NT 6.1) AppleWebKit/535.11 (KHTML, like Gecko) Chrome/17.0.963.56 Safari/535.11";
const char* kAccept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
const char* kAcceptLanguage = "tr-TR,tr;q=0.8,en-US;q=0.6,en;q=0.4";

// A JSON number as a whole number; none for a fraction or one that no 64-bit integer holds
// (the service's numbers are small, anything else is no value).
std::optional<qint64> wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // 2^63 is exactly representable; every double below it (and from -2^63 on) fits.
    constexpr double kLimit = 9223372036854775808.0;
    if (!std::isfinite(d) || d < -kLimit || d >= kLimit || std::trunc(d) != d)
        return std::nullopt;
    return qint64(d);
}

std::optional<QString> twoDigits(const QJsonValue& value)
{
    std::optional<qint64> n = wholeNumber(value);
    if (!n && value.isString()) {
        bool ok = false;
        const qint64 v = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            n = v;
    }
    if (!n)
        return std::nullopt;
    return QString::number(*n).rightJustified(2, '0');
}

QString asItIs(const QJsonValue& value)
{
    if (value.isDouble()) {
        const std::optional<qint64> n = wholeNumber(value);
        return n ? QString::number(*n) : QString();
    }
    return value.toVariant().toString();
}

// The upload body, readable once: when the service drops the connection, the network layer
// cannot rewind it to send the image a second time, and the request fails instead.
class OnceDevice : public QIODevice {
public:
    OnceDevice(const QByteArray& data, QObject* parent) : QIODevice(parent), data_(data) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    bool seek(qint64) override { return false; }
    qint64 bytesAvailable() const override { return data_.size() - at_ + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return at_ >= data_.size() && QIODevice::bytesAvailable() == 0; }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        const qint64 n = std::min<qint64>(max, data_.size() - at_);
        if (n <= 0)
            return at_ >= data_.size() ? -1 : 0;
        std::memcpy(out, data_.constData() + at_, size_t(n));
        at_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data_;
    qint64 at_ = 0;
};

std::optional<QJsonObject> objectOf(const QByteArray& body)
{
    // A parse error yields a null document, so broken JSON and a top-level array both end as
    // nullopt.
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return std::nullopt;
    return doc.object();
}

} // namespace

QString AlanAdlari(int area)
{
    const core::OperandArea* a = core::operandAreaById(area);
    return a ? QString::fromLatin1(a->webName) : QString();
}

// Gives each distinct request its place in the reply. Order is that of the area table, then of the
// request list; elements out of range and repeats are dropped. If an area of size 2 comes first,
// requests 7, 3, 7 for it give element 7 at Konum 0 and element 3 at Konum 2.
std::vector<RemxIstek> AreaSlots(const std::vector<RemxIstek>& requests)
{
    std::vector<RemxIstek> out;
    int konum = 0;
    for (const core::OperandArea& area : core::kOperandAreas) {
        for (const RemxIstek& r : requests) {
            if (r.Alan != area.typeId || r.Eleman < 0 || r.Eleman > area.highest)
                continue;
            bool seen = false;
            for (const RemxIstek& o : out)
                seen = seen || (o.Alan == r.Alan && o.Eleman == r.Eleman);
            if (seen)
                continue;
            RemxIstek slot = r;
            slot.Konum = konum;
            slot.Genislik = area.size;
            konum += area.size;
            out.push_back(slot);
        }
    }
    return out;
}

// Must get the same slots that later decode the reply, since Konum counts bytes in the order of
// this list. With base 100 and size 2, element 3 starts at 106 and is written "106-107"; with size
// 1 only the first address is written.
QString AreaRangeList(const std::vector<RemxIstek>& slotted)
{
    QStringList items;
    for (const RemxIstek& r : slotted) {
        const core::OperandArea* area = core::operandAreaById(r.Alan);
        if (!area)
            continue;
        const int first = area->base + r.Eleman * area->size;
        if (area->size == 1)
            items << QString::number(first);
        else
            items << QString("%1-%2").arg(first).arg(first + area->size - 1);
    }
    return items.join(',');
}

// Reads the first bracketed list in the body. Nullopt means there was no list; an empty entry
// means that byte was absent or not a number. "[1, x, 300]" with byteCount 4 gives 1, empty, 44
// (300 & 0xFF), empty.
std::optional<std::vector<std::optional<quint8>>> DecodeRawReply(const QByteArray& body, int byteCount)
{
    const int open = body.indexOf('[');
    if (open < 0)
        return std::nullopt;
    const int close = body.indexOf(']', open);
    if (close < 0)
        return std::nullopt;
    std::vector<std::optional<quint8>> bytes(std::max(0, byteCount));
    const QList<QByteArray> items = body.mid(open + 1, close - open - 1).split(',');
    for (int j = 0; j < items.size() && j < byteCount; ++j) {
        bool ok = false;
        const qint64 n = items[j].trimmed().toLongLong(&ok);
        if (ok)
            bytes[j] = quint8(n & 0xFF);
    }
    return bytes;
}

QString SlotValue(const RemxIstek& request, const std::vector<std::optional<quint8>>& bytes)
{
    // item holds four bytes, so a wider slot must not reach the loop.
    if (request.Genislik <= 0 || request.Genislik > 4)
        return {};
    char item[4] = {0, 0, 0, 0};
    for (int i = 0; i < request.Genislik; ++i) {
        const size_t at = size_t(request.Konum + i);
        // One absent byte empties the whole value, so a half-read number is not shown as if it
        // were real.
        if (at >= bytes.size() || !bytes[at])
            return {};
        item[i] = char(*bytes[at]);
    }
    return valueText(request.Alan, item);
}

// A plain text match without parsing: the body must hold exactly this spelling, with no space
// after the colon.
bool IsOk(const QByteArray& body) { return body.contains("\"Status\":\"OK\""); }

// Falls back to the request's own name: PLCRun answered with ErrorNo 7 gives "PLCRun", with
// ErrorNo 5 "PLCNotFound". An empty body gives "100".
QString ErrorKey(const QString& key, const QByteArray& body)
{
    if (body.isEmpty())
        return QStringLiteral("100");
    static const QRegularExpression errorNo(R"("ErrorNo":(\d+))");
    const QRegularExpressionMatch m = errorNo.match(QString::fromUtf8(body));
    if (m.hasMatch()) {
        const QString n = m.captured(1);
        if (n == "5")
            return QStringLiteral("PLCNotFound");
        if (n == "6")
            return QStringLiteral("PLCPassProblem");
        if (n == "8")
            return QStringLiteral("8");
    }
    return key;
}

std::optional<QString> TimeText(const QByteArray& body)
{
    const std::optional<QJsonObject> o = objectOf(body);
    if (!o)
        return std::nullopt;
    for (const char* name : {"Hour", "Min", "Sec", "Day", "Mon", "Year", "WDay"}) {
        if (!o->contains(QLatin1String(name)))
            return std::nullopt;
    }
    const std::optional<QString> hour = twoDigits(o->value("Hour")), minute = twoDigits(o->value("Min")),
                                 second = twoDigits(o->value("Sec")), day = twoDigits(o->value("Day")),
                                 month = twoDigits(o->value("Mon"));
    if (!hour || !minute || !second || !day || !month)
        return std::nullopt;
    return QString("%1:%2:%3 %4-%5-%6 (WDay %7)")
        .arg(*hour, *minute, *second, *day, *month, asItIs(o->value("Year")), asItIs(o->value("WDay")));
}

std::optional<RemxInfo> InfoOf(const QByteArray& body)
{
    const std::optional<QJsonObject> o = objectOf(body);
    if (!o || !o->contains("IP") || !o->contains("Revision"))
        return std::nullopt;
    RemxInfo info;
    info.ip = o->value("IP").toVariant().toString();
    const QString revision = asItIs(o->value("Revision"));
    bool ok = false;
    const qint64 r = revision.toLongLong(&ok);
    // A large number packs two values: 131075 = 2 * 65536 + 3 splits into firmware "2" and
    // revision "3". Smaller numbers and other text stay whole in revision, and firmware is not
    // set.
    if (ok && r >= 65536) {
        info.firmware = QString::number(r / 65536);
        info.revision = QString::number(r % 65536);
    } else {
        info.revision = revision;
    }
    return info;
}

QString SettimePath(const QDateTime& time)
{
    return "/settime/" + QString::fromLatin1(PathSegment(time.toString("hh:mm:ss,dd-MM-yyyy")));
}

// Both texts are percent-encoded, so an "&" or "=" typed into a value cannot start a new form
// field: "1&2" is sent as "1%262".
QByteArray WriteBody(const QString& data, const QString& varType, int offset)
{
    return "Data=" + QUrl::toPercentEncoding(data) + "&VarType=" + QUrl::toPercentEncoding(varType)
           + "&Offsets=" + QByteArray::number(offset) + "&Submit=Submit";
}

// Keeps ":" and "," readable for times and address lists. A "/" becomes "%2F", so a password
// containing one remains a single path segment.
QByteArray PathSegment(const QString& text) { return QUrl::toPercentEncoding(text, ":,"); }

QString TransportKey(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::TimeoutError:
    // An expired transfer timeout can surface as a cancelled operation, so it shares the key of
    // the timeout.
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("NoREMXServer");
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return QStringLiteral("NoInternet");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return QStringLiteral("102");
    default:
        return QStringLiteral("101");
    }
}

// ---- TREMXPLC ---------------------------------------------------------------------------

TREMXPLC::TREMXPLC(QObject* parent)
    : QObject(parent), clock_([] { return QDateTime::currentDateTime(); })
{
    SetHttpDefaults();
}

TREMXPLC::~TREMXPLC()
{
    // Nothing is answered any more: the owner is going away.
    if (current_) {
        // abort() emits finished() at once; still connected, it would run the handler and start
        // the next queued job during destruction.
        disconnect(current_, nullptr, this, nullptr);
        current_->abort();
    }
}

void TREMXPLC::SetHttpDefaults()
{
    manager_ = new QNetworkAccessManager(this);
    // Connects directly, bypassing any proxy set for the application or the system.
    manager_->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    manager_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

void TREMXPLC::InitREMXPLC(const QString& sunucu, int timeoutMs, int uploadMsPerMiB)
{
    Sunucu = sunucu.trimmed();
    while (Sunucu.endsWith('/'))
        Sunucu.chop(1);
    // The service's address is host and port; the scheme is plain HTTP unless one is given.
    if (!Sunucu.isEmpty() && !Sunucu.contains(QLatin1String("://")))
        Sunucu.prepend(QLatin1String("http://"));
    timeoutMs_ = timeoutMs > 0 ? timeoutMs : 10000;
    uploadMsPerMiB_ = std::max(0, uploadMsPerMiB);
}

void TREMXPLC::configure(const platform::Settings& settings)
{
    InitREMXPLC(settings.text(platform::keys::kRemoteServiceUrl), settings.integer(platform::keys::kRemoteTimeoutMs),
                settings.integer(platform::keys::kRemoteUploadTimeoutMsPerMiB));
}

int TREMXPLC::timeoutFor(qsizetype uploadBytes) const
{
    constexpr qint64 kMiB = 1 << 20;
    const qint64 extra = (qint64(uploadBytes) * uploadMsPerMiB_ + kMiB - 1) / kMiB;
    return int(std::min<qint64>(qint64(timeoutMs_) + extra, std::numeric_limits<int>::max()));
}

void TREMXPLC::PLCinfo() { enqueue({"PLCinfo", "GET", "/info"}); }
void TREMXPLC::PLCRun() { enqueue({"PLCRun", "GET", "/run"}); }
void TREMXPLC::PLCStop() { enqueue({"PLCStop", "GET", "/stop"}); }
void TREMXPLC::PLCMemReset() { enqueue({"PLCMemReset", "GET", "/memrst"}); }
void TREMXPLC::PLCFWUpdate() { enqueue({"PLCFWUpdate", "GET", "/fwupdate"}); }
void TREMXPLC::PLCRTCOku() { enqueue({"PLCRTCOku", "GET", "/time"}); }
// The clock is read when the job is queued, not when it is sent.
void TREMXPLC::PLCRTCSet() { enqueue({"PLCRTCSet", "GET", SettimePath(clock_())}); }
void TREMXPLC::PLCRUNStatus() { enqueue({"PLCRUNStatus", "GET", "/read/raw/11914"}); }

void TREMXPLC::PLCPWSet(const QString& password)
{
    Job job{"PLCPWSet", "GET", "/passwd/" + QString::fromLatin1(PathSegment(password))};
    // Travels with the job because the old password is still needed in the URL; okKey() moves it
    // to Sifre once the change is confirmed.
    job.newPassword = password;
    enqueue(job);
}

void TREMXPLC::RawOku(const std::vector<RemxIstek>& requests)
{
    Job job{"RawOku", "GET", QString()};
    // The layout is kept in the job, so changes to Istekler while the read is waiting cannot
    // disturb how its reply is decoded.
    job.slotted = AreaSlots(requests);
    job.path = "/read/raw/" + QString::fromLatin1(PathSegment(AreaRangeList(job.slotted)));
    enqueue(job);
}

void TREMXPLC::Download()
{
    // The body is copied into the job here, so later changes to GonderAkis do not reach it.
    Job job{"Download", "PUT", "/flashwrite", GonderAkis};
    job.put = true;
    enqueue(job);
}

// Sends the same request as Download(); only the key differs, and with it the answer and the fact
// that GonderAkis is kept on success.
void TREMXPLC::FirmDownload()
{
    Job job{"FirmDownload", "PUT", "/flashwrite", GonderAkis};
    job.put = true;
    enqueue(job);
}

// Also applies to jobs already waiting, as next() builds their URL when their turn comes.
void TREMXPLC::setCredentials(const QString& mac, const QString& password)
{
    MACAdres = mac;
    Sifre = password;
}

// Empties only the wish list; ValueOf() goes on answering from the last read.
void TREMXPLC::ClearRequests() { Istekler.clear(); }

bool TREMXPLC::HasRequest(int area, int element) const
{
    for (const RemxIstek& r : Istekler) {
        if (r.Alan == area && r.Eleman == element)
            return true;
    }
    return false;
}

void TREMXPLC::AddRequest(int area, int element)
{
    if (!HasRequest(area, element))
        Istekler.push_back({area, element, 0, 0});
}

void TREMXPLC::ReadRequested() { RawOku(Istekler); }

// Empty when the element was not part of the last decoded read or one of its bytes was absent.
QString TREMXPLC::ValueOf(int area, int element) const
{
    for (const RemxIstek& r : slots_) {
        if (r.Alan == area && r.Eleman == element)
            return SlotValue(r, bytes_);
    }
    return {};
}

void TREMXPLC::DegerYaz(int area, int element, const QString& text)
{
    const core::OperandArea* a = core::operandAreaById(area);
    if (!a || element < 0 || element > a->highest) {
        // Nothing is sent, but the write still gets its one answer: the bare key.
        Job refused{"DegerYaz", "POST", "/write"};
        refused.refused = true;
        enqueue(refused);
        return;
    }
    Job job{"DegerYaz", "POST", "/write", WriteBody(text, QString::fromLatin1(a->webName), element),
            "application/x-www-form-urlencoded"};
    enqueue(job);
}

void TREMXPLC::enqueue(Job job)
{
    queue_.append(std::move(job));
    // With a job running, finish() will reach this one through next().
    if (!running_)
        next();
}

void TREMXPLC::next()
{
    if (running_ || queue_.isEmpty())
        return;
    running_ = queue_.takeFirst();
    const Job& job = *running_;
    const QUrl url = QUrl::fromEncoded((Sunucu + "/device/" + QString::fromLatin1(PathSegment(MACAdres)) + "/"
                                        + QString::fromLatin1(PathSegment(Sifre)) + job.path)
                                           .toUtf8(),
                                       QUrl::StrictMode);
    const bool usable = !Sunucu.isEmpty() && url.isValid() && !url.host().isEmpty()
                        && (url.scheme() == "http" || url.scheme() == "https");
    if (job.refused || !usable) {
        // A request the client refuses, or no service configured (or none that can be
        // reached): nothing is sent, and the answer comes from here.
        const QString key = job.refused          ? job.key
                            : Sunucu.isEmpty()   ? QStringLiteral("NoREMXServer")
                                                 : QStringLiteral("NoInternet");
        QTimer::singleShot(0, this, [this, key, request = job.key, refused = job.refused] {
            finish(request, key, refused);
        });
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(job.put ? timeoutFor(job.body.size()) : timeoutMs_);
    request.setMaximumRedirectsAllowed(5);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (job.put)
        putHeaders_ = true;
    if (putHeaders_) {
        request.setRawHeader("Connection", "keep-alive");
        request.setRawHeader("User-Agent", kUserAgent);
        request.setRawHeader("Accept", kAccept);
        request.setRawHeader("Accept-Language", kAcceptLanguage);
        request.setRawHeader("Content-Type", "charset=UTF-8");
    }
    if (!job.contentType.isEmpty())
        request.setRawHeader("Content-Type", job.contentType);
    QNetworkReply* reply = nullptr;
    if (job.method == "GET")
        reply = manager_->get(request);
    else if (job.method == "POST")
        reply = manager_->post(request, job.body);
    else {
        request.setHeader(QNetworkRequest::ContentLengthHeader, job.body.size());
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        auto* body = new OnceDevice(job.body, nullptr);
        reply = manager_->put(request, body);
        body->setParent(reply);
    }
    current_ = reply;
    sent_ = false;
    connect(reply, &QNetworkReply::requestSent, this, [this, reply] {
        if (reply == current_)
            sent_ = true;
    });
    connect(reply, &QNetworkReply::finished, this, &TREMXPLC::finished);
}

void TREMXPLC::finished()
{
    QNetworkReply* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply || reply != current_ || !running_)
        return;
    reply->deleteLater();
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    const bool httpAnswer = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    QString key;
    bool timedOut = false;
    if (reply->error() != QNetworkReply::NoError && !httpAnswer) {
        key = TransportKey(reply->error());
        // The service took the request and never answered: no missing server, a failed
        // request.
        if (sent_ && key == QLatin1String("NoREMXServer")) {
            key = QStringLiteral("101");
            timedOut = true;
        }
    }
    else if (IsOk(body))
        key = okKey(*running_, body);
    else
        key = ErrorKey(running_->key, body);
    finish(running_->key, key, false, timedOut);
}

// Applies a confirmed reply to the object and returns the request name plus "OK", as in
// "PLCRunOK". Info or time that cannot be read returns the bare name, the same as a failure. The
// clock text is appended directly to its key.
QString TREMXPLC::okKey(const Job& job, const QByteArray& body)
{
    const QString ok = job.key + "OK";
    if (job.key == "PLCinfo") {
        const std::optional<RemxInfo> info = InfoOf(body);
        if (!info)
            return job.key;
        InfoIP = info->ip;
        InfoRevision = info->revision;
        InfoFirmware = info->firmware;
    } else if (job.key == "PLCRTCOku") {
        const std::optional<QString> time = TimeText(body);
        return time ? ok + *time : job.key;
    } else if (job.key == "Download") {
        GonderAkis.clear();
        GonderAkis.squeeze();
    } else if (job.key == "PLCPWSet") {
        // Happens before finish() calls next(), so the jobs queued behind this one already use the
        // new password.
        Sifre = job.newPassword;
    } else if (job.key == "PLCRUNStatus") {
        // SB[10], its own one byte: the link's values are left alone.
        const RemxIstek sb10{6, 10, 0, 1};
        const auto bytes = DecodeRawReply(body, 1);
        const QString value = bytes ? SlotValue(sb10, *bytes) : QString();
        // Anything but "1" or "0", an unreadable byte included, clears the text.
        LadderDurumu = value == "1"   ? QStringLiteral("PLC Ladder durumu :Start")
                       : value == "0" ? QStringLiteral("PLC Ladder durumu :Stop")
                                      : QString();
    } else if (job.key == "RawOku") {
        int count = 0;
        // The byte count is the end of the furthest slot: widths 2 and 4 at Konum 0 and 2 give 6.
        for (const RemxIstek& r : job.slotted)
            count = std::max(count, r.Konum + r.Genislik);
        // Layout and bytes are replaced together, so ValueOf() does not read new bytes by an old
        // layout. A body without a list leaves the previous pair in place.
        if (const auto bytes = DecodeRawReply(body, count)) {
            slots_ = job.slotted;
            bytes_ = *bytes;
        }
    }
    return ok;
}

void TREMXPLC::finish(const QString& request, const QString& key, bool refused, bool timedOut)
{
    SonIstek = request;
    Reddedildi = refused;
    ZamanAsimi = timedOut;
    running_.reset();
    current_ = nullptr;
    // The next request goes out before this answer is handled: a handler that waits in a
    // message box does not hold up what was asked after it.
    next();
    emit answered(key);
}

} // namespace plc
