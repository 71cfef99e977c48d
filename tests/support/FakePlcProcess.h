#pragma once
// The controller stand-in (tools/fakeplc) as a process of a test, on loopback with ephemeral
// ports. It ends with the test: its standard input closes and it is killed if need be.

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

namespace testsupport {

class FakePlcProcess {
public:
    FakePlcProcess() = default;
    FakePlcProcess(const FakePlcProcess&) = delete;
    FakePlcProcess& operator=(const FakePlcProcess&) = delete;
    ~FakePlcProcess() { stop(); }

    // Starts it with `arguments` (the address defaults to 127.0.0.1); false when it did not
    // report ready within 5 s.
    bool start(QStringList arguments)
    {
        if (!arguments.contains(QStringLiteral("--address")))
            arguments << QStringLiteral("--address") << QStringLiteral("127.0.0.1");
        arguments << QStringLiteral("--exit-with-stdin");
        process_.setProgram(QStringLiteral(TALO_FAKEPLC));
        process_.setArguments(arguments);
        process_.start();
        if (!process_.waitForStarted(5000))
            return false;
        const QString ready = waitForLine(QStringLiteral("fakeplc ready"), 5000);
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("command=(\\d+) download=(\\d+) discovery=(\\d+)")).match(ready);
        if (!m.hasMatch()) {
            ADD_FAILURE() << "fakeplc did not start: " << process_.readAllStandardError().toStdString();
            return false;
        }
        commandPort = m.captured(1).toUShort();
        downloadPort = m.captured(2).toUShort();
        discoveryPort = m.captured(3).toUShort();
        return true;
    }

    void stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.closeWriteChannel();
        if (!process_.waitForFinished(2000)) {
            process_.kill();
            process_.waitForFinished(2000);
        }
    }

    // Every line it printed so far.
    QStringList lines()
    {
        process_.waitForReadyRead(0);
        buffer_ += QString::fromLatin1(process_.readAllStandardOutput());
        return buffer_.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The first line containing `part`, waiting up to `ms`; empty when none came.
    QString waitForLine(const QString& part, int ms = 3000)
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            for (const QString& l : lines())
                if (l.contains(part))
                    return l;
            if (t.elapsed() > ms)
                return {};
            process_.waitForReadyRead(50);
        }
    }
    bool saw(const QString& part) { return !waitForLine(part, 0).isEmpty(); }

    quint16 commandPort = 0;
    quint16 downloadPort = 0;
    quint16 discoveryPort = 0;

private:
    QProcess process_;
    QString buffer_;
};

} // namespace testsupport
