#pragma once
// The client of the remote PLC web service: every operation is one HTTP request to
// <service>/device/<MAC>/<password>/..., answered asynchronously by one key (`answered`).
// Requests made while one runs wait their turn, in order; each ends in exactly one key, a
// transport failure, a time-out or a request the client refuses included, so no flow waits
// for ever. An upload's time-out grows with its size; its image goes out at most once.
//
// The password travels in the request path because the service reads it there; the URLs are
// never logged or shown.

#include "plc/OnlineLink.h"
#include "plc/PlcActions.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace platform {
class Settings;
}

namespace plc {

// One value asked for: the area, the element and where its bytes lie in the answer's array.
struct RemxIstek {
    int Alan = 0;
    int Eleman = 0;
    int Konum = 0;
    int Genislik = 0;
};

// ---- The request and answer texts (pure) -----------------------------------------------

// The area's name in the service ("MI", "TST", ...); empty for an area it does not know.
QString AlanAdlari(int area);
// Requests in the order the range list names them (areas 1 to 11, each in request order),
// with their slots; ids outside 1..11 are left out.
std::vector<RemxIstek> AreaSlots(const std::vector<RemxIstek>& requests);
// The range list of those requests: "20-23,11914,16902-16903"; empty for none.
QString AreaRangeList(const std::vector<RemxIstek>& slotted);
// The slot bytes filled from the first array of the body (low 8 bits of each number); bytes
// the array does not reach stay without value. nullopt when the body has no array.
std::optional<std::vector<std::optional<quint8>>> DecodeRawReply(const QByteArray& body, int byteCount);
// The value text of a request from the slot bytes; empty when any of its bytes has no value.
QString SlotValue(const RemxIstek& request, const std::vector<std::optional<quint8>>& bytes);
// The key of an answer that is no success: "PLCNotFound" (ErrorNo 5), "PLCPassProblem" (6),
// "8", "100" for an empty body, else the bare request key.
QString ErrorKey(const QString& key, const QByteArray& body);
bool IsOk(const QByteArray& body);
// "09:05:07 03-04-2024 (WDay 3)" from a /time answer; nullopt without those members.
std::optional<QString> TimeText(const QByteArray& body);
struct RemxInfo {
    QString ip, revision, firmware;
};
// IP and revision of an /info answer, the firmware split off from 65536 on; nullopt without
// an object, IP or Revision.
std::optional<RemxInfo> InfoOf(const QByteArray& body);
// "/settime/09:05:07,03-04-2024".
QString SettimePath(const QDateTime& time);
// The write form: "Data=12&VarType=MI&Offsets=5&Submit=Submit", each value form-encoded.
QByteArray WriteBody(const QString& data, const QString& varType, int offset);
// A path segment: letters, digits and "-._~:," stay, everything else is percent-encoded.
QByteArray PathSegment(const QString& text);
// The key of a failed transfer: "NoREMXServer", "NoInternet", "102" or "101".
QString TransportKey(QNetworkReply::NetworkError error);

// ---- The client -----------------------------------------------------------------------

class TREMXPLC : public QObject, public RemotePlc, public WebValueClient {
    Q_OBJECT
public:
    explicit TREMXPLC(QObject* parent = nullptr);
    ~TREMXPLC() override;

    // The service address (scheme, host and port), the time-out of one request, the clock for
    // /settime.
    // An upload may take `uploadMsPerMiB` more for each MiB of its image.
    void InitREMXPLC(const QString& sunucu, int timeoutMs = 10000, int uploadMsPerMiB = 60000);
    // The time-out of a request that uploads `uploadBytes`.
    int timeoutFor(qsizetype uploadBytes) const;
    void configure(const platform::Settings& settings);
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

    QString Sunucu;
    QString MACAdres;
    QString Sifre;
    QByteArray GonderAkis;   // the image the next Download / FirmDownload sends
    QString InfoIP, InfoRevision, InfoFirmware;
    QString LadderDurumu;
    QString SonIstek;        // the request key of the answer being handled
    bool ZamanAsimi = false; // that answer is "101" because the service never answered in time
    bool Reddedildi = false; // that answer is the bare key of a request the client did not send

    // The operations.
    void PLCinfo();
    void PLCRun() override;
    void PLCStop() override;
    void PLCMemReset() override;
    void PLCFWUpdate();
    void PLCRTCOku() override;
    void PLCRTCSet() override;
    void PLCPWSet(const QString& password) override;
    void RawOku(const std::vector<RemxIstek>& requests);
    void PLCRUNStatus();
    void Download();
    void FirmDownload();

    // The live values.
    void setCredentials(const QString& mac, const QString& password) override;
    void ClearRequests() override;
    void AddRequest(int area, int element) override;
    bool HasRequest(int area, int element) const;
    void ReadRequested() override;
    QString ValueOf(int area, int element) const override;
    void DegerYaz(int area, int element, const QString& text) override;

    bool busy() const { return current_ != nullptr || !queue_.isEmpty(); }
    int pending() const { return queue_.size() + (current_ ? 1 : 0); }

signals:
    // One per request, in the order they were made.
    void answered(const QString& key);

private:
    struct Job {
        QString key;
        QByteArray method;
        QString path;   // after /device/MAC/PW, already encoded
        QByteArray body;
        QByteArray contentType;
        bool put = false;
        bool refused = false;               // nothing is sent; it answers its bare key
        QString newPassword;                // PLCPWSet: the password from its success on
        std::vector<RemxIstek> slotted;     // RawOku: the slots its answer fills
    };
    void SetHttpDefaults();
    void enqueue(Job job);
    void next();
    void finished();
    void finish(const QString& request, const QString& key, bool refused = false, bool timedOut = false);
    QString okKey(const Job& job, const QByteArray& body);

    QNetworkAccessManager* manager_ = nullptr;
    std::function<QDateTime()> clock_;
    int timeoutMs_ = 10000;
    int uploadMsPerMiB_ = 60000;
    bool sent_ = false;
    bool putHeaders_ = false;
    QList<Job> queue_;
    std::optional<Job> running_;
    QPointer<QNetworkReply> current_;
    std::vector<RemxIstek> Istekler;       // as asked
    std::vector<RemxIstek> slots_;         // in range-list order, with slots
    std::vector<std::optional<quint8>> bytes_;
};

} // namespace plc
