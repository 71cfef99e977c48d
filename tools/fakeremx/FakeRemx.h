#pragma once
// The remote web service stand-in: a small HTTP/1.1 server on QTcpServer that answers the
// paths the web-service client speaks, under /device/<MAC>/<password>, with a 30,720-byte
// memory per device. Used in-process by tests (it runs on the thread that creates it) and by
// the program fakeremx.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QTcpServer;
class QTcpSocket;

namespace fakeremx {

inline constexpr int kMemorySize = 30720;

// A fault on one path ("info", "run", "stop", "memrst", "fwupdate", "time", "settime",
// "passwd", "read", "write", "flashwrite") or on every path ("*"), after `after` normal
// answers on it.
enum class FaultKind { Error, Empty, Drop, Silent, Status };
struct Fault {
    FaultKind kind = FaultKind::Error;
    QString path;
    int after = 0;
    int status = 500;   // Status: the HTTP status sent with an error body
};

struct Options {
    QString address = QStringLiteral("127.0.0.1");
    quint16 port = 0;                       // 0: ephemeral
    QList<QPair<QString, QString>> devices; // MAC, password
    int revision = 550;
    int firmware = 3;
    QString ip = QStringLiteral("10.0.0.5");
    QStringList sets;                       // "MI[5]=-1"
    QList<Fault> faults;
    int delayMs = 0;
    bool exitWithStdin = false;
};

// Parses the command line (without the program name); nullopt and `error` on a bad option.
std::optional<Options> parseOptions(const QStringList& args, QString* error);
QString usage();

// One request as it arrived.
struct Request {
    QByteArray method;
    QByteArray target;    // raw, as sent
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QByteArray header(const QByteArray& name) const;
};

class FakeRemx : public QObject {
    Q_OBJECT
public:
    explicit FakeRemx(Options options, QObject* parent = nullptr);
    ~FakeRemx() override;

    bool start(QString* error = nullptr);
    quint16 port() const;

    const QList<Request>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }
    // The device's memory (MAC as given, any case); empty for an unknown device.
    QByteArray memory(const QString& mac) const;
    void setMemory(const QString& mac, int address, const QByteArray& bytes);
    QString password(const QString& mac) const;
    QByteArray lastImage(const QString& mac) const;
    QString clock(const QString& mac) const;   // "hh:nn:ss,dd-mm-yyyy" as last set

    // The line printed for a request: method, raw target, body length and CRC.
    static QString logLine(const Request& request);

signals:
    void requestArrived(const QString& line);

private:
    struct Device {
        QString mac;
        QString password;
        QByteArray memory;
        QByteArray image;
        QString clock;
    };
    struct Connection {
        QByteArray buffer;
        bool silent = false;
    };
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void handle(QTcpSocket* socket, const Request& request, bool keepAlive);
    void answer(QTcpSocket* socket, int status, const QByteArray& body, bool keepAlive);
    QByteArray serve(Device& device, const QStringList& rest, const Request& request);
    Device* device(const QString& mac);
    const Device* device(const QString& mac) const;
    std::optional<Fault> faultFor(const QString& path);

    Options options_;
    QTcpServer* server_ = nullptr;
    QList<Device> devices_;
    QList<Request> requests_;
    QHash<QTcpSocket*, Connection> connections_;
    QHash<QString, int> served_;
};

} // namespace fakeremx
