/*
 * Acts as a controller on TCP and UDP sockets: a byte array is its operand memory, a stored image
 * its program, and options switch on faults. On the command channel, readCommand gathers bytes,
 * takeOne cuts them into commands, and lineCommand, readRequest or writeFrame log, apply the
 * faults and answer. The download channel has its own sockets, but both meet in the enable state
 * and the stored image: an enable command must come before a download that is to be accepted.
 * FakePlcThread runs the whole object in a thread of its own, so a blocking caller can start it,
 * wait for logged lines and call into it.
 */
#include "FakePlc.h"

#include "core/CodePage1254.h"
#include "core/OperandAreas.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QPointer>
#include <QUdpSocket>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace fakeplc {

namespace {


const char* const kGreeting = "Welcome to VORN Administration Terminal";
constexpr int kIdleGapMs = 300;     // the end of an older firmware's download
constexpr int kSplitGapMs = 1000;

// The id must exist in the operand area table, since the result is dereferenced without a test.
int areaBase(int id) { return core::operandAreaById(id)->base; }

// Pads to eight digits, so 96 gives "00000060".
QString hex8(quint32 v) { return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')).toUpper(); }

// "6401A8C0" for 192.168.1.100: the octets d c b a.
QString reversedOctets(const QHostAddress& a)
{
    return hex8(qbswap(a.toIPv4Address()));
}

// A line without a blank comes back whole. lineCommand relies on this when it compares the word
// with the line.
QString firstWord(const QString& line) { return line.section(QLatin1Char(' '), 0, 0); }

} // namespace

namespace {

// CRC-32/MPEG-2 of each little-endian word. A word's 32 register shifts are the XOR of four
// byte tables; tables 4..7 give 64 shifts, for two words at a time. Made bit by bit at the
// first use.
const QList<QList<quint32>>& crcTables()
{
    static const QList<QList<quint32>> tables = [] {
        // Shifts the register n times, highest bit first, with no input bits. The data has already
        // been XORed into the register by then.
        auto shift = [](quint32 r, int n) {
            for (int bit = 0; bit < n; ++bit)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : (r << 1);
            return r;
        };
        QList<QList<quint32>> t(8, QList<quint32>(256));
        for (int k = 0; k < 4; ++k)
            for (quint32 b = 0; b < 256; ++b) {
                // Shifting is linear over XOR, so the result for a word is the XOR of the results
                // for its four bytes, each taken at its own place. For example t[0][1] is
                // 0x04C11DB7: 31 shifts bring the bit to the top, and the 32nd pushes it out and
                // leaves the polynomial.
                t[k][b] = shift(b << (8 * k), 32);
                t[4 + k][b] = shift(b << (8 * k), 64);
            }
        return t;
    }();
    return tables;
}

} // namespace

// The CRC as the bytes come: whole words at once, the tail rule at the end.
struct CrcRun {
    // `done` counts the bytes already in `crc`. It is an offset into the whole image, not into the
    // last piece received.
    quint32 crc = 0xFFFFFFFFu;
    qsizetype done = 0;

    // Takes the whole image so far, not just the new bytes. Bytes before `done` must not have
    // changed, and up to three bytes at the end wait for the next call. With 10 bytes it takes 8
    // and leaves 2; when the image has grown to 13 it takes one more word, and `done` is 12.
    void feed(const QByteArray& image)
    {
        const auto& tb = crcTables();
        const quint32 *t0 = tb[0].constData(), *t1 = tb[1].constData(), *t2 = tb[2].constData(),
                      *t3 = tb[3].constData(), *t4 = tb[4].constData(), *t5 = tb[5].constData(),
                      *t6 = tb[6].constData(), *t7 = tb[7].constData();
        auto one = [&](quint32 x) { return t0[x & 0xFF] ^ t1[(x >> 8) & 0xFF] ^ t2[(x >> 16) & 0xFF] ^ t3[x >> 24]; };
        auto two = [&](quint32 x) { return t4[x & 0xFF] ^ t5[(x >> 8) & 0xFF] ^ t6[(x >> 16) & 0xFF] ^ t7[x >> 24]; };
        const auto* data = reinterpret_cast<const unsigned char*>(image.constData());
        const qsizetype size = image.size();
        // Two steps in one: one(one(crc ^ a) ^ b) equals two(crc ^ a) ^ one(b), because the first
        // word passes through 64 shifts and the second through 32.
        for (; done + 8 <= size; done += 8)
            crc = two(crc ^ qFromLittleEndian<quint32>(data + done)) ^ one(qFromLittleEndian<quint32>(data + done + 4));
        for (; done + 4 <= size; done += 4)
            crc = one(crc ^ qFromLittleEndian<quint32>(data + done));
    }
    // The words left once `image` is complete.
    quint32 finish(const QByteArray& image)
    {
        // Call it once per run, because the tail step below moves `done` past the end of the
        // image. An empty image gives the start value 0xFFFFFFFF.
        feed(image);
        const auto& tb = crcTables();
        const auto* data = reinterpret_cast<const unsigned char*>(image.constData());
        const qsizetype size = image.size();
        // Starts as the last whole word, or as zeros when the image is shorter than four bytes, so
        // that the tail can overwrite part of it.
        unsigned char word[4] = {0, 0, 0, 0};
        if (done >= 4)
            std::memcpy(word, data + done - 4, 4);
        // Runs at most once, for a tail of two or three bytes; a single byte left over does not
        // enter the CRC. With 6 bytes the last word is made of bytes 4, 5, 2, 3, and with 5 bytes
        // the result is that of the first four.
        for (; done + 1 < size; done += 4) {
            // The bytes past the end keep the previous word's bytes at those positions.
            std::memcpy(word, data + done, size_t(std::min<qsizetype>(4, size - done)));
            const quint32 x = crc ^ qFromLittleEndian<quint32>(word);
            crc = tb[0][x & 0xFF] ^ tb[1][(x >> 8) & 0xFF] ^ tb[2][(x >> 16) & 0xFF] ^ tb[3][x >> 24];
        }
        return crc;
    }
};

// The bytes and the running CRC of one download connection, a child of its socket.
struct PendingDownload : QObject {
    // The socket is the QObject parent and deletes this object with itself. The raw pointers kept
    // in the socket's properties therefore stay valid as long as the socket does.
    explicit PendingDownload(QObject* socket) : QObject(socket) {}
    QByteArray data;
    CrcRun crc;
};

// The CRC of a complete image in one go. It gives the same value as feeding the image in pieces,
// so a caller can compute the number for an enable command with it.
quint32 imageCrc(const QByteArray& image)
{
    CrcRun run;
    return run.finish(image);
}

// Six bytes, or an empty array when the text is not six colon-separated pairs of hex digits.
// parseOptions takes the empty array as a bad value.
QByteArray macBytes(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^([0-9A-Fa-f]{2}:){5}[0-9A-Fa-f]{2}$"));
    if (!form.match(text).hasMatch())
        return {};
    return QByteArray::fromHex(text.toLatin1().replace(':', ""));
}

QString usage()
{
    return QStringLiteral(
        "fakeplc: a Vorn controller stand-in on this machine (for tests and trying by hand).\n"
        "\n"
        "  --address A            where the command and download channels listen (127.0.0.1)\n"
        "  --command-port N       command channel port (0: ephemeral, the default)\n"
        "  --download-port N      download channel port (0: ephemeral)\n"
        "  --discovery-port N     answer discovery \"PING\" datagrams on this UDP port (0: ephemeral;\n"
        "                         without it: no discovery)\n"
        "  --discovery-listen A   the address the discovery socket listens on (127.255.255.255 to\n"
        "                         hear broadcasts on loopback); answers go out from --address\n"
        "  --mac XX:XX:XX:XX:XX:XX  the MAC of the answer (02:5A:3C:12:34:56)\n"
        "  --password P           the login password (9052)\n"
        "  --revision N           firmware revision in \"info\" (550)\n"
        "  --firmware N           firmware number in \"info\" (3)\n"
        "  --image FILE           the stored program image (for \"upload\" and \"read\")\n"
        "  --set AREA[N]=V        an operand's value at start, e.g. --set MI[5]=-1 (repeatable)\n"
        "  --animate              change every MI, MF, MW and MB every 10 ms\n"
        "  --exit-with-stdin      end when standard input closes\n"
        "Faults:\n"
        "  --banner N             N banner lines before the greeting\n"
        "  --no-greeting          never send the greeting\n"
        "  --silent               accept connections, never answer\n"
        "  --drop-after CMD       close the connection after receiving CMD (\"password\" for the login line)\n"
        "  --silent-after CMD     answer nothing from CMD on\n"
        "  --garbage-after CMD    answer CMD with bytes that are no reply\n"
        "  --delay-ms N           wait N ms before every reply\n"
        "  --reply CMD=TEXT       answer CMD (first word or whole line) with the line TEXT\n"
        "  --run-polls N|never    SI[55] reads 5 from the Nth read request after \"run\" (1)\n"
        "  --split-replies        send every read-request reply in two writes, 1 s apart\n"
        "  --clock-failed         \"time\" answers \"FAILED!\"\n"
        "  --download-greeting T  the download channel's greeting (Access granted)\n"
        "  --download-reply T     the download's result line\n"
        "  --download-silent      the download channel sends nothing\n"
        "\n"
        "It prints \"fakeplc ready command=N download=N discovery=N\" when listening, then one line\n"
        "per thing received: \"cmd <line>\", \"readplcm <addresses>\", \"writeplc <address> <size> <hex>\",\n"
        "\"download <length> <crc> <hex of the first bytes>\", \"ping <sender>\".\n");
}

// Returns the options, or nothing at the first unknown option or bad value, with the reason in
// `error` unless that is null. The text of --set is not checked here: setOperand skips what it
// cannot use.
std::optional<Options> parseOptions(const QStringList& args, QString* error)
{
    Options o;
    auto fail = [&](const QString& e) {
        if (error)
            *error = e;
        return std::optional<Options>();
    };
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args[i];
        // Takes the argument after the option and moves the loop's `i` onto it, so the loop does
        // not read it again as an option. It fails when the option is the last argument.
        auto value = [&](QString* out) {
            if (i + 1 >= args.size())
                return false;
            *out = args[++i];
            return true;
        };
        auto number = [&](int* out) {
            QString v;
            bool ok = false;
            if (!value(&v))
                return false;
            *out = v.toInt(&ok);
            return ok;
        };
        QString v;
        bool ok = true;
        if (a == QLatin1String("--address")) ok = value(&o.address);
        else if (a == QLatin1String("--command-port")) ok = number(&o.commandPort);
        else if (a == QLatin1String("--download-port")) ok = number(&o.downloadPort);
        else if (a == QLatin1String("--discovery-port")) ok = number(&o.discoveryPort);
        else if (a == QLatin1String("--discovery-listen")) ok = value(&o.discoveryListen);
        else if (a == QLatin1String("--mac")) { ok = value(&v) && !(o.mac = macBytes(v)).isEmpty(); }
        else if (a == QLatin1String("--password")) ok = value(&o.password);
        else if (a == QLatin1String("--revision")) ok = number(&o.revision);
        else if (a == QLatin1String("--firmware")) ok = number(&o.firmware);
        else if (a == QLatin1String("--image")) ok = value(&o.imageFile);
        else if (a == QLatin1String("--set")) { ok = value(&v); o.sets << v; }
        else if (a == QLatin1String("--animate")) o.animate = true;
        else if (a == QLatin1String("--exit-with-stdin")) o.exitWithStdin = true;
        else if (a == QLatin1String("--banner")) ok = number(&o.banner);
        else if (a == QLatin1String("--no-greeting")) o.noGreeting = true;
        else if (a == QLatin1String("--silent")) o.silent = true;
        else if (a == QLatin1String("--drop-after")) ok = value(&o.dropAfter);
        else if (a == QLatin1String("--silent-after")) ok = value(&o.silentAfter);
        else if (a == QLatin1String("--garbage-after")) ok = value(&o.garbageAfter);
        else if (a == QLatin1String("--delay-ms")) ok = number(&o.delayMs);
        else if (a == QLatin1String("--reply")) {
            // Cuts at the first "=" and keeps later ones in the text: "time=a=b" answers "time"
            // with "a=b".
            ok = value(&v) && v.contains(QLatin1Char('='));
            if (ok)
                o.replies.insert(v.section(QLatin1Char('='), 0, 0), v.section(QLatin1Char('='), 1));
        } else if (a == QLatin1String("--run-polls")) {
            // "never" is stored as 0, and readRequest sets SI[55] for a count above 0 only.
            ok = value(&v);
            if (ok)
                o.runPolls = v == QLatin1String("never") ? 0 : v.toInt(&ok);
        } else if (a == QLatin1String("--split-replies")) o.splitReplies = true;
        else if (a == QLatin1String("--clock-failed")) o.clockFailed = true;
        else if (a == QLatin1String("--download-greeting")) ok = value(&o.downloadGreeting);
        else if (a == QLatin1String("--download-reply")) ok = value(&o.downloadReply);
        else if (a == QLatin1String("--download-silent")) o.downloadSilent = true;
        else return fail(QStringLiteral("unknown option %1").arg(a));
        if (!ok)
            return fail(QStringLiteral("option %1 needs a valid value").arg(a));
    }
    return o;
}

// ---- One command-channel connection -----------------------------------------------------

struct FakePlc::Connection {
    QTcpSocket* socket = nullptr;
    QByteArray buffer;
    bool loggedIn = false;
    bool mute = false;        // after --silent-after
    bool closed = false;      // closed by this side; nothing more is read
    // Sets the flag first, so that commands still in the buffer are not handled.
    // disconnectFromHost lets bytes already written go out before the socket closes; the struct
    // itself is deleted later, by the handler that acceptCommand connects.
    void close()
    {
        closed = true;
        socket->disconnectFromHost();
    }
};

// Opens nothing yet; that is the work of start(). Memory begins as zeros, and the clock started
// here times the blinking in tick().
FakePlc::FakePlc(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)), memory_(kMemorySize, '\0')
{
    clock_.start();
}

FakePlc::~FakePlc()
{
    // The sockets go with the server; their signals are no longer delivered here.
    qDeleteAll(connections_);
}

// Stops at the first step that fails and returns false. Listeners opened before that step stay
// open until the object is destroyed, which is why FakePlcThread::start calls stop() after a
// failure. It must run in the object's own thread, because it creates sockets and a timer as
// children.
bool FakePlc::start(QString* error)
{
    auto fail = [&](const QString& e) {
        if (error)
            *error = e;
        return false;
    };
    if (!options_.imageFile.isEmpty()) {
        QFile f(options_.imageFile);
        if (!f.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read %1").arg(options_.imageFile));
        image_ = f.readAll();
    }
    // Done before listening, so the first client already finds these values.
    for (const QString& s : options_.sets)
        setOperand(s);
    const QHostAddress address(options_.address);
    if (address.isNull())
        return fail(QStringLiteral("not an address: %1").arg(options_.address));
    command_ = new QTcpServer(this);
    if (!command_->listen(address, quint16(options_.commandPort)))
        return fail(QStringLiteral("command channel: %1").arg(command_->errorString()));
    connect(command_, &QTcpServer::newConnection, this, &FakePlc::acceptCommand);
    download_ = new QTcpServer(this);
    if (!download_->listen(address, quint16(options_.downloadPort)))
        return fail(QStringLiteral("download channel: %1").arg(download_->errorString()));
    connect(download_, &QTcpServer::newConnection, this, &FakePlc::acceptDownload);
    // A negative port means no discovery. Port 0 lets the system choose one, which discoveryPort()
    // then reports.
    if (options_.discoveryPort >= 0) {
        const QHostAddress listen(options_.discoveryListen.isEmpty() ? options_.address : options_.discoveryListen);
        discovery_ = new QUdpSocket(this);
        if (!discovery_->bind(listen, quint16(options_.discoveryPort),
                              QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
            return fail(QStringLiteral("discovery: %1").arg(discovery_->errorString()));
        connect(discovery_, &QUdpSocket::readyRead, this, &FakePlc::readDiscovery);
        if (listen != address) {
            // The answers leave from the controller's own address.
            answer_ = new QUdpSocket(this);
            if (!answer_->bind(address, 0))
                return fail(QStringLiteral("discovery answers: %1").arg(answer_->errorString()));
        }
    }
    ticker_ = new QTimer(this);
    ticker_->setInterval(10);
    connect(ticker_, &QTimer::timeout, this, &FakePlc::tick);
    ticker_->start();
    return true;
}

// The port really in use, which differs from the option when that was 0. Before start() these
// three return 0.
quint16 FakePlc::commandPort() const { return command_ ? command_->serverPort() : 0; }
quint16 FakePlc::downloadPort() const { return download_ ? download_->serverPort() : 0; }
quint16 FakePlc::discoveryPort() const { return discovery_ ? discovery_->localPort() : 0; }

QString FakePlc::readyLine() const
{
    return QStringLiteral("fakeplc ready command=%1 download=%2 discovery=%3")
        .arg(commandPort()).arg(downloadPort()).arg(discoveryPort());
}

// ---- Memory -----------------------------------------------------------------------------

qint32 FakePlc::si(int element) const
{
    // The memory holds little-endian values whatever the host's byte order. The element is not
    // checked against the memory size, so callers pass indexes known to fit.
    return qFromLittleEndian<qint32>(memory_.constData() + areaBase(9) + 4 * element);
}

void FakePlc::setSi(int element, qint32 value)
{
    qToLittleEndian(value, memory_.data() + areaBase(9) + 4 * element);
}

// Writes one "AREA[N]=V" into memory. A text of another form, an unknown area or an element past
// the end of the memory is ignored without a message.
void FakePlc::setOperand(const QString& assignment)
{
    static const QRegularExpression form(QStringLiteral("^([A-Z]+)\\[(\\d+)\\]=(.*)$"));
    const QRegularExpressionMatch m = form.match(assignment);
    const core::OperandArea* a = m.hasMatch() ? core::operandArea(m.captured(1)) : nullptr;
    if (!a)
        return;
    // The index counts elements, not bytes: [5] in an area with elements of 4 bytes begins 20
    // bytes after its base.
    const int at = a->base + m.captured(2).toInt() * a->size;
    if (at + a->size > kMemorySize)
        return;
    char* p = memory_.data() + at;
    if (a->valueType == core::AreaValueType::Float32) {
        const float f = m.captured(3).toFloat();
        std::memcpy(p, &f, 4);
    } else {
        // Stores the low bytes, lowest first, so -1 fills the element with FF and 300 in a
        // one-byte element becomes 44. A text that is no number counts as 0.
        const qint64 v = m.captured(3).toLongLong();
        for (int i = 0; i < a->size; ++i)
            p[i] = char((v >> (8 * i)) & 0xFF);
    }
}

// Called by the 10 ms ticker. The first part follows the run state; the --animate part also works
// while the program is stopped.
void FakePlc::tick()
{
    if (running_) {
        // SB[2] to SB[4] blink, SI[115] counts down once per tick.
        const qint64 now = clock_.elapsed();
        // The blink goes by the clock and not by counting ticks, so late timer calls do not slow
        // it down for long.
        if (now - lastBlink_ >= 500) {
            lastBlink_ = now;
            for (int e = 2; e <= 4; ++e)
                memory_[areaBase(6) + e] = char(memory_[areaBase(6) + e] ? 0 : 1);
        }
        // Stops at 0. At 10 ms a tick, a value of 100 lasts about one second.
        if (si(115) > 0)
            setSi(115, si(115) - 1);
    }
    if (options_.animate) {
        for (int e = 0; e < 1024; ++e) {
            char* mi = memory_.data() + areaBase(1) + 4 * e;
            qToLittleEndian(qFromLittleEndian<qint32>(mi) + 1, mi);
            char* mf = memory_.data() + areaBase(2) + 4 * e;
            float f;
            // Copied out and back, since a float in a byte array need not be aligned for direct
            // access.
            std::memcpy(&f, mf, 4);
            f += 0.5f;
            std::memcpy(mf, &f, 4);
            char* mb = memory_.data() + areaBase(5) + e;
            *mb = char(*mb ? 0 : 1);
        }
        for (int e = 0; e < 512; ++e) {
            char* mw = memory_.data() + areaBase(11) + 2 * e;
            // The cast back to quint16 matters: the sum is an int, and without the cast four bytes
            // would be written, over the next element too. The value goes from 65535 to 0.
            qToLittleEndian(quint16(qFromLittleEndian<quint16>(mw) + 1), mw);
        }
    }
}

// ---- Command channel --------------------------------------------------------------------

void FakePlc::acceptCommand()
{
    // One newConnection signal can stand for several waiting clients, so the queue is emptied.
    while (QTcpSocket* s = command_->nextPendingConnection()) {
        auto* c = new Connection;
        c->socket = s;
        connect(s, &QTcpSocket::readyRead, this, [this, c] { readCommand(c); });
        connections_ << c;
        // Queued: a command that closes the connection is still being handled then.
        connect(s, &QTcpSocket::disconnected, this, [this, c] {
            // Leaves the list before it is deleted, so the destructor does not delete it a second
            // time. Delayed replies hold a guarded pointer to the socket and never this struct, so
            // they may still be waiting at this point.
            connections_.removeOne(c);
            c->socket->deleteLater();
            delete c;
        }, Qt::QueuedConnection);
        log(QStringLiteral("connect %1").arg(s->peerAddress().toString()));
        if (options_.silent)
            continue;
        QByteArray hello;
        for (int i = 0; i < options_.banner; ++i)
            hello += "VORN PLC line " + QByteArray::number(i + 1) + "\r\n";
        // The prompt ends without a line break, so a client that waits for a whole line does not
        // see it as one. --no-greeting drops the prompt too, but leaves the banner lines.
        if (!options_.noGreeting)
            hello += QByteArray(kGreeting) + "\r\n" + "Password: ";
        if (!hello.isEmpty())
            reply(c, hello);
    }
}

// TCP keeps no message borders: one call may bring half a command or several. The bytes are
// collected and every complete command is taken, until one of them closes the connection.
void FakePlc::readCommand(Connection* c)
{
    if (c->closed)
        return;
    c->buffer += c->socket->readAll();
    while (!c->closed && takeOne(c)) {
    }
}

// Takes one complete command from the buffer; false when it holds no complete one.
bool FakePlc::takeOne(Connection* c)
{
    // Knows three forms: "readplcm <count> " with that many bytes, "writeplc <address> <digit> "
    // with a value, and text lines. The first two must be tested before the search for a line
    // feed, because their binary bytes may contain 0x0A. Before the login everything is a line, so
    // the password comes first.
    QByteArray& b = c->buffer;
    if (c->loggedIn && b.startsWith("readplcm ")) {
        const int blank = b.indexOf(' ', 9);
        if (blank < 0)
            return false;
        // The count is in bytes, two for each address. "readplcm 4 " with two addresses takes 11 +
        // 4 = 15 bytes, and nothing is removed from the buffer until all of them are there.
        const int count = b.mid(9, blank - 9).toInt();
        if (b.size() < blank + 1 + count)
            return false;
        const QByteArray addresses = b.mid(blank + 1, count);
        b.remove(0, blank + 1 + count);
        readRequest(c, addresses);
        return true;
    }
    if (c->loggedIn && b.startsWith("writeplc ")) {
        const int blank = b.indexOf(' ', 9);
        if (blank < 0 || b.size() < blank + 3)
            return false;
        const int address = b.mid(9, blank - 9).toInt();
        // The size is one decimal digit. In "writeplc 100 4 " the blank is at 12, the digit at 13
        // and the value at 15, so the frame is 15 + 4 + 3 = 22 bytes long.
        const int size = b.at(blank + 1) - '0';
        const int value = blank + 3;
        const int total = value + size + 2 + 1;   // the value, CR LF and the trailing byte
        if (b.size() < total)
            return false;
        const QByteArray v = b.mid(value, size);
        b.remove(0, total);
        writeFrame(c, address, size, v);
        return true;
    }
    // Lines end at LF, and a CR before it is dropped, so both line endings work.
    const int lf = b.indexOf('\n');
    if (lf < 0)
        return false;
    QString line = core::fromCp1254(b.left(lf));
    b.remove(0, lf + 1);
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    lineCommand(c, line);
    return true;
}

// Applies the --drop-after, --silent-after and --garbage-after faults after `command` was
// received; true when nothing more is to be answered.
bool FakePlc::faultAfter(Connection* c, const QString& command)
{
    // The order decides when several faults name the same command: dropping comes first, then
    // silence, then garbage. Callers log before they call this, so a command that gets no answer
    // still shows up in the log.
    if (!options_.dropAfter.isEmpty() && command == options_.dropAfter) {
        log(QStringLiteral("drop after %1").arg(command));
        c->close();
        return true;
    }
    // Stays set for the rest of this connection; a new connection starts without it.
    if (!options_.silentAfter.isEmpty() && command == options_.silentAfter)
        c->mute = true;
    if (c->mute)
        return true;
    if (!options_.garbageAfter.isEmpty() && command == options_.garbageAfter) {
        // Ten bytes with no line end. The length is given explicitly and must match if the text
        // changes.
        reply(c, QByteArray("\x01\x02garbage\x7f", 10));
        return true;
    }
    return false;
}

// Until the login succeeds, each line is taken as a password, and a wrong one leaves the
// connection open for another try. After that the order is log, faults, replies set by option,
// built-in commands.
void FakePlc::lineCommand(Connection* c, const QString& line)
{
    if (!c->loggedIn) {
        log(QStringLiteral("password %1").arg(line));
        if (faultAfter(c, QStringLiteral("password")))
            return;
        if (line == options_.password) {
            c->loggedIn = true;
            replyLine(c, options_.replies.value(QStringLiteral("password"), QStringLiteral("OK")));
        } else {
            replyLine(c, QStringLiteral("Wrong password."));
        }
        return;
    }
    log(QStringLiteral("cmd %1").arg(line));
    const QString word = firstWord(line);
    // Tries the whole line first and then its first word, so a fault can be set for "program
    // enable" alone or for whatever begins with "program".
    if (faultAfter(c, line) || (word != line && faultAfter(c, word)))
        return;
    // A reply set by option replaces the built-in command with its effects: a "stop" answered this
    // way does not stop anything. The exact line wins over its first word. Only "run" still
    // changes state, according to whether its text contains "(OK!)".
    if (options_.replies.contains(line) || options_.replies.contains(word)) {
        replyLine(c, options_.replies.contains(line) ? options_.replies.value(line) : options_.replies.value(word));
        if (line == QLatin1String("run")) {
            running_ = options_.replies.value(QStringLiteral("run")).contains(QLatin1String("(OK!)"));
            pollsSinceRun = 0;
        }
        return;
    }
    const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (line == QLatin1String("info")) {
        reply(c, core::toCp1254(infoBlock()));
    } else if (line == QLatin1String("run")) {
        running_ = true;
        pollsSinceRun = 0;
        // Cleared so that readRequest can show the start: it sets SI[55] to 5 at the request
        // chosen by --run-polls.
        setSi(55, 0);
        replyLine(c, QStringLiteral("Task create status: 1 (OK!)"));
    } else if (line == QLatin1String("stop")) {
        // The answer depends on the state before the command, so it is sent before the flag is
        // cleared.
        replyLine(c, running_ ? QStringLiteral("Task stopped") : QStringLiteral("Task is not running"));
        running_ = false;
        setSi(55, 0);
    } else if (line == QLatin1String("plcmemrst")) {
        memory_.fill('\0');
        replyLine(c, QStringLiteral("OK!"));
    } else if (word == QLatin1String("read") && parts.size() == 2) {
        bool ok = false;
        const quint32 address = parts[1].toUInt(&ok, 16);
        replyLine(c, ok ? readAt(address) : QStringLiteral("Bad address"));
    } else if (line == QLatin1String("ifconfig")) {
        const QHostAddress a(options_.address);
        replyLine(c, QStringLiteral("IP: 0x%1 Netmask: 0x%2 Gateway: 0x%3 DNS: 0x%4")
                         .arg(reversedOctets(a), reversedOctets(QHostAddress(QStringLiteral("255.0.0.0"))),
                              reversedOctets(QHostAddress(QStringLiteral("127.0.0.1"))),
                              reversedOctets(QHostAddress(QStringLiteral("127.0.0.53")))));
    } else if (word == QLatin1String("ifconfig")) {
        replyLine(c, QStringLiteral("OK!"));
    } else if (word == QLatin1String("passwd") && parts.size() >= 2) {
        // Everything after "passwd " is the new password, blanks included. It replaces the option,
        // so later logins on any connection need it.
        options_.password = line.mid(7);
        replyLine(c, QStringLiteral("Password successfully changed."));
    } else if (line == QLatin1String("time")) {
        const QDateTime now = QDateTime::currentDateTime();
        // The last digit is the weekday counted from Sunday as 1. Qt counts Monday 1 to Sunday 7,
        // so Sunday gives 7 % 7 + 1 = 1 and Saturday gives 7.
        replyLine(c, options_.clockFailed ? QStringLiteral("FAILED!")
                                          : now.toString(QStringLiteral("hh:mm:ss dd-MM-yy ")) +
                                                QString::number(now.date().dayOfWeek() % 7 + 1));
    } else if (word == QLatin1String("settime")) {
        replyLine(c, QStringLiteral("OK!"));
    } else if (line == QLatin1String("program enable")) {
        // This form announces no size or CRC. The end of the download is then found from its
        // header or by a pause, and its CRC is logged but not compared.
        enabled_ = Enabled::ProgramOld;
        announcedSize_ = -1;
        replyLine(c, QStringLiteral("OK!"));
    } else if (parts.size() == 4 && parts[1] == QLatin1String("enable") &&
               (parts[0] == QLatin1String("program") || parts[0] == QLatin1String("firmware"))) {
        // The four-word form, "program enable <size> <crc>", with both numbers in decimal.
        // finishDownload compares them with what arrived. The firmware variant sends no answer
        // line.
        enabled_ = parts[0] == QLatin1String("program") ? Enabled::ProgramNew : Enabled::FirmwareNew;
        announcedSize_ = parts[2].toLongLong();
        announcedCrc_ = parts[3].toUInt();
        if (enabled_ == Enabled::ProgramNew)
            replyLine(c, QStringLiteral("OK!"));
    } else if (line == QLatin1String("program disable") || line == QLatin1String("firmware disable")) {
        enabled_ = Enabled::None;
        replyLine(c, QStringLiteral("OK!"));
    } else if (line == QLatin1String("reboot")) {
        // Closes without an answer, so the client sees the connection end.
        running_ = false;
        c->close();
    } else if (line == QLatin1String("upload")) {
        // Four length bytes, lowest first, then the raw image with no line end. A set uploadLength
        // changes the announced length but not the bytes sent, so the two can be made to disagree.
        QByteArray out(4, '\0');
        qToLittleEndian(quint32(options_.uploadLength >= 0 ? options_.uploadLength : image_.size()), out.data());
        reply(c, out + image_);
    } else {
        replyLine(c, QStringLiteral("Unknown command"));
    }
}

QString FakePlc::infoBlock() const
{
    // The text brings its own line ends, the last one included, which is why it goes out through
    // reply() and not replyLine().
    QStringList lines;
    lines << QStringLiteral("VORN PLC") << QStringLiteral("Revision: %1").arg(options_.revision)
          << QStringLiteral("Loader  : %1").arg(options_.loader) << QStringLiteral("Firmware: %1").arg(options_.firmware)
          << QStringLiteral("User App: 1") << QStringLiteral("Memory  : 30720")
          << QStringLiteral("State   : %1").arg(running_ ? QStringLiteral("running") : QStringLiteral("stopped"))
          << QStringLiteral("Program0 base: 0x%1").arg(hex8(kProgramBase));
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// The program area as "read" shows it: at the base the image's length less 4, then the
// image, so that base + that length + 4 is the image's last word (its checksum).
QString FakePlc::readAt(quint32 address) const
{
    quint32 word = 0;
    if (address == kProgramBase) {
        // With an image of 100 bytes this is 96, and base + 96 + 4 leads to offset 96 below, the
        // last four bytes. An image under four bytes gives 0.
        word = image_.size() >= 4 ? quint32(image_.size() - 4) : 0;
    } else if (address >= kProgramBase + 4) {
        const qint64 at = qint64(address) - kProgramBase - 4;
        unsigned char bytes[4] = {0, 0, 0, 0};
        // Bytes past the end of the image read as 0, so a word that the end cuts through is still
        // answered.
        for (int i = 0; i < 4; ++i)
            if (at + i < image_.size())
                bytes[i] = static_cast<unsigned char>(image_[at + i]);
        word = qFromLittleEndian<quint32>(bytes);
    } else if (address + 4 <= quint32(kMemorySize)) {
        word = qFromLittleEndian<quint32>(memory_.constData() + address);
    }
    return QStringLiteral("%1: 0x%2").arg(address, 4, 16, QLatin1Char('0')).toUpper().arg(hex8(word));
}

void FakePlc::readRequest(Connection* c, const QByteArray& addresses)
{
    QStringList shown;
    QByteArray out;
    // Counted and set before the memory is read, so the Nth request itself already returns the 5.
    if (running_) {
        ++pollsSinceRun;
        if (options_.runPolls > 0 && pollsSinceRun >= options_.runPolls)
            setSi(55, 5);
    }
    // Each address is two bytes, lowest first, and yields four bytes of memory whatever the size
    // of the operand there. The bytes 10 00 14 00 ask for 16 and 20 and bring 8 bytes back. A
    // single byte left over is ignored, and places past the memory read as 0.
    for (int i = 0; i + 1 < addresses.size(); i += 2) {
        const quint16 a = qFromLittleEndian<quint16>(addresses.constData() + i);
        shown << QString::number(a);
        QByteArray item(4, '\0');
        for (int k = 0; k < 4; ++k)
            if (a + k < kMemorySize)
                item[k] = memory_[a + k];
        out += item;
    }
    log(QStringLiteral("readplcm %1").arg(shown.join(QLatin1Char(' '))));
    if (faultAfter(c, QStringLiteral("readplcm")))
        return;
    // The cut is at half the bytes and can fall inside a value: 12 bytes go out as 6 and 6. The
    // guarded pointer is needed because the client may have gone before the second timer fires.
    // --delay-ms is added here, since this path does not go through reply().
    if (options_.splitReplies && out.size() > 1) {
        QPointer<QTcpSocket> s(c->socket);
        const QByteArray first = out.left(out.size() / 2), second = out.mid(out.size() / 2);
        QTimer::singleShot(options_.delayMs, this, [s, first] {
            if (s)
                s->write(first);
        });
        QTimer::singleShot(options_.delayMs + kSplitGapMs, this, [s, second] {
            if (s)
                s->write(second);
        });
        return;
    }
    reply(c, out);
}

void FakePlc::writeFrame(Connection* c, int address, int size, const QByteArray& value)
{
    // A write gets no answer, so the log line is the sign that it arrived. It is written even when
    // a fault or an address outside the memory keeps the value from being stored.
    log(QStringLiteral("writeplc %1 %2 %3").arg(address).arg(size).arg(QString::fromLatin1(value.toHex())));
    if (faultAfter(c, QStringLiteral("writeplc")))
        return;
    if (address >= 0 && address + size <= kMemorySize)
        std::memcpy(memory_.data() + address, value.constData(), size);
}

void FakePlc::replyLine(Connection* c, const QString& line) { reply(c, core::toCp1254(line) + "\r\n"); }

// The function through which text and binary answers pass, apart from split ones. It holds the
// socket by a guarded pointer and not the connection, because with a delay the client may be gone,
// and the connection deleted, by the time the bytes are sent.
void FakePlc::reply(Connection* c, const QByteArray& bytes)
{
    QTcpSocket* s = c->socket;
    QPointer<QTcpSocket> guard(s);
    auto send = [guard](const QByteArray& b) {
        if (guard && guard->state() == QAbstractSocket::ConnectedState)
            guard->write(b);
    };
    const int delay = options_.delayMs;
    if (delay > 0) {
        QTimer::singleShot(delay, this, [send, bytes] { send(bytes); });
    } else {
        send(bytes);
    }
}

// ---- Discovery --------------------------------------------------------------------------

void FakePlc::readDiscovery()
{
    // Several datagrams can be waiting behind one signal. Each is logged, but only one that begins
    // with "PING" is answered, to the address and port it came from.
    while (discovery_->hasPendingDatagrams()) {
        QByteArray d(int(discovery_->pendingDatagramSize()), '\0');
        QHostAddress sender;
        quint16 port = 0;
        discovery_->readDatagram(d.data(), d.size(), &sender, &port);
        log(QStringLiteral("ping %1:%2 %3").arg(sender.toString()).arg(port).arg(QString::fromLatin1(d.toHex())));
        if (!d.startsWith("PING") || options_.silent)
            continue;
        // The separate socket exists when listening is on another address, such as a broadcast
        // one, so that the client sees the controller's address as the sender.
        QUdpSocket* out = answer_ ? answer_ : discovery_;
        out->writeDatagram(options_.mac, sender, port);
    }
}

// ---- Download channel -------------------------------------------------------------------

void FakePlc::acceptDownload()
{
    while (QTcpSocket* s = download_->nextPendingConnection()) {
        log(QStringLiteral("download connect %1").arg(s->peerAddress().toString()));
        // What the download has received so far lives with its socket, so it goes when the
        // socket does: at the peer's close or with the server when the stand-in ends first.
        auto* pending = new PendingDownload(s);
        // Plain pointers into `pending`, so that the handlers below need the socket alone.
        s->setProperty("fakeplcCrc", QVariant::fromValue<void*>(&pending->crc));
        auto* idle = new QTimer(s);
        idle->setSingleShot(true);
        idle->setInterval(kIdleGapMs);
        s->setProperty("fakeplcData", QVariant::fromValue<void*>(&pending->data));
        connect(idle, &QTimer::timeout, this, [this, s] { finishDownload(s); });
        connect(s, &QTcpSocket::readyRead, this, [this, s, idle] {
            readDownload(s);
            if (s->property("fakeplcDone").toBool())
                return;
            // Restarts the pause timer at each arrival. 300 ms without data end any download,
            // including an announced one that is too short, which then fails the size check.
            idle->start();
        });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        if (!options_.downloadSilent && !options_.downloadGreeting.isEmpty())
            s->write(options_.downloadGreeting.toLatin1() + "\r\n");
    }
}

void FakePlc::readDownload(QTcpSocket* s)
{
    auto* data = static_cast<QByteArray*>(s->property("fakeplcData").value<void*>());
    // The result has already been sent; later bytes are read and thrown away, so they change
    // neither the image nor its CRC.
    if (s->property("fakeplcDone").toBool()) {
        s->readAll();
        return;
    }
    *data += s->readAll();
    // -1 means that the length is not known, or not yet, and then only the pause ends the
    // download.
    qint64 expected = -1;
    if (enabled_ == Enabled::ProgramNew || enabled_ == Enabled::FirmwareNew) {
        expected = announcedSize_;
        // Reserves the announced size at once to spare repeated copying while the data grows. The
        // limit of 64 MiB keeps a huge announced number from claiming that much memory; such a
        // download is still received.
        if (expected > data->capacity() && expected <= (64 << 20))
            data->reserve(expected);
    }
    else if (data->startsWith("VORN") && data->size() >= 8)
        expected = 12 + qFromLittleEndian<quint32>(data->constData() + 4);   // header, image, checksum
    // Feeding at each arrival spreads the work, so little is left to do before the answer. It must
    // follow the append, since feed() reads the whole buffer from its own offset.
    static_cast<CrcRun*>(s->property("fakeplcCrc").value<void*>())->feed(*data);
    if (expected >= 0 && data->size() >= expected)
        finishDownload(s);
}

void FakePlc::finishDownload(QTcpSocket* s)
{
    // Reached from the size check and from the pause timer, which may still be running after the
    // size was reached. The flag lets the first one through, so there is one log line, one answer
    // and one call of the CRC's finish().
    if (s->property("fakeplcDone").toBool())
        return;
    s->setProperty("fakeplcDone", true);
    auto* data = static_cast<QByteArray*>(s->property("fakeplcData").value<void*>());
    const quint32 crc = static_cast<CrcRun*>(s->property("fakeplcCrc").value<void*>())->finish(*data);
    log(QStringLiteral("download %1 %2 %3").arg(data->size()).arg(crc).arg(QString::fromLatin1(data->left(16).toHex())));
    QString result;
    const bool announced = enabled_ == Enabled::ProgramNew || enabled_ == Enabled::FirmwareNew;
    // The tests go from general to special: nothing enabled, then a wrong size or CRC for an
    // announced download, then data without the header after the short "program enable".
    if (enabled_ == Enabled::None)
        result = QStringLiteral("Not enabled");
    else if (announced && (data->size() != announcedSize_ || crc != announcedCrc_))
        result = QStringLiteral("CRC error");
    else if (enabled_ == Enabled::ProgramOld && !data->startsWith("VORN"))
        result = QStringLiteral("Firmware programmed.");   // an older controller's firmware image has no header
    else
        result = QStringLiteral("Programmed.");
    // Only a program becomes the stored image, which "upload" and "read" then show; firmware of
    // either kind leaves it as it was.
    if (result == QLatin1String("Programmed.") && enabled_ != Enabled::FirmwareNew)
        image_ = *data;
    // Replaces the text after the state has been settled, so a made-up result does not change what
    // was stored.
    if (!options_.downloadReply.isEmpty())
        result = options_.downloadReply;
    if (!options_.downloadSilent)
        s->write(result.toLatin1() + "\r\n");
}

} // namespace fakeplc

namespace fakeplc {

FakePlcThread::FakePlcThread(Options options) : options_(std::move(options)) {}

FakePlcThread::~FakePlcThread() { stop(); }

bool FakePlcThread::start(QString* error)
{
    if (plc_)
        return true;
    thread_.start();
    plc_ = new FakePlc(options_);
    // Moved before start(), so that its sockets and timer are created in the thread that serves
    // them. An object with a parent could not be moved, so it has none and stop() deletes it.
    plc_->moveToThread(&thread_);
    // A direct connection runs this in the thread that emits the signal, with no event loop
    // between. The mutex is there because lines() reads the list from other threads.
    QObject::connect(plc_, &FakePlc::received, plc_, [this](const QString& line) {
        QMutexLocker lock(&mutex_);
        lines_ << line;
    }, Qt::DirectConnection);
    bool ok = false;
    QString e;
    // Runs start() in the object's thread and waits for it. The wait keeps the captured locals
    // alive and has the ports stored before this function goes on.
    QMetaObject::invokeMethod(plc_, [&] {
        ok = plc_->start(&e);
        command_ = plc_->commandPort();
        download_ = plc_->downloadPort();
        discovery_ = plc_->discoveryPort();
    }, Qt::BlockingQueuedConnection);
    if (!ok) {
        if (error)
            *error = e;
        stop();
    }
    return ok;
}

// The object is deleted in its own thread, where its timers and sockets live, and while that
// thread's event loop still runs; quit() has to come after. Calling this from that thread would
// wait for itself forever. A second call finds no object and a finished thread, and returns.
void FakePlcThread::stop()
{
    if (plc_) {
        FakePlc* p = plc_;
        plc_ = nullptr;
        QMetaObject::invokeMethod(p, [p] { delete p; }, Qt::BlockingQueuedConnection);
    }
    thread_.quit();
    thread_.wait();
}

// Returns a copy taken under the lock, so the caller can go through it while new lines arrive.
QStringList FakePlcThread::lines() const
{
    QMutexLocker lock(&mutex_);
    return lines_;
}

// Looks from the oldest line on, so a match logged before the call is returned at once. It checks
// at least once, even with 0 ms, and returns an empty string when the time is up.
QString FakePlcThread::waitForLine(const QString& part, int ms) const
{
    QElapsedTimer t;
    t.start();
    do {
        for (const QString& l : lines())
            if (l.contains(part))
                return l;
        QThread::msleep(5);
    } while (t.elapsed() <= ms);
    return {};
}

void FakePlcThread::call(const std::function<void(FakePlc&)>& f)
{
    if (plc_)
        QMetaObject::invokeMethod(plc_, [this, &f] { f(*plc_); }, Qt::BlockingQueuedConnection);
}

} // namespace fakeplc
