/*
 * Wraps one TCP socket in blocking calls with time limits: open() builds a fresh socket, the read
 * and send calls wait on it, and drop() destroys it. A read that times out takes nothing from the
 * socket's buffer, so bytes of a late reply stay there until a later read, drain() or
 * takeAvailable() picks them up.
 */
#include "plc/CommandChannel.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>

namespace plc {

CommandChannel::CommandChannel() = default;
CommandChannel::~CommandChannel() = default;

bool CommandChannel::open(const QString& host, quint16 port, const QString& localAddress, int timeoutMs)
{
    drop();
    socket_ = std::make_unique<QTcpSocket>();
    if (localAddress != QLatin1String("000.000.000.000") && !localAddress.isEmpty()) {
        const QHostAddress local(localAddress);
        if (local.isNull() || !socket_->bind(local, 0))
            return false;
    }
    socket_->connectToHost(host, port);
    return socket_->waitForConnected(timeoutMs);
}

bool CommandChannel::isConnected() const
{
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

void CommandChannel::drop()
{
    if (!socket_)
        return;
    socket_->abort();
    socket_.reset();
}

std::optional<QString> CommandChannel::readLine(int timeoutMs)
{
    if (!socket_)
        return std::nullopt;
    const QDeadlineTimer deadline(timeoutMs);
    while (!socket_->canReadLine()) {
        // The buffer is tested first, so a full line that came before the peer closed is still
        // returned.
        if (socket_->state() != QAbstractSocket::ConnectedState || deadline.hasExpired())
            return std::nullopt;
        // At least 1 ms: the remaining time can be 0 here, and a negative value would make Qt wait
        // without a limit.
        socket_->waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
    QByteArray line = socket_->readLine();
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromLatin1(line);
}

std::optional<QByteArray> CommandChannel::readBytes(qint64 n, int timeoutMs)
{
    if (!socket_)
        return std::nullopt;
    const QDeadlineTimer deadline(timeoutMs);
    while (socket_->bytesAvailable() < n) {
        if (socket_->state() != QAbstractSocket::ConnectedState || deadline.hasExpired())
            return std::nullopt;
        socket_->waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
    return socket_->read(n);
}

bool CommandChannel::sendLine(const QString& line) { return send(line.toLatin1() + "\r\n"); }

bool CommandChannel::send(const QByteArray& bytes, int stallMs)
{
    if (!isConnected())
        return false;
    if (socket_->write(bytes) != bytes.size())
        return false;
    // The limit holds for each wait, not for the whole transfer, so a long image may take far more
    // than `stallMs` while bytes keep leaving.
    while (socket_->bytesToWrite() > 0)
        if (!socket_->waitForBytesWritten(stallMs))
            return false;
    return true;
}

void CommandChannel::drain()
{
    if (!socket_)
        return;
    socket_->readAll();
    // A zero wait moves bytes the system already holds into the socket's buffer.
    while (socket_->state() == QAbstractSocket::ConnectedState && socket_->waitForReadyRead(0))
        socket_->readAll();
}

QByteArray CommandChannel::takeAvailable()
{
    if (!socket_)
        return {};
    if (socket_->state() == QAbstractSocket::ConnectedState)
        socket_->waitForReadyRead(0);
    return socket_->readAll();
}

} // namespace plc
