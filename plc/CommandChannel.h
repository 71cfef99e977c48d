#pragma once
// The command channel to one controller: a TCP connection used synchronously on the GUI
// thread. Commands are text in the Turkish code page 1254 (as the controller's serial texts),
// ended by CR LF; replies are lines ended by LF with a CR
// before it dropped. The socket is bound to the PC's address on the controller's network
// before it connects ("000.000.000.000": no bind). Dropping the connection discards the
// socket, so the next login starts on a fresh one.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <functional>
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

    // While set, every wait of the channel runs in short slices and asks `stop` after each
    // one (which may let the user act); when it answers true the wait ends at once as a
    // failure and interrupted() tells so. Each wait still ends at its own time-out.
    void setInterrupt(std::function<bool()> stop) { interrupt_ = std::move(stop); }
    bool interrupted() const { return interrupted_; }

private:
    // Waits for input (or for output to leave) up to the deadline, in slices while an
    // interrupt is set; false when the interrupt said stop.
    bool wait(const QDeadlineTimer& deadline, bool output);

    std::unique_ptr<QTcpSocket> socket_;
    std::function<bool()> interrupt_;
    bool interrupted_ = false;
};

} // namespace plc
