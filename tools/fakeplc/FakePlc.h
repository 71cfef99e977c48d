#pragma once
// A stand-in for a Vorn controller on the local machine, for tests and for trying the
// program by hand without hardware. It speaks the command channel (login, the line
// commands, the byte-coded read request and write frame), the download channel, the
// discovery answer and the upload, over a 30,720-byte operand memory laid out as in
// core::kOperandAreas. Faults can be switched on to test the client's error paths.
//
// Everything it receives is reported through received() as one line, which the program
// prints for tests to read.

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QTcpServer;
class QTcpSocket;
class QTimer;
class QUdpSocket;

namespace fakeplc {

struct Options {
    QString address = QStringLiteral("127.0.0.1");   // where the TCP channels listen, and the answers' source
    int commandPort = 0;          // 0: ephemeral
    int downloadPort = 0;
    int discoveryPort = -1;       // -1: no discovery; 0: ephemeral
    QString discoveryListen;      // the address the discovery socket is bound to (empty: `address`)
    QByteArray mac = QByteArray::fromHex("025A3C123456");
    QString password = QStringLiteral("9052");
    int revision = 550;
    int firmware = 3;
    int loader = 1;
    QString imageFile;            // the stored program image at start
    QStringList sets;             // "MI[5]=-1"
    bool animate = false;
    bool exitWithStdin = false;
    // Faults.
    int banner = 0;               // banner lines before the greeting
    bool noGreeting = false;
    bool silent = false;          // accepts, never answers
    QString dropAfter;            // closes the connection after receiving this command
    QString silentAfter;          // answers nothing more after this command
    QString garbageAfter;         // answers this command with bytes that are no reply
    int delayMs = 0;              // before every reply
    QHash<QString, QString> replies; // command (first word, or the whole line) -> reply line
    int runPolls = 1;             // SI[55] reads 5 from this read request after "run"; 0: never
    bool splitReplies = false;    // every read-request reply in two writes, the second 1 s later
    bool clockFailed = false;
    QString downloadGreeting = QStringLiteral("Access granted");
    QString downloadReply;        // replaces the result line of a download
    bool downloadSilent = false;
    qint64 uploadLength = -1;     // the length "upload" announces (-1: the image's own)
};

// Parses the command line (without the program name). nullopt with `error` set on a fault.
std::optional<Options> parseOptions(const QStringList& arguments, QString* error);
QString usage();

// A MAC text "02:5A:3C:12:34:56" as six bytes; empty when it is not one.
QByteArray macBytes(const QString& text);

class FakePlc : public QObject {
    Q_OBJECT
public:
    static constexpr int kMemorySize = 30720;
    static constexpr quint32 kProgramBase = 0xC000;   // "Program0 base", where the image lies

    explicit FakePlc(Options options, QObject* parent = nullptr);
    ~FakePlc() override;

    // Starts listening; false with `error` set when a socket cannot be bound.
    bool start(QString* error);
    quint16 commandPort() const;
    quint16 downloadPort() const;
    quint16 discoveryPort() const;
    // "fakeplc ready command=N download=N discovery=N"
    QString readyLine() const;

    QByteArray& memory() { return memory_; }
    QByteArray image() const { return image_; }
    void setImage(const QByteArray& image) { image_ = image; }
    bool running() const { return running_; }
    QString password() const { return options_.password; }

signals:
    void received(const QString& line);

private:
    struct Connection;
    void acceptCommand();
    void acceptDownload();
    void readCommand(Connection* c);
    bool takeOne(Connection* c);
    void lineCommand(Connection* c, const QString& line);
    void readRequest(Connection* c, const QByteArray& addresses);
    void writeFrame(Connection* c, int address, int size, const QByteArray& value);
    void reply(Connection* c, const QByteArray& bytes);
    void replyLine(Connection* c, const QString& line);
    void readDiscovery();
    void readDownload(QTcpSocket* s);
    void finishDownload(QTcpSocket* s);
    void tick();
    void log(const QString& line) { emit received(line); }
    bool faultAfter(Connection* c, const QString& command);
    QString infoBlock() const;
    QString readAt(quint32 address) const;
    void setOperand(const QString& assignment);
    qint32 si(int element) const;
    void setSi(int element, qint32 value);

    Options options_;
    QByteArray memory_;
    QByteArray image_;
    bool running_ = false;
    int pollsSinceRun = 0;
    // What the last "program enable" / "firmware enable" announced.
    enum class Enabled { None, ProgramOld, ProgramNew, FirmwareNew } enabled_ = Enabled::None;
    qint64 announcedSize_ = -1;
    quint32 announcedCrc_ = 0;
    QList<Connection*> connections_;
    QTcpServer* command_ = nullptr;
    QTcpServer* download_ = nullptr;
    QUdpSocket* discovery_ = nullptr;
    QUdpSocket* answer_ = nullptr;
    QTimer* ticker_ = nullptr;
    QElapsedTimer clock_;
    qint64 lastBlink_ = 0;
};

// The CRC the controller checks a download with (the same rule as the client's).
quint32 imageCrc(const QByteArray& image);

} // namespace fakeplc

#include <QMutex>
#include <QThread>

#include <functional>

namespace fakeplc {

// The stand-in on a thread of its own, for a test in-process: the program's blocking reads
// on the GUI thread cannot starve it.
class FakePlcThread {
public:
    explicit FakePlcThread(Options options = {});
    ~FakePlcThread();
    FakePlcThread(const FakePlcThread&) = delete;
    FakePlcThread& operator=(const FakePlcThread&) = delete;

    // Listening when it returns true.
    bool start(QString* error = nullptr);
    void stop();
    quint16 commandPort() const { return command_; }
    quint16 downloadPort() const { return download_; }
    quint16 discoveryPort() const { return discovery_; }
    // Every line reported so far, and the first containing `part` within `ms`.
    QStringList lines() const;
    QString waitForLine(const QString& part, int ms = 3000) const;
    // Runs `f` on the stand-in's thread and waits for it (to read or set its memory).
    void call(const std::function<void(FakePlc&)>& f);

private:
    Options options_;
    QThread thread_;
    FakePlc* plc_ = nullptr;
    mutable QMutex mutex_;
    QStringList lines_;
    quint16 command_ = 0, download_ = 0, discovery_ = 0;
};

} // namespace fakeplc
