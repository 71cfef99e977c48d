/*
 * Answers HTTP requests as the remote service would, keeping a memory, password, clock and last
 * uploaded image for each configured device. parseOptions() turns the command line into Options,
 * the constructor builds the devices from them, and start() opens the port. From then on socket
 * signals drive it: onNewConnection() registers a socket, onReadyRead() cuts whole requests out of
 * its buffer, and handle() logs each one, lets faultFor() replace the reply, checks MAC and
 * password and passes the rest to serve(). The JSON that serve() returns goes out through
 * answer(), at once or after the configured delay.
 */
#include "fakeremx/FakeRemx.h"

#include "core/OperandAreas.h"
#include "fakeplc/FakePlc.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <cstring>

namespace fakeremx {

namespace {

// Takes the name as /write sends it in VarType, matched exactly; --set goes through
// core::operandArea() instead. The loop must go by reference, because the address of the table
// entry itself is returned. An unknown name gives null.
const core::OperandArea* areaByWebName(const QString& name)
{
    for (const core::OperandArea& area : core::kOperandAreas) {
        if (name == QLatin1String(area.webName))
            return &area;
    }
    return nullptr;
}

// The element's bytes of a value text (little-endian), the area's size long.
QByteArray valueBytes(const core::OperandArea& area, const QString& text)
{
    // The value is laid out in four bytes and then cut to the area's size. For a two-byte area 300
    // (0x012C) becomes 2C 01 and -1 becomes FF FF; text that is no number converts to 0.
    QByteArray bytes(4, '\0');
    if (area.valueType == core::AreaValueType::Float32) {
        const float f = text.trimmed().toFloat();
        std::memcpy(bytes.data(), &f, 4);
    } else {
        const qint64 v = text.trimmed().toLongLong();
        for (int i = 0; i < 4; ++i)
            bytes[i] = char((v >> (8 * i)) & 0xFF);
    }
    return bytes.left(area.size);
}

QString formDecode(const QByteArray& part)
{
    QByteArray copy = part;
    // Plus signs go first, because an encoded plus (%2B) must survive as '+': "a+b%2Bc" becomes "a
    // b+c".
    copy.replace('+', ' ');
    return QUrl::fromPercentEncoding(copy);
}

QByteArray json(const QByteArray& content) { return "{" + content + "}"; }

// Splits PATH[=N] and appends one Fault. "read=3" gives path read and after 3, while a bare "read"
// keeps after at 0 and so strikes on the first request. An empty path, a negative or non-numeric
// N, or a missing N where withNumber asks for one returns false and leaves out untouched.
bool parseFault(FaultKind kind, const QString& text, bool withNumber, QList<Fault>& out)
{
    Fault fault;
    fault.kind = kind;
    const int eq = text.indexOf('=');
    fault.path = eq < 0 ? text : text.left(eq);
    if (fault.path.isEmpty())
        return false;
    if (eq >= 0) {
        bool ok = false;
        const int n = text.mid(eq + 1).toInt(&ok);
        if (!ok || n < 0)
            return false;
        if (kind == FaultKind::Status)
            fault.status = n;
        else
            fault.after = n;
    } else if (withNumber) {
        return false;
    }
    out.append(fault);
    return true;
}

} // namespace

// The first match wins. A missing header gives an empty array, the same as an empty value, and
// onReadyRead() relies on that: no Content-Length then reads as 0.
QByteArray Request::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QString usage()
{
    return QStringLiteral(
        "fakeremx: a stand-in for the remote PLC web service on loopback.\n"
        "\n"
        "  --address A          listen address (127.0.0.1)\n"
        "  --port N             listen port (0: ephemeral, the one chosen is printed)\n"
        "  --device MAC=PW      a device and its password (repeatable)\n"
        "  --revision N         the revision /info reports (550)\n"
        "  --firmware N         the firmware number, in the revision's high 16 bits (3)\n"
        "  --ip A               the IP /info reports (10.0.0.5)\n"
        "  --set AREA[E]=V      a value in every device's memory, e.g. MI[5]=-1 (repeatable)\n"
        "  --error-after P=N    after N answers on path P, answer {\"Status\":\"Error\",\"ErrorNo\":8}\n"
        "  --empty-after P[=N]  after N answers, an empty body\n"
        "  --drop-after P[=N]   after N answers, close the connection without answering\n"
        "  --silent-after P[=N] after N answers, accept and never answer\n"
        "  --status P=CODE      answer path P with HTTP status CODE and an error body\n"
        "  --delay-ms N         wait N ms before every answer\n"
        "  --exit-with-stdin    exit when standard input closes\n"
        "  --help               this text\n"
        "\n"
        "Paths (P): info run stop memrst fwupdate time settime passwd read write flashwrite, or *\n"
        "for all. Requests go to /device/<MAC>/<password>/<path>. An unknown MAC gets\n"
        "\"ErrorNo\":5, a wrong password \"ErrorNo\":6. /run and /stop set SB[10].\n"
        "Prints \"fakeremx ready port=N\", then per request: method, raw target, body length, CRC.\n");
}

// Walks the arguments once; next() consumes the following one as the value, which each option but
// --exit-with-stdin needs. The first bad option ends the parse. Repeated devices, sets and faults
// accumulate, the other options keep the last value.
std::optional<Options> parseOptions(const QStringList& args, QString* error)
{
    Options o;
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return std::optional<Options>();
    };
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto next = [&](QString& value) {
            if (i + 1 >= args.size())
                return false;
            value = args[++i];
            return true;
        };
        QString v;
        bool ok = true;
        if (a == "--exit-with-stdin") {
            o.exitWithStdin = true;
            continue;
        }
        if (!next(v))
            return fail(a + ": missing value");
        if (a == "--address") {
            o.address = v;
        } else if (a == "--port") {
            o.port = quint16(v.toUInt(&ok));
        } else if (a == "--device") {
            const int eq = v.indexOf('=');
            if (eq <= 0)
                return fail("--device MAC=PASSWORD");
            o.devices.append({v.left(eq), v.mid(eq + 1)});
        } else if (a == "--revision") {
            o.revision = v.toInt(&ok);
        } else if (a == "--firmware") {
            o.firmware = v.toInt(&ok);
        } else if (a == "--ip") {
            o.ip = v;
        } else if (a == "--set") {
            // Only the shape is checked here. Whether the area exists and the element fits is
            // decided in the constructor, which skips a set that does not.
            if (!QRegularExpression(R"(^[A-Z]+\[\d+\]=.*$)").match(v).hasMatch())
                return fail("--set AREA[E]=VALUE");
            o.sets.append(v);
        } else if (a == "--error-after") {
            ok = parseFault(FaultKind::Error, v, true, o.faults);
        } else if (a == "--empty-after") {
            ok = parseFault(FaultKind::Empty, v, false, o.faults);
        } else if (a == "--drop-after") {
            ok = parseFault(FaultKind::Drop, v, false, o.faults);
        } else if (a == "--silent-after") {
            ok = parseFault(FaultKind::Silent, v, false, o.faults);
        } else if (a == "--status") {
            ok = parseFault(FaultKind::Status, v, true, o.faults);
        } else if (a == "--delay-ms") {
            o.delayMs = v.toInt(&ok);
        } else {
            return fail("unknown option " + a);
        }
        if (!ok)
            return fail(a + ": bad value " + v);
    }
    return o;
}

FakeRemx::FakeRemx(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options))
{
    // The parameter was moved from in the initialiser, so only options_ may be read here. devices_
    // is filled here and nowhere else, which keeps the pointers that device() hands out valid.
    for (const auto& [mac, password] : options_.devices) {
        Device d;
        d.mac = mac;
        d.password = password;
        d.memory = QByteArray(kMemorySize, '\0');
        d.clock = QDateTime::currentDateTime().toString("hh:mm:ss,dd-MM-yyyy");
        for (const QString& set : options_.sets) {
            const QRegularExpressionMatch m = QRegularExpression(R"(^([A-Z]+)\[(\d+)\]=(.*)$)").match(set);
            const core::OperandArea* area = core::operandArea(m.captured(1));
            if (!area)
                continue;
            // The index counts elements, not bytes: element 5 of a two-byte area lies 10 bytes
            // after its base.
            const int at = area->base + m.captured(2).toInt() * area->size;
            const QByteArray bytes = valueBytes(*area, m.captured(3));
            if (at >= 0 && at + bytes.size() <= kMemorySize)
                d.memory.replace(at, bytes.size(), bytes);
        }
        devices_.append(d);
    }
}

FakeRemx::~FakeRemx() = default;

// Call it once, before port() is of use. With port 0 the system picks a free port, which port()
// then reports; on failure error receives the server's message.
bool FakeRemx::start(QString* error)
{
    server_ = new QTcpServer(this);
    connect(server_, &QTcpServer::newConnection, this, &FakeRemx::onNewConnection);
    if (!server_->listen(QHostAddress(options_.address), options_.port)) {
        if (error)
            *error = server_->errorString();
        return false;
    }
    return true;
}

quint16 FakeRemx::port() const { return server_ ? server_->serverPort() : 0; }

FakeRemx::Device* FakeRemx::device(const QString& mac)
{
    for (Device& d : devices_) {
        if (d.mac.compare(mac, Qt::CaseInsensitive) == 0)
            return &d;
    }
    return nullptr;
}

const FakeRemx::Device* FakeRemx::device(const QString& mac) const
{
    return const_cast<FakeRemx*>(this)->device(mac);
}

QByteArray FakeRemx::memory(const QString& mac) const
{
    const Device* d = device(mac);
    return d ? d->memory : QByteArray();
}

// Writes all of the bytes or nothing. Replacing a run by one of equal length keeps the memory at
// kMemorySize, the constant that serve() checks read addresses against.
void FakeRemx::setMemory(const QString& mac, int address, const QByteArray& bytes)
{
    if (Device* d = device(mac); d && address >= 0 && address + bytes.size() <= kMemorySize)
        d->memory.replace(address, bytes.size(), bytes);
}

QString FakeRemx::password(const QString& mac) const
{
    const Device* d = device(mac);
    return d ? d->password : QString();
}

QByteArray FakeRemx::lastImage(const QString& mac) const
{
    const Device* d = device(mac);
    return d ? d->image : QByteArray();
}

QString FakeRemx::clock(const QString& mac) const
{
    const Device* d = device(mac);
    return d ? d->clock : QString();
}

QString FakeRemx::logLine(const Request& request)
{
    return QString("%1 %2 %3 %4")
        .arg(QString::fromLatin1(request.method), QString::fromLatin1(request.target))
        .arg(request.body.size())
        .arg(fakeplc::imageCrc(request.body));
}

void FakeRemx::onNewConnection()
{
    // One signal can stand for several waiting connections, so the queue is drained.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        connections_.insert(socket, Connection{});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // The entry goes first, so onReadyRead() finds nothing for a closed socket. deleteLater()
        // is used because the socket is still inside its own signal.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            connections_.remove(socket);
            socket->deleteLater();
        });
    }
}

// Data arrives in arbitrary pieces, so it is collected per socket and the loop takes out each
// complete request, including several sent back to back. An incomplete head or body stays in the
// buffer until the next signal. Once a Silent fault has struck, data is still collected but no
// longer looked at.
void FakeRemx::onReadyRead(QTcpSocket* socket)
{
    auto it = connections_.find(socket);
    if (it == connections_.end())
        return;
    it->buffer += socket->readAll();
    while (!it->silent) {
        const int end = it->buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = it->buffer.left(end).split('\n');
        Request request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        if (first.size() < 3) {
            socket->disconnectFromHost();
            return;
        }
        request.method = first[0];
        request.target = first[1];
        const bool http10 = first[2] == "HTTP/1.0";
        qsizetype length = 0;
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const int colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        length = request.header("Content-Length").toLongLong();
        if (length < 0 || length > 64 * 1024 * 1024) {
            socket->disconnectFromHost();
            return;
        }
        // The 4 is the length of the blank-line marker: with the head ending at 100 and a body of
        // 20, the buffer must hold 124 bytes.
        if (it->buffer.size() < end + 4 + length)
            return;
        request.body = it->buffer.mid(end + 4, length);
        it->buffer.remove(0, end + 4 + length);
        const QByteArray connection = request.header("Connection").toLower();
        // HTTP/1.1 stays open unless told to close, HTTP/1.0 closes unless told to stay open.
        const bool keepAlive = http10 ? connection == "keep-alive" : connection != "close";
        handle(socket, request, keepAlive);
        // handle() may abort or close the socket, and the disconnected handler then removes its
        // entry, so the old iterator cannot be used again.
        it = connections_.find(socket);
        if (it == connections_.end())
            return;
    }
}

// Returns the first fault due for the path, or nothing for a normal answer, and counts the request
// against a matching fault that is not due yet. With read=2 the counter goes 0, 1, 2: two requests
// pass, and the third and later ones are hit. A Status fault needs no count and strikes at once.
std::optional<Fault> FakeRemx::faultFor(const QString& path)
{
    for (const Fault& fault : options_.faults) {
        if (fault.path != path && fault.path != "*")
            continue;
        // The key joins both paths, so a "*" fault counts each real path separately: "*=1" lets
        // one read and one write through.
        const int served = served_.value(fault.path + '\n' + path);
        if (fault.kind == FaultKind::Status || served >= fault.after)
            return fault;
        served_[fault.path + '\n' + path] = served + 1;
    }
    return std::nullopt;
}

void FakeRemx::handle(QTcpSocket* socket, const Request& request, bool keepAlive)
{
    // Recorded and announced before anything is judged, so requests that are refused or hit by a
    // fault show up as well.
    requests_.append(request);
    emit requestArrived(logLine(request));

    // /device/<MAC>/<password>/<path...>, each segment percent-decoded.
    QByteArray path = request.target;
    const int query = path.indexOf('?');
    if (query >= 0)
        path.truncate(query);
    QStringList segments;
    // Split before decoding, so an encoded slash (%2F) stays inside its segment. The leading slash
    // makes segment 0 empty: /device/M/pw/read/raw/0-3 has seven segments, and rest becomes read,
    // raw, 0-3.
    for (const QByteArray& raw : path.split('/'))
        segments.append(QUrl::fromPercentEncoding(raw));
    if (segments.value(0) != "" || segments.value(1) != "device" || segments.size() < 5) {
        answer(socket, 404, json("\"Status\":\"Error\",\"ErrorNo\":1"), keepAlive);
        return;
    }
    const QString mac = segments[2];
    const QString password = segments[3];
    const QStringList rest = segments.mid(4);
    const QString name = rest.value(0);

    // Faults come before the MAC and password checks, so they strike, and count, even for a device
    // that is not configured.
    if (const std::optional<Fault> fault = faultFor(name)) {
        switch (fault->kind) {
        case FaultKind::Error:
            answer(socket, 200, json("\"Status\":\"Error\",\"ErrorNo\":8"), keepAlive);
            return;
        case FaultKind::Empty:
            answer(socket, 200, QByteArray(), keepAlive);
            return;
        case FaultKind::Drop:
            socket->abort();
            return;
        case FaultKind::Silent:
            connections_[socket].silent = true;
            return;
        case FaultKind::Status:
            answer(socket, fault->status, json("\"Status\":\"Error\",\"ErrorNo\":8"), keepAlive);
            return;
        }
    }

    Device* d = device(mac);
    QByteArray body;
    if (!d)
        body = json("\"Status\":\"Error\",\"ErrorNo\":5");
    else if (d->password != password)
        body = json("\"Status\":\"Error\",\"ErrorNo\":6");
    else
        body = serve(*d, rest, request);
    answer(socket, 200, body, keepAlive);
}

// Works on the segments after the password and returns the JSON body. info, write and flashwrite
// also require their HTTP method; an unknown path or a wrong method falls through to ErrorNo 8 at
// the end.
QByteArray FakeRemx::serve(Device& d, const QStringList& rest, const Request& request)
{
    const QString name = rest.value(0);
    const QByteArray ok = "\"Status\":\"OK\"";
    // Byte address 11914 (0x2E80 is 11904), where /run leaves 1 and /stop 0.
    const int sb10 = 0x2E80 + 10;
    if (name == "info" && request.method == "GET") {
        // With the default options this is 3 * 65536 + 550 = 197158.
        const qint64 revision = qint64(options_.firmware) * 65536 + options_.revision;
        return json(ok + ",\"Login\":\"admin\",\"Model\":\"VORN\",\"IP\":\"" + options_.ip.toUtf8()
                    + "\",\"Revision\":" + QByteArray::number(revision));
    }
    if (name == "run" || name == "stop") {
        d.memory[sb10] = name == "run" ? 1 : 0;
        return json(ok);
    }
    if (name == "memrst") {
        // Clears the bytes, SB[10] among them, but keeps the length, and leaves clock, password
        // and image alone.
        d.memory.fill('\0');
        return json(ok);
    }
    if (name == "fwupdate")
        return json(ok);
    if (name == "time") {
        const QRegularExpressionMatch m =
            QRegularExpression(R"(^(\d\d):(\d\d):(\d\d),(\d\d)-(\d\d)-(\d{4})$)").match(d.clock);
        if (!m.hasMatch())
            return json("\"Status\":\"Error\",\"ErrorNo\":8");
        const QDate date(m.captured(6).toInt(), m.captured(5).toInt(), m.captured(4).toInt());
        auto n = [&m](int i) { return QByteArray::number(m.captured(i).toInt()); };
        // Qt counts Monday as 1 up to Sunday as 7, so % 7 turns Sunday into 0; a date that does
        // not exist also gives 0.
        return json(ok + ",\"Hour\":" + n(1) + ",\"Min\":" + n(2) + ",\"Sec\":" + n(3) + ",\"Day\":" + n(4)
                    + ",\"Mon\":" + n(5) + ",\"Year\":" + n(6)
                    + ",\"WDay\":" + QByteArray::number(date.isValid() ? date.dayOfWeek() % 7 : 0));
    }
    if (name == "settime") {
        d.clock = rest.value(1);
        return json(ok);
    }
    if (name == "passwd") {
        // A raw '/' in the new password was split away with the path, so the pieces are joined
        // again. From the next request on the device accepts only the new password.
        const QString next = rest.mid(1).join('/');
        if (next.isEmpty())
            return json("\"Status\":\"Error\",\"ErrorNo\":8");
        d.password = next;
        return json(ok);
    }
    if (name == "read" && rest.value(1) == "raw") {
        QByteArray numbers;
        const QString list = rest.value(2);
        // "3-5,9" returns the bytes at 3, 4, 5 and 9. A negative address such as "-5" splits into
        // an empty first part, which fails to convert; one bad item refuses the whole list.
        for (const QString& item : list.split(',', Qt::SkipEmptyParts)) {
            const QStringList range = item.split('-');
            bool ok1 = false, ok2 = true;
            const int from = range.value(0).toInt(&ok1);
            const int to = range.size() > 1 ? range.value(1).toInt(&ok2) : from;
            if (!ok1 || !ok2 || from < 0 || to >= kMemorySize || to < from || range.size() > 2)
                return json("\"Status\":\"Error\",\"ErrorNo\":8");
            for (int a = from; a <= to; ++a) {
                if (!numbers.isEmpty())
                    numbers += ',';
                // quint8 makes the byte unsigned, so FF is sent as 255 and not as -1.
                numbers += QByteArray::number(quint8(d.memory[a]));
            }
        }
        return json(ok + ",\"Data\":[" + numbers + "]");
    }
    if (name == "write" && request.method == "POST") {
        QHash<QString, QString> form;
        // Split at '&' and '=' before decoding, so encoded ones stay part of a name or value. Of a
        // repeated name the last one counts.
        for (const QByteArray& part : request.body.split('&')) {
            const int eq = part.indexOf('=');
            if (eq > 0)
                form.insert(formDecode(part.left(eq)), formDecode(part.mid(eq + 1)));
        }
        const core::OperandArea* area = areaByWebName(form.value("VarType"));
        bool okOffset = false;
        const int e = form.value("Offsets").toInt(&okOffset);
        if (!area || !okOffset || e < 0 || e > area->highest || !form.contains("Data"))
            return json("\"Status\":\"Error\",\"ErrorNo\":8");
        const QByteArray bytes = valueBytes(*area, form.value("Data"));
        d.memory.replace(area->base + e * area->size, bytes.size(), bytes);
        return json(ok);
    }
    if (name == "flashwrite" && request.method == "PUT") {
        d.image = request.body;
        return json(ok);
    }
    return json("\"Status\":\"Error\",\"ErrorNo\":8");
}

void FakeRemx::answer(QTcpSocket* socket, int status, const QByteArray& body, bool keepAlive)
{
    QByteArray reason = status == 200 ? "OK" : "Error";
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " " + reason + "\r\n"
                      "Content-Type: application/json\r\n"
                      "Content-Length: " + QByteArray::number(body.size()) + "\r\n"
                      "Connection: " + (keepAlive ? "keep-alive" : "close") + "\r\n\r\n";
    // With a delay the socket may be deleted before send runs; the guarded pointer is null then
    // and the answer is dropped.
    QPointer<QTcpSocket> guard(socket);
    auto send = [guard, head, body, keepAlive] {
        if (!guard)
            return;
        guard->write(head + body);
        // disconnectFromHost() first lets the written data go out, so the answer is not cut off.
        if (!keepAlive)
            guard->disconnectFromHost();
    };
    if (options_.delayMs > 0)
        QTimer::singleShot(options_.delayMs, this, send);
    else
        send();
}

} // namespace fakeremx
