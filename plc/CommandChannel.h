#pragma once
// The command channel to one controller: a TCP connection used synchronously on the GUI
// thread. Commands are Latin-1 text ended by CR LF; replies are lines ended by LF with a CR
// before it dropped. The socket is bound to the PC's address on the controller's network
// before it connects ("000.000.000.000": no bind). Dropping the connection discards the
// socket, so the next login starts on a fresh one.

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QTcpSocket;

namespace plc {

class CommandChannel {
public:
    CommandChannel();
    ~CommandChannel();

    // Drops any earlier connection, binds to `localAddress` and connects within `timeoutMs`.
    bool open(const QString& host, quint16 port, const QString& localAddress, int timeoutMs);
    bool hasSocket() const { return bool(socket_); }
    bool isConnected() const;
    void drop();

    // One line within `timeoutMs`; nullopt on a time-out or a closed socket.
    std::optional<QString> readLine(int timeoutMs);
    // Exactly `n` bytes within `timeoutMs` in all; nullopt otherwise.
    std::optional<QByteArray> readBytes(qint64 n, int timeoutMs);
    bool sendLine(const QString& line);
    // Waits up to `stallMs` each time the peer takes nothing.
    bool send(const QByteArray& bytes, int stallMs = 1000);
    // Empties the input buffer, with what has reached the machine but not yet the socket.
    void drain();
    // Everything received so far, without waiting.
    QByteArray takeAvailable();

    QTcpSocket* socket() { return socket_.get(); }

private:
    std::unique_ptr<QTcpSocket> socket_;
};

} // namespace plc
