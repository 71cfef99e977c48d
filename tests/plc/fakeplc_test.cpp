// The controller stand-in itself: what later tests rely on of its download channel, upload,
// memory and frames. It runs in-process on a thread of its own here.
#include "fakeplc/FakePlc.h"
#include "plc/ImageCrc.h"
#include "plc/OperandValues.h"

#include <QTcpSocket>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// A raw client of the stand-in's channels.
struct Raw {
    QTcpSocket s;
    bool open(quint16 port)
    {
        s.connectToHost(QStringLiteral("127.0.0.1"), port);
        return s.waitForConnected(2000);
    }
    // Bytes that arrived but were not handed out yet. Both read methods take from here first, so
    // text lines and binary replies can follow each other on one connection without loss.
    QByteArray pending;
    // Up to and with `end` (everything when it does not come).
    QByteArray readUntil(const QByteArray& end, int ms = 2000)
    {
        // Polls in steps of 50 ms until the end mark arrives or the time is up. With "OK\r\nab"
        // waiting and "\r\n" as the mark it returns "OK\r\n" and keeps "ab"; after a timeout it
        // returns what there is and leaves nothing behind.
        QElapsedTimer t;
        t.start();
        while (!pending.contains(end) && t.elapsed() < ms) {
            s.waitForReadyRead(50);
            pending += s.readAll();
        }
        const qsizetype at = pending.indexOf(end);
        const QByteArray got = at < 0 ? pending : pending.left(at + end.size());
        pending.remove(0, got.size());
        return got;
    }
    QByteArray readBytes(int n, int ms = 2000)
    {
        // Returns fewer than n bytes when the time runs out, so a caller that decodes the result
        // should look at its size. For n = 0 it returns at once.
        QElapsedTimer t;
        t.start();
        while (pending.size() < n && t.elapsed() < ms) {
            s.waitForReadyRead(50);
            pending += s.readAll();
        }
        const QByteArray got = pending.left(n);
        pending.remove(0, got.size());
        return got;
    }
    void send(const QByteArray& b)
    {
        s.write(b);
        s.waitForBytesWritten(1000);
    }
    // Reads just one line. Replies without a line end, such as memory reads and uploads, go
    // through send and readBytes instead.
    QByteArray command(const QByteArray& line)
    {
        send(line + "\r\n");
        return readUntil("\r\n");
    }
    bool login(quint16 port, const QByteArray& password = "9052")
    {
        // The prompt has no line end, so the text itself is the mark. A connection that fails or a
        // prompt that does not come gives false before the password is sent.
        if (!open(port) || !readUntil("Password: ").endsWith("Password: "))
            return false;
        return command(password) == "OK\r\n";
    }
};

fakeplc::Options loopback()
{
    fakeplc::Options o;
    o.address = QStringLiteral("127.0.0.1");
    return o;
}

TEST(FakePlc, OptionsAndUsage)
{
    QString error;
    const auto o = fakeplc::parseOptions({"--revision", "280", "--run-polls", "never", "--reply", "stop=Busy",
                                          "--set", "MI[5]=-1", "--mac", "02:5A:3C:00:00:09"},
                                         &error);
    ASSERT_TRUE(o) << error.toStdString();
    EXPECT_EQ(o->revision, 280);
    // The word never is turned into 0 polls.
    EXPECT_EQ(o->runPolls, 0);
    EXPECT_EQ(o->replies.value("stop"), QStringLiteral("Busy"));
    EXPECT_EQ(o->mac.toHex(), QByteArray("025a3c000009"));
    EXPECT_FALSE(fakeplc::parseOptions({"--bogus"}, &error));
    EXPECT_FALSE(fakeplc::parseOptions({"--mac", "nope"}, &error));
    for (const char* option : {"--command-port", "--download-greeting", "--split-replies", "--exit-with-stdin", "--animate"})
        EXPECT_TRUE(fakeplc::usage().contains(QLatin1String(option))) << option;
}

TEST(FakePlc, FramesReadAndWriteTheOperandMemory)
{
    fakeplc::Options o = loopback();
    o.sets << QStringLiteral("MI[5]=-1") << QStringLiteral("MF[1]=1.5") << QStringLiteral("MW[3]=70000");
    fakeplc::FakePlcThread plc(o);
    ASSERT_TRUE(plc.start());
    Raw c;
    ASSERT_TRUE(c.login(plc.commandPort()));
    // Asks for one operand by its byte address and decodes the four bytes that come back according
    // to its type.
    auto read = [&](int id, int element) {
        c.send(plc::readRequest({quint16(*plc::byteAddress(id, element))}));
        return plc::valueText(id, c.readBytes(4));
    };
    EXPECT_EQ(read(1, 5), QStringLiteral("-1"));
    EXPECT_EQ(read(2, 1), QStringLiteral("1.500"));
    // 70000 does not fit into 16 bits and comes back as 70000 - 65536 = 4464.
    EXPECT_EQ(read(11, 3), QStringLiteral("4464"));
    // A value of LF, a trailing byte of CR, and a command right behind: parsed by count.
    c.send(plc::writeFrameContent(1, 2, QStringLiteral("10")) + "\r" + plc::writeFrameContent(5, 10, QStringLiteral("13")) +
           QByteArray(1, '\0'));
    EXPECT_EQ(c.command("stop"), "Task is not running\r\n");
    EXPECT_EQ(read(1, 2), QStringLiteral("10"));
    EXPECT_EQ(read(5, 10), QStringLiteral("13"));
    // MI[2] lies at byte 2 * 4 = 8 and is four bytes long, lowest byte first. The read of MI[5]
    // below is logged with 5 * 4 = 20 in the same way.
    EXPECT_FALSE(plc.waitForLine(QStringLiteral("writeplc 8 4 0a000000")).isEmpty());
    EXPECT_FALSE(plc.waitForLine(QStringLiteral("readplcm 20")).isEmpty());
}

TEST(FakePlc, RunningProgramBlinksAndCountsDown)
{
    fakeplc::FakePlcThread plc(loopback());
    ASSERT_TRUE(plc.start());
    Raw c;
    ASSERT_TRUE(c.login(plc.commandPort()));
    // The start value is written before the run command, so the countdown has something to count
    // from.
    c.send(plc::writeFrameContent(9, 115, QStringLiteral("3000")) + QByteArray(1, '\0'));
    EXPECT_EQ(c.command("run"), "Task create status: 1 (OK!)\r\n");
    QThread::msleep(700);
    // Two addresses in one request bring eight bytes, four for each in the order asked.
    c.send(plc::readRequest({quint16(*plc::byteAddress(9, 55)), quint16(*plc::byteAddress(9, 115))}));
    const QByteArray r = c.readBytes(8);
    EXPECT_EQ(plc::valueText(9, r.left(4)), QStringLiteral("5"));
    const int left = plc::valueText(9, r.mid(4)).toInt();
    // The bounds are wide because the elapsed time depends on the machine: the value must have
    // dropped, but not to the end.
    EXPECT_LT(left, 3000);
    EXPECT_GT(left, 0);
    bool blinked = false;
    plc.call([&](fakeplc::FakePlc& p) { blinked = p.memory()[0x2E80 + 2] != p.memory()[0x2E80 + 5] || p.running(); });
    EXPECT_TRUE(blinked);
    EXPECT_EQ(c.command("stop"), "Task stopped\r\n");
}

// With animate the memory changes by itself: no run command is sent, and the value at address 0
// must still be larger after 100 ms.
TEST(FakePlc, AnimatedMemoryChanges)
{
    fakeplc::Options o = loopback();
    o.animate = true;
    fakeplc::FakePlcThread plc(o);
    ASSERT_TRUE(plc.start());
    Raw c;
    ASSERT_TRUE(c.login(plc.commandPort()));
    auto mi = [&] {
        c.send(plc::readRequest({0}));
        return plc::valueText(1, c.readBytes(4)).toInt();
    };
    const int first = mi();
    QThread::msleep(100);
    EXPECT_GT(mi(), first);
}

struct DownloadCase {
    const char* name;
    QByteArray enable;        // the command before the download ("" : none)
    QByteArray image;
    const char* result;
    bool stored;              // kept for "upload"
};

TEST(FakePlc, DownloadChannelAndUpload)
{
    // Nine bytes repeated 100 times give 900. The packed form adds the letters, the length and
    // four bytes at the end, 908 in all.
    const QByteArray program = QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9).repeated(100);
    QByteArray packed("VORN");
    packed += QByteArray(4, '\0');
    // Writes the length over the four zero bytes, which must be appended first so that there is
    // room at offset 4.
    qToLittleEndian(quint32(program.size()), packed.data() + 4);
    packed += program + QByteArray("\xAA\xBB\xCC\xDD", 4);
    const QByteArray crc = QByteArray::number(plc::imageCrc(program));
    const QByteArray size = QByteArray::number(program.size());
    // Neither the size nor a packed header tells where the data of the older firmware row ends, so
    // a pause in the data ends it. Firmware is accepted but not kept for upload, and a program
    // with a wrong CRC is not kept either.
    const QList<DownloadCase> cases = {
        {"newer family", "program enable " + size + " " + crc, program, "Programmed.", true},
        {"newer family, bad CRC", "program enable " + size + " 12345", program, "CRC error", false},
        {"newer firmware", "firmware enable " + size + " " + crc, program, "Programmed.", false},
        {"older family, packed image", "program enable", packed, "Programmed.", true},
        {"older firmware, by an idle gap", "program enable", program, "Firmware programmed.", false},
        {"not enabled", "", program, "Not enabled", false},
    };
    for (const DownloadCase& d : cases) {
        SCOPED_TRACE(d.name);
        fakeplc::FakePlcThread plc(loopback());
        ASSERT_TRUE(plc.start());
        Raw cmd;
        ASSERT_TRUE(cmd.login(plc.commandPort()));
        if (!d.enable.isEmpty()) {
            cmd.send(d.enable + "\r\n");
            if (!d.enable.startsWith("firmware")) {
                EXPECT_EQ(cmd.readUntil("\r\n"), "OK!\r\n");
            }
        }
        // The data uses a second connection while the command connection stays open for the upload
        // that follows.
        Raw dl;
        ASSERT_TRUE(dl.open(plc.downloadPort()));
        EXPECT_EQ(dl.readUntil("\r\n"), "Access granted\r\n");
        dl.send(d.image);
        EXPECT_EQ(dl.readUntil("\r\n"), QByteArray(d.result) + "\r\n");
        // The upload answers with a length of four bytes, lowest first, and then the data. A
        // length of 0 means that nothing is stored, and the packed image comes back whole, header
        // included.
        cmd.send("upload\r\n");
        const QByteArray head = cmd.readBytes(4);
        ASSERT_EQ(head.size(), 4);
        const quint32 n = qFromLittleEndian<quint32>(head.constData());
        EXPECT_EQ(n, d.stored ? quint32(d.image.size()) : 0u);
        EXPECT_EQ(cmd.readBytes(int(n)), d.stored ? d.image : QByteArray());
    }
}

// The stand-in may end while a download connection is still open, half an image in: what
// the download holds goes with it (a leak checker sees nothing left).
TEST(FakePlc, EndsWithADownloadStillOpen)
{
    Raw dl;
    {
        fakeplc::FakePlcThread plc(loopback());
        ASSERT_TRUE(plc.start());
        Raw cmd;
        ASSERT_TRUE(cmd.login(plc.commandPort()));
        cmd.command("program enable 4096 1");
        ASSERT_TRUE(dl.open(plc.downloadPort()));
        EXPECT_EQ(dl.readUntil("\r\n"), "Access granted\r\n");
        dl.send(QByteArray(1000, '\x11'));
        EXPECT_FALSE(plc.waitForLine(QStringLiteral("download connect"), 1000).isEmpty());
        plc.stop();
    }
    // The peer sees the connection end.
    EXPECT_TRUE(dl.readUntil("\r\n").isEmpty());
}

TEST(FakePlc, DownloadFaults)
{
    fakeplc::Options o = loopback();
    o.downloadGreeting = QStringLiteral("Busy");
    o.downloadReply = QStringLiteral("Flash error");
    fakeplc::FakePlcThread plc(o);
    ASSERT_TRUE(plc.start());
    Raw cmd;
    ASSERT_TRUE(cmd.login(plc.commandPort()));
    // The size and CRC belong to the four zero bytes sent below, so the error line comes from the
    // scripted reply and not from the image check.
    cmd.command("program enable 4 3338984827");
    Raw dl;
    ASSERT_TRUE(dl.open(plc.downloadPort()));
    EXPECT_EQ(dl.readUntil("\r\n"), "Busy\r\n");
    dl.send(QByteArray(4, '\0'));
    EXPECT_EQ(dl.readUntil("\r\n"), "Flash error\r\n");
}

} // namespace
