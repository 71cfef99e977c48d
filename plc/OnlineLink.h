#pragma once
// The online link: with the Link button down the ladder canvas shows the live value of every
// parameter box of the elements on screen, over the command channel of a directly connected
// controller (a 50 ms tick with the byte-coded read request and write frame) or through the
// remote web service (a 10 ms tick re-armed by each answer). Values typed into the value
// editor are queued here and written in order, one per tick. Input force mode and its
// keep-alive (SI[115] := 3000) live here as well.
//
// The direct channel carries one read request at a time: the next request or write goes out
// only after the reply of the last one arrived in full, and each reply is decoded into the
// boxes (or rows) its own request named, looked up again by element key and box index, so a
// reply split over several reads, a scroll or a reload never puts a value on another box. A
// request unanswered for the read time-out ends the link like a channel error.
//
// The watch window polls through the same engine (pollStep) and shares its write queue and
// keep-alive counter. Whatever fills values (the link, the simulator's shared block) gives
// the value texts; the shapes only show them.

#include "ladder/LadderShapes.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QTimer;

namespace canvas {
class DrawingCanvas;
class Layer;
}
namespace core {
class Language;
struct ProcessState;
}
namespace platform { class Prompts; }

namespace plc {

class PlcActions;

// ---- Pure rules -----------------------------------------------------------------------------

// The elements polled on screen: a two-cell or one-cell element whose top y satisfies
// s < y < s + 700, s = |vertical scroll offset|.
inline constexpr int kVisibleHeight = 700;
std::vector<ladder::ElementShape*> visibleElements(const canvas::Layer& layer, int verticalScroll);

// The element index a box reads: areas 1 to 11 with a plain decimal element in the area's
// range; nullopt for constants, area 0 or 12, an operand not entered or out of range.
std::optional<int> readableElement(int area, const QString& element);
std::optional<int> readableElement(const ladder::TKontakParametre& box);

// Fills the boxes of the visible elements from a source of values (the web service's last
// answer, the simulator's shared block): constants and boxes that read nothing are emptied, an
// empty value keeps the box's text. Only changed elements are repainted.
void refreshVisibleBoxes(const canvas::Layer& layer, int verticalScroll,
                         const std::function<QString(int area, int element)>& valueOf);

// Box n's value as a 32-bit float: the constant (`AdresStr`) when `Opr` contains "#",
// otherwise `LinkDeger`; 0 when the text is no number ("." decimals).
float LinkDegerVer(const ladder::ElementShape& element, int n);
// Sets `LinkDurum` of a comparison or contact from its boxes' values (the simulator's cycle);
// other kinds keep it.
void KontakBoya(ladder::ElementShape& element);

// ---- The web service's side ---------------------------------------------------------------

// What the link needs of the remote web-service client.
class WebValueClient {
public:
    virtual ~WebValueClient() = default;
    virtual void setCredentials(const QString& mac, const QString& password) = 0;   // `MACAdres`, `Sifre`
    virtual void ClearRequests() = 0;
    virtual void AddRequest(int area, int element) = 0;
    virtual void ReadRequested() = 0;
    virtual QString ValueOf(int area, int element) const = 0;   // empty: not read yet
    virtual void DegerYaz(int area, int element, const QString& text) = 0;
};

// ---- The link -----------------------------------------------------------------------------

class OnlineLink : public QObject {
public:
    static constexpr int kTickMs = 50;
    static constexpr int kWebTickMs = 10;
    static constexpr int kMaxItems = 250;          // a reply of 4 bytes each fits the 1000-byte buffer
    static constexpr int kKeepAliveTicks = 14;

    OnlineLink(core::ProcessState& state, PlcActions& plc, platform::Prompts& prompts, QObject* parent = nullptr);
    ~OnlineLink() override;

    // What the link asks of the main window; every member may stay empty.
    struct Hooks {
        std::function<canvas::DrawingCanvas*()> canvas;   // its active layer is the current subprogram
        std::function<bool()> linkButtonDown;
        std::function<void(bool down)> setLinkButton;
        // Stop, start, checksum compare, clock, download, watch window and PLC settings.
        std::function<void(bool enabled)> enablePlcButtons;
        std::function<void()> closeValueEditor;
        std::function<void()> blinkCursor;
        std::function<void()> closeWatch;                 // stop, clear and close the watch window
        std::function<void()> processEvents;
        std::function<bool(int topic)> help;              // true: help was shown instead
        std::function<void(const QString&)> log;          // a status-log line
        std::function<void()> watchWebAnswer;             // re-arms the watch window's web poll
    } hooks;

    void setWebClient(WebValueClient* client) { web_ = client; }
    WebValueClient* webClient() const { return web_; }
    // The clock of the read time-out (milliseconds, monotonic); a steady clock by default.
    void setClock(std::function<qint64()> nowMs) { nowMs_ = std::move(nowMs); }

    // ---- State ----------------------------------------------------------------------------
    bool LinkAcik() const;
    bool ForceModu = false;
    int ForceSayaci = 0;
    struct QueuedWrite {
        int area = 0;
        int element = 0;
        QString text;
    };
    std::deque<QueuedWrite> WebYazmaKuyrugu;   // web writes in order
    bool WebYazmaBekliyor = false;             // a web write is in flight; the next tick shows no values
    bool IzlemeWebAcik = false;                // the watch window polls through the web service
    const std::deque<QueuedWrite>& directWrites() const { return writes_; }
    bool requestOutstanding() const { return outstanding_.has_value(); }

    QTimer* directTimer() const { return timer_; }
    QTimer* webTimer() const { return webTimer_; }

    // ---- Link ---------------------------------------------------------------------------
    // The Link button toggled: its new state starts or stops the link.
    void Act_LinkExecute();
    // The direct tick (the timer's slot; tests call it).
    void directTick();
    // The web tick, and the web answer that re-arms it (status key of the web service).
    void webTick();
    void webAnswer(const QString& key);
    // The read cycle of the current subprogram's visible boxes.
    bool PLCLinkTazele_window2();
    // Queues a write; the next tick that has no request outstanding sends it.
    void DegerYaz(int area, int element, const QString& text);
    // Clears the live values of the current subprogram (link off, page change, simulator start).
    void PLCLinkTemizle();
    // Ends the link after a channel error.
    void linkkapat();

    // ---- Shared with the watch window's direct poll -----------------------------------------
    struct PollItem {
        int area = 0;
        int element = 0;
    };
    // Receives the value text of item `index` of the request it was given with.
    using Sink = std::function<void(int index, const PollItem& item, const QString& text)>;
    // One step of a direct poller: takes what arrived for the outstanding request and decodes
    // it once complete; then, with nothing outstanding, sends the first queued write or a read
    // request for up to 250 of `items` from `*rotation` on (advanced, wrapping). False on a
    // channel error or a request unanswered for the read time-out.
    // `done` runs after the last value of a decoded reply.
    bool pollStep(const std::vector<PollItem>& items, int* rotation, Sink sink, QObject* owner,
                  std::function<void()> done = {});
    // The keep-alive count of one tick while inputs are forced.
    void countKeepAlive();
    // Forgets the outstanding request and the queued writes (a fresh connection).
    void resetChannelState();

private:
    struct LadderTarget {
        int layer = -1;
        int key = 0;     // ElementShape::KId
        int box = 0;
    };
    struct Outstanding {
        std::vector<PollItem> items;
        Sink sink;
        std::function<void()> done;
        QPointer<QObject> owner;
        QByteArray received;
        qint64 sentAt = 0;
    };
    void startDirect();
    void startWeb();
    void stop();
    canvas::Layer* layer() const;

    core::ProcessState& state_;
    PlcActions& plc_;
    platform::Prompts& prompts_;
    WebValueClient* web_ = nullptr;
    std::function<qint64()> nowMs_;
    QTimer* timer_ = nullptr;
    QTimer* webTimer_ = nullptr;
    std::deque<QueuedWrite> writes_;
    std::optional<Outstanding> outstanding_;
    // Reply bytes a request of a stopped poller still has coming on the same connection: the
    // next poller throws them away first, so they never answer its own request.
    int owed_ = 0;
    qint64 owedSince_ = 0;
    int ladderRotation_ = 0;
};

} // namespace plc
