#include "plc/CommandChannel.h"

#include "core/CodePage1254.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>

namespace plc {

CommandChannel::CommandChannel() = default;
CommandChannel::~CommandChannel() = default;

bool CommandChannel::open(const QString& host, quint16 port, const QString& localAddress, int timeoutMs)
{
    drop();
    interrupted_ = false;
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
    interrupted_ = false;
    while (!socket_ || !socket_->canReadLine()) {
        if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState || deadline.hasExpired())
            return std::nullopt;
        if (!wait(deadline, false))
            return std::nullopt;
    }
    QByteArray line = socket_->readLine();
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return core::fromCp1254(line);
}

std::optional<QByteArray> CommandChannel::readBytes(qint64 n, int timeoutMs)
{
    if (!socket_)
        return std::nullopt;
    const QDeadlineTimer deadline(timeoutMs);
    interrupted_ = false;
    while (!socket_ || socket_->bytesAvailable() < n) {
        if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState || deadline.hasExpired())
            return std::nullopt;
        if (!wait(deadline, false))
            return std::nullopt;
    }
    return socket_->read(n);
}

bool CommandChannel::sendLine(const QString& line) { return send(core::toCp1254(line) + "\r\n"); }

bool CommandChannel::send(const QByteArray& bytes, int stallMs)
{
    interrupted_ = false;
    if (!isConnected())
        return false;
    if (socket_->write(bytes) != bytes.size())
        return false;
    QDeadlineTimer stall(stallMs);
    qint64 left = socket_->bytesToWrite();
    while (socket_ && socket_->bytesToWrite() > 0) {
        if (socket_->state() != QAbstractSocket::ConnectedState || stall.hasExpired())
            return false;
        if (!wait(stall, true))
            return false;
        if (socket_ && socket_->bytesToWrite() < left) {
            left = socket_->bytesToWrite();
            stall.setRemainingTime(stallMs);   // the peer takes bytes: the stall starts again
        }
    }
    return bool(socket_);
}

bool CommandChannel::wait(const QDeadlineTimer& deadline, bool output)
{
    constexpr qint64 kSliceMs = 50;
    const qint64 remaining = std::max<qint64>(1, deadline.remainingTime());
    const int ms = int(interrupt_ ? std::min(remaining, kSliceMs) : remaining);
    if (output)
        socket_->waitForBytesWritten(ms);
    else
        socket_->waitForReadyRead(ms);
    if (interrupt_ && interrupt_()) {
        interrupted_ = true;
        return false;
    }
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
