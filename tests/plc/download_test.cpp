// The firmware gates as a table, and the download window's branches against the stand-in
// in-process: the program sequences, their failures with the disable each must send, the
// firmware flows and the web branches.
#include "PlcFixture.h"
#include "fakeplc/FakePlc.h"
#include "plc/Download.h"
#include "plc/ImageCrc.h"
#include "plc/TfrmDownloadProses.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>

namespace {

using plc::Family;
using plc::FirmwareFile;

// Compares the result of downloadGates with a table. The function gets the revision, the limits
// and the firmware number and needs no connection, so the boundaries can be checked one revision
// apart.
TEST(DownloadGates, TableByRevision)
{
    // F 298, C 600, N 3; n is the newer family's firmware number.
    const plc::FirmwareLimits limits{298, 3, 600};
    struct Row {
        int r, n;
        bool refused;
        FirmwareFile direct, web;
        Family program, update;
        bool ask697;
    };
    // The rows sit on both sides of the limits: 270/271, 300/301, 500/501, 600/601. Revision 500
    // appears twice because the firmware number decides there: 2 is below N = 3 and brings the
    // direct offer of Lng4, 3 brings none. The web offer starts one revision later, at 501.
    const Row rows[] = {
        {0, 0, false, FirmwareFile::None, FirmwareFile::None, Family::None, Family::None, true},
        {270, 0, false, FirmwareFile::None, FirmwareFile::None, Family::None, Family::None, true},
        {271, 0, false, FirmwareFile::Lng3, FirmwareFile::Lng3, Family::Older, Family::Older, false},
        {298, 0, false, FirmwareFile::None, FirmwareFile::None, Family::Older, Family::Older, false},   // F == r
        {299, 0, false, FirmwareFile::None, FirmwareFile::None, Family::Older, Family::Older, false},
        {300, 0, false, FirmwareFile::None, FirmwareFile::None, Family::Older, Family::Older, false},
        {301, 0, false, FirmwareFile::None, FirmwareFile::None, Family::None, Family::None, false},
        {499, 0, false, FirmwareFile::None, FirmwareFile::None, Family::None, Family::None, false},
        {500, 2, false, FirmwareFile::Lng4, FirmwareFile::None, Family::Newer, Family::Newer, false},
        {500, 3, false, FirmwareFile::None, FirmwareFile::None, Family::Newer, Family::Newer, false},
        {501, 2, false, FirmwareFile::Lng4, FirmwareFile::Lng4, Family::Newer, Family::Newer, false},
        {600, 2, false, FirmwareFile::Lng4, FirmwareFile::Lng4, Family::Newer, Family::Newer, false},
        {601, 2, true, FirmwareFile::Lng4, FirmwareFile::Lng4, Family::Newer, Family::None, false},
        {666, 2, false, FirmwareFile::Lng4, FirmwareFile::Lng4, Family::Newer, Family::None, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.r);
        const plc::DownloadGates g = plc::downloadGates(row.r, limits, row.n);
        EXPECT_EQ(g.refused, row.refused);
        EXPECT_EQ(g.directOffer, row.direct);
        EXPECT_EQ(g.webOffer, row.web);
        EXPECT_EQ(g.program, row.program);
        EXPECT_EQ(g.update, row.update);
        EXPECT_EQ(g.askOldRevision, row.ask697);
    }
    // The older gate and offer around F: below F offered, above it refused (up to 298).
    const plc::FirmwareLimits older{280, 3, 600};
    EXPECT_TRUE(plc::downloadGates(290, older, 0).refused);
    EXPECT_FALSE(plc::downloadGates(299, older, 0).refused);
    // 299 is below F = 300, so the direct download offers Lng3, while the web offer for the same
    // values stays None.
    EXPECT_EQ(plc::downloadGates(299, {300, 3, 600}, 0).directOffer, FirmwareFile::Lng3);
    EXPECT_EQ(plc::downloadGates(299, {300, 3, 600}, 0).webOffer, FirmwareFile::None);
    // The 270 row of the table is not refused, because its F of 298 is above the revision.
    EXPECT_TRUE(plc::downloadGates(250, {200, 3, 600}, 0).refused);   // 270 or less: refused when F < r
}

// Keeps what the Downloader shows, in order, so a test can ask for the last caption or for one
// that was shown on the way.
class RecordingWindow : public plc::DownloadView {
public:
    void setCaption(const QString& t) override { captions << t; }
    void setButtonCaption(const QString& t) override { buttons << t; }
    void setProgress(bool on) override { progress = on; }
    void closeWindow() override { ++closes; }
    QStringList captions, buttons;
    bool progress = false;
    int closes = 0;
};

// Notes the remote commands instead of sending them. The list keeps growing over a test, so later
// checks compare its size.
class RecordingRemote : public plc::RemotePlc {
public:
    void PLCRun() override { calls << "run"; }
    void PLCStop() override { calls << "stop"; }
    void PLCMemReset() override { calls << "memreset"; }
    QStringList calls;
};

// A program image as the older family's packing leaves it: "VORN", the length, the program.
QByteArray olderImage(int n)
{
    QByteArray body(n, '\0');
    for (int i = 0; i < n; ++i)
        body[i] = char(QRandomGenerator::global()->bounded(256));
    QByteArray out("VORN");
    QByteArray len(4, '\0');
    // The length counts the program alone, without the four letters, itself or the CRC.
    qToLittleEndian(quint32(n), len.data());
    out += len + body;
    QByteArray crc(4, '\0');
    // The CRC covers the letters, the length and the program. The whole image is therefore n + 12
    // bytes: a program of 2000 gives 2012.
    qToLittleEndian(plc::imageCrc(out), crc.data());
    return out + crc;
}

class DownloadTest : public testsupport::ProjectTest {
protected:
    void SetUp() override
    {
        // Must come before the channel timing is read from the settings further down.
        testsupport::loopbackPlcSettings(settings);
        ProjectTest::SetUp();
        // A prompt that does not fit the script becomes a test failure.
        prompts.setFailureHandler([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
        actions = std::make_unique<plc::PlcActions>(state, dm->language, prompts, view, plc::ChannelTiming::from(settings));
        actions->setRemote(&remote);
    }
    // A scripted prompt that was not shown fails the test as well.
    void TearDown() override { EXPECT_EQ(prompts.remaining(), 0); }

    void start(fakeplc::Options o = {})
    {
        o.address = QStringLiteral("127.0.0.1");
        fake = std::make_unique<fakeplc::FakePlcThread>(o);
        ASSERT_TRUE(fake->start());
        state.connectionTarget = QStringLiteral("127.0.0.1");
        actions->PLCPort = QString::number(fake->commandPort());
        actions->YerelIP = QStringLiteral("127.0.0.1");
        actions->password = QStringLiteral("9052");
        // Short waits for the reboot and picker steps; the reply timeout of 1500 ms limits how
        // long a silent port holds up a test.
        plc::DownloadTiming t;
        t.port = fake->downloadPort();
        t.replyTimeoutMs = 1500;
        t.oldRebootWaitMs = 50;
        t.newRebootWaitMs = 20;
        t.pickerWaitMs = 10;
        dl = std::make_unique<plc::Downloader>(*actions, dm->language, prompts, view, dm->s1, product.databaseDir(), t);
        dl->setView(&window);
        // Returns the member build as it is at the moment of the call, so a test may still change
        // it after start.
        dl->host.build = [this] {
            ++builds;
            return build;
        };
        dl->host.setProgramImage = [this](const QByteArray& i) { handedOver = i; };
    }
    // Resets the whole result first. Fields such as SaatGerekli, abort and errorCount must
    // therefore be set after this call, or they are lost.
    void goodBuild(const QByteArray& image)
    {
        build = {};
        build.result = 1;
        build.abort = false;
        build.image = image;
    }
    QString text(int id) { return dm->language.caption(core::TXT(id)); }
    bool received(const QString& part) { return !fake->waitForLine(part, 50).isEmpty(); }
    // Writes into the database folder that the Downloader was given. Opening for writing empties
    // an existing file, and the data is flushed when f goes out of scope, before the download
    // reads it.
    void firmwareFile(const char* name, const QByteArray& data)
    {
        QFile f(QDir(product.databaseDir()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    // Clears the mode flags before setting one, so a flag from an earlier run cannot choose
    // another branch. IndirmeIptal is reset for the same reason.
    bool runProgram()
    {
        dl->clearModes();
        dl->ProgramIndir = true;
        actions->IndirmeIptal = false;
        return dl->FormActivate();
    }

    platform::ScriptedPrompts prompts;
    testsupport::RecordingPlcView view;
    RecordingWindow window;
    RecordingRemote remote;
    std::unique_ptr<plc::PlcActions> actions;
    std::unique_ptr<fakeplc::FakePlcThread> fake;
    std::unique_ptr<plc::Downloader> dl;
    plc::BuildForDownload build;
    QByteArray handedOver;
    int builds = 0;
};

TEST_F(DownloadTest, NewerFamilyProgramIsAnnouncedSentAndDisabled)
{
    start();
    // 4099 is three more than a multiple of four, so the CRC also has to deal with an incomplete
    // last word.
    QByteArray image(4099, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 7);
    goodBuild(image);
    EXPECT_TRUE(runProgram());
    EXPECT_TRUE(actions->Programlandi);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(window.captions.last(), text(270));
    // The newer family announces the size and the CRC of the image in the enable command, before
    // the data goes to the download port.
    EXPECT_FALSE(fake->waitForLine(QStringLiteral("cmd program enable 4099 %1").arg(plc::imageCrc(image))).isEmpty());
    EXPECT_FALSE(fake->waitForLine(QStringLiteral("cmd program disable")).isEmpty());
    QByteArray stored;
    fake->call([&](fakeplc::FakePlc& p) { stored = p.image(); });
    EXPECT_EQ(stored, image);
    EXPECT_FALSE(state.busy);
}

TEST_F(DownloadTest, OlderFamilyProgramWithTheClockCheck)
{
    fakeplc::Options o;
    o.revision = 299;   // no firmware offer below F = 298
    start(o);
    const QByteArray image = olderImage(3000);
    goodBuild(image);
    // Set after goodBuild, which would clear it. It asks for the clock check before the download.
    build.SaatGerekli = true;
    EXPECT_TRUE(runProgram());
    EXPECT_TRUE(actions->Programlandi);
    EXPECT_TRUE(window.captions.contains(text(251)));
    const QStringList lines = fake->lines();
    // indexOf compares whole lines here, so the enable command must come without a size or CRC. It
    // gives -1 when nothing matches, and that is why time is checked against 0 first: otherwise a
    // missing clock command would still count as earlier than the enable.
    const int time = int(lines.indexOf(QStringLiteral("cmd time")));
    const int enable = int(lines.indexOf(QStringLiteral("cmd program enable")));
    EXPECT_GE(time, 0);
    EXPECT_GT(enable, time);
    EXPECT_TRUE(received(QStringLiteral("cmd program disable")));
}

// Each failure: what is shown, whether "program enable" went out, and that its disable
// follows while the channel is up.
TEST_F(DownloadTest, FailuresSendNothingOrTheirDisable)
{
    struct Case {
        const char* name;
        QString greeting, reply;
        bool silent = false, clockFailed = false, abort = false, errors = false;
        bool enable;   // "program enable" is sent, and "program disable" after it
    };
    // The first three rows fail at the download port, after the enable went out, so the disable is
    // owed. The last three fail before it, and then neither command may appear.
    const Case cases[] = {
        {"access denied", QStringLiteral("Access denied"), {}, false, false, false, false, true},
        {"crc error", QStringLiteral("Access granted"), QStringLiteral("CRC error"), false, false, false, false, true},
        {"silent port", QStringLiteral("Access granted"), {}, true, false, false, false, true},
        {"clock failed", QStringLiteral("Access granted"), {}, false, true, false, false, false},
        {"build abort", QStringLiteral("Access granted"), {}, false, false, true, false, false},
        {"build errors", QStringLiteral("Access granted"), {}, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakeplc::Options o;
        o.downloadGreeting = c.greeting;
        o.downloadReply = c.reply;
        o.downloadSilent = c.silent;
        o.clockFailed = c.clockFailed;
        start(o);
        goodBuild(QByteArray(1000, 'x'));
        // Only the clock row asks for the clock check; the others go straight to the build result
        // and the download.
        build.SaatGerekli = c.clockFailed;
        build.abort = c.abort;
        build.errorCount = c.errors ? 2 : 0;
        // Assigned in place, so the pointer that start gave to the Downloader stays valid while
        // the recorded captions are dropped.
        window = RecordingWindow();
        view.lines.clear();
        // Build errors are shown as caption 435 and as a line in the view, without a message box;
        // the other cases show message 271.
        if (!c.errors)
            prompts.expectMessage(text(271));
        EXPECT_FALSE(runProgram());
        EXPECT_FALSE(actions->Programlandi);
        EXPECT_EQ(window.captions.last(), text(c.errors ? 435 : 271));
        if (c.errors) {
            EXPECT_TRUE(view.lines.contains(text(435)));
        }
        if (c.clockFailed) {
            EXPECT_TRUE(view.lines.contains(text(577)));
        }
        EXPECT_EQ(received(QStringLiteral("cmd program enable")), c.enable);
        EXPECT_EQ(received(QStringLiteral("cmd program disable")), c.enable);
        // Without the enable command the download port must not be opened either.
        if (!c.enable) {
            EXPECT_FALSE(received(QStringLiteral("download connect")));
        }
        QByteArray stored;
        fake->call([&](fakeplc::FakePlc& p) { stored = p.image(); });
        // Nothing may be stored in the other rows. The one with a scripted reply is left out of
        // this check.
        if (c.reply.isEmpty()) {
            EXPECT_TRUE(stored.isEmpty());
        }
        fake.reset();
        EXPECT_FALSE(state.busy);
    }
}

// The refusal comes before the build and before any enable command, so the controller's program is
// left as it was.
TEST_F(DownloadTest, NewerRevisionThanKnownIsRefusedWithoutABuild)
{
    fakeplc::Options o;
    o.revision = 601;
    start(o);
    prompts.expectMessage(text(568));
    EXPECT_FALSE(runProgram());
    EXPECT_EQ(builds, 0);
    EXPECT_EQ(window.captions.last(), text(568));
    EXPECT_FALSE(received(QStringLiteral("enable")));
}

TEST_F(DownloadTest, NoLoginClosesWithoutBuilding)
{
    fakeplc::Options o;
    o.password = QStringLiteral("other");
    start(o);
    actions->hooks.passwordDialog = [](const QString&, const QString&) {};
    prompts.expectMessage(text(377));
    // FormActivate returns true here although nothing was downloaded. Its result alone does not
    // mean success; IndirmeIptal and Programlandi tell the cases apart.
    EXPECT_TRUE(runProgram());
    EXPECT_TRUE(actions->IndirmeIptal);
    EXPECT_EQ(builds, 0);
}

// Revision 280 is below 298 and is offered Lng3.cjo. After the Yes one activation does both
// downloads: firmware, disable, reboot, a new login, then the program.
TEST_F(DownloadTest, OlderFirmwareThenTheProgramAfterARestart)
{
    fakeplc::Options o;
    o.revision = 280;
    start(o);
    firmwareFile("Lng3.cjo", QByteArray(700, '\x5A'));   // no program header: firmware to the stand-in
    goodBuild(olderImage(2000));
    prompts.expectQuestion(text(795), platform::Prompts::Answer::Yes);
    EXPECT_TRUE(runProgram());
    EXPECT_TRUE(actions->Programlandi);
    EXPECT_EQ(builds, 1);
    const QStringList lines = fake->lines();
    const int firmware = int(lines.indexOf(QRegularExpression(QStringLiteral("download 700 .*"))));
    const int reboot = int(lines.indexOf(QStringLiteral("cmd reboot")));
    // The first login is in the log too, so the last password line is the one that belongs to the
    // restart.
    const int relogin = int(lines.lastIndexOf(QStringLiteral("password 9052")));
    ASSERT_GE(firmware, 0);
    // The disable must be the very next line after the firmware, ahead of the reboot.
    EXPECT_EQ(lines.indexOf(QStringLiteral("cmd program disable"), firmware), firmware + 1);
    EXPECT_GT(reboot, firmware);
    EXPECT_GT(relogin, reboot);
    // 2012 is the program of 2000 bytes with its 12 bytes of letters, length and CRC.
    EXPECT_GT(lines.indexOf(QRegularExpression(QStringLiteral("download 2012 .*"))), relogin);
}

// Unlike the older family, this one does not go on after the firmware: the controller is rebooted,
// the channel is closed, and FormActivate returns false with no build made.
TEST_F(DownloadTest, NewerFirmwareEndsWithoutTheProgram)
{
    fakeplc::Options o;
    o.firmware = 2;   // below newplcfirmware 3
    start(o);
    const QByteArray firmware(1234, '\x33');
    firmwareFile("Lng4.cjo", firmware);
    goodBuild(QByteArray(100, 'p'));
    prompts.expectQuestion(text(795), platform::Prompts::Answer::Yes);
    EXPECT_FALSE(runProgram());
    EXPECT_EQ(builds, 0);
    // The last caption ends with the number of firmware bytes, here the 1234 of the file.
    EXPECT_EQ(window.captions.last(), text(287) + QStringLiteral("1234"));
    EXPECT_EQ(state.firmwareRevision, 600);   // ComPort
    EXPECT_FALSE(actions->channel().isConnected());
    EXPECT_TRUE(received(QStringLiteral("cmd firmware enable 1234 %1").arg(plc::imageCrc(firmware))));
    EXPECT_TRUE(received(QStringLiteral("cmd firmware disable")));
    EXPECT_TRUE(received(QStringLiteral("cmd reboot")));
}

// Three runs that share the old firmware number 2: without the file, with a reply that refuses it,
// and with No as the answer. The first two must end without a build.
TEST_F(DownloadTest, FailedOrMissingFirmwareSendsNoProgram)
{
    fakeplc::Options o;
    o.firmware = 2;
    o.downloadReply = QStringLiteral("CRC error");
    start(o);
    goodBuild(QByteArray(100, 'p'));
    // Missing file: 572 before anything is sent.
    prompts.expectQuestion(text(795), platform::Prompts::Answer::Yes);
    prompts.expectMessage(text(572));
    EXPECT_FALSE(runProgram());
    // This check has to stand before the next run, whose firmware enable goes into the same log.
    EXPECT_FALSE(received(QStringLiteral("enable")));
    // A refusing reply: the failure caption and the disable, no program.
    firmwareFile("Lng4.cjo", QByteArray(64, '\x01'));
    prompts.expectQuestion(text(795), platform::Prompts::Answer::Yes);
    EXPECT_FALSE(runProgram());
    EXPECT_EQ(window.captions.last(), QString::fromUtf8(plc::Downloader::kFirmwareFailed));
    EXPECT_TRUE(received(QStringLiteral("cmd firmware disable")));
    // A controller that refused the firmware is not restarted.
    EXPECT_FALSE(received(QStringLiteral("cmd reboot")));
    EXPECT_EQ(builds, 0);
    // No to the question builds and downloads the program.
    fake.reset();
    fakeplc::Options ok;
    ok.firmware = 2;
    start(ok);
    goodBuild(QByteArray(100, 'p'));
    prompts.expectQuestion(text(795), platform::Prompts::Answer::No);
    EXPECT_TRUE(runProgram());
    EXPECT_TRUE(actions->Programlandi);
    // The No skips the firmware but not the program, which is downloaded even though the firmware
    // number is below the limit.
    EXPECT_FALSE(received(QStringLiteral("firmware enable")));
}

// FirmwareGuncelle selects the update branch and FirmwareDosyadan makes it ask for a file instead
// of taking one from the database folder by name. The dialog still opens in that folder.
TEST_F(DownloadTest, PickerFirmwareUpdateFromAFile)
{
    start();
    const QString file = home.file(QStringLiteral("fw.bin"));
    {
        // The inner block closes the file, so its 512 bytes are on disk before the update reads
        // them.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(512, '\x44'));
    }
    actions->check();
    dl->clearModes();
    dl->FirmwareGuncelle = true;
    dl->FirmwareDosyadan = true;
    prompts.expectOpenFile(file);
    EXPECT_TRUE(dl->FormActivate());
    EXPECT_EQ(window.captions.last(), text(287) + QStringLiteral("512"));
    EXPECT_EQ(window.buttons.first(), text(546));
    EXPECT_EQ(prompts.fileDialogs().back().filter, QStringLiteral("*.bin"));
    EXPECT_EQ(prompts.fileDialogs().back().folder, product.databaseDir());
    EXPECT_TRUE(received(QStringLiteral("cmd firmware enable 512")));
    EXPECT_TRUE(received(QStringLiteral("cmd firmware disable")));
    EXPECT_FALSE(actions->channel().isConnected());
    // The run clears its own mode flag, so activating the window again does not repeat the update.
    EXPECT_FALSE(dl->FirmwareGuncelle);
}

TEST_F(DownloadTest, WebBranchesAskAndHandOver)
{
    start();
    dl->host.build = [this] {
        ++builds;
        return build;
    };
    state.connectionTarget = QStringLiteral("REMXPLC");
    state.firmwareRevision = 280;
    auto web = [this] {
        dl->clearModes();
        dl->WebIndir = true;
        return dl->FormActivate();
    };
    // Missing Lng3.cjo: 572, nothing stopped.
    prompts.expectQuestion(text(795), platform::Prompts::Answer::Yes);
    prompts.expectMessage(text(572));
    EXPECT_FALSE(web());
    EXPECT_TRUE(remote.calls.isEmpty());
    // With the file: it takes the program's place and the controller is stopped.
    firmwareFile("Lng3.cjo", QByteArray(50, 'f'));
    prompts.expectQuestion(text(795), platform::Prompts::Answer::Yes);
    EXPECT_FALSE(web());
    // The firmware goes out through the same host callback that takes a program image, so the two
    // flags below are what tells them apart.
    EXPECT_EQ(handedOver, QByteArray(50, 'f'));
    EXPECT_TRUE(actions->FirmwareBekliyor);
    EXPECT_TRUE(actions->FirmwareOtomatik);
    EXPECT_FALSE(actions->IndirmeBekliyor);
    EXPECT_EQ(remote.calls, QStringList{"stop"});
    // No: the program is built and waits for the stop.
    goodBuild(QByteArray(10, 'p'));
    prompts.expectQuestion(text(795), platform::Prompts::Answer::No);
    EXPECT_FALSE(web());
    EXPECT_EQ(builds, 1);
    EXPECT_TRUE(actions->IndirmeBekliyor);
    // The flag left by the firmware run has to be cleared, or both would be waiting for the stop.
    EXPECT_FALSE(actions->FirmwareBekliyor);
    EXPECT_EQ(remote.calls.size(), 2);
    // An unread revision is offered nothing; a failed build stops nothing.
    state.firmwareRevision = 0;
    // The build fails here, and no prompt is scripted: in the web branch the failure appears as
    // caption 271 without a message box.
    build.abort = true;
    EXPECT_FALSE(web());
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(window.captions.last(), text(271));
    EXPECT_EQ(remote.calls.size(), 2);
    EXPECT_FALSE(received(QStringLiteral("enable")));
}

} // namespace

namespace {

// The word rule done bit by bit, as the controller states it.
quint32 referenceCrc(const QByteArray& image)
{
    quint32 crc = 0xFFFFFFFFu;
    // Declared outside the loop on purpose of the rule: an incomplete last word keeps the bytes of
    // the word before. With 6 bytes the second word is made of bytes 4, 5, 2 and 3.
    unsigned char w[4] = {0, 0, 0, 0};
    // The limit is size - 1, so a single byte left over is not processed: 5 bytes give the same
    // result as the first 4. The index is signed, so sizes 0 and 1 skip the loop and return the
    // start value.
    for (qsizetype o = 0; o < image.size() - 1; o += 4) {
        for (int i = 0; i < 4; ++i)
            if (o + i < image.size())
                w[i] = static_cast<unsigned char>(image[o + i]);
        // The word is put together with its lowest byte first: 01 02 03 04 becomes 0x04030201. It
        // enters the CRC as a whole and not byte by byte.
        crc ^= quint32(w[0]) | quint32(w[1]) << 8 | quint32(w[2]) << 16 | quint32(w[3]) << 24;
        // Shifts from the top bit down, once for each of the 32 bits of the word, without
        // reflecting the bits and without a final inversion.
        for (int bit = 0; bit < 32; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : (crc << 1);
    }
    return crc;
}

TEST(ImageCrcTables, EqualTheWordRuleAtEverySize)
{
    QByteArray image;
    // The image grows by one random byte after each comparison, so its length equals size. 0 to 70
    // covers the empty image, the single byte and each remainder of a division by four.
    for (int size = 0; size <= 70; ++size) {
        SCOPED_TRACE(size);
        EXPECT_EQ(plc::imageCrc(image), referenceCrc(image));
        EXPECT_EQ(fakeplc::imageCrc(image), referenceCrc(image));
        image.append(char(QRandomGenerator::global()->bounded(256)));
    }
}

} // namespace

namespace {

// The one button (or Escape) cancels while the work waits on a stalled controller: the
// operation ends within a second, sends its disable where the channel still works and closes the window.
TEST_F(DownloadTest, CancelDuringAStalledDownloadEndsWithinASecond)
{
    struct Stall {
        const char* name;
        bool downloadSilent;
        QString silentAfter;
        bool silent = false;          // no greeting: the login itself waits
        bool escape = false;          // the user presses Escape instead of the button
    };
    const Stall stalls[] = {
        {"silent download channel", true, QString()},
        {"command channel silent after the enable", false, QStringLiteral("program")},
        {"controller silent during the login", false, QString(), true},
        {"Escape while the download channel is silent", true, QString(), false, true},
    };
    for (const Stall& s : stalls) {
        SCOPED_TRACE(s.name);
        fakeplc::Options o;
        o.downloadSilent = s.downloadSilent;
        o.silentAfter = s.silentAfter;
        o.silent = s.silent;
        start(o);
        plc::ChannelTiming ct = actions->timing();
        ct.readMs = 20000;
        actions->setTiming(ct);
        plc::DownloadTiming t;
        t.port = fake->downloadPort();
        t.replyTimeoutMs = 20000;
        dl->setTiming(t);
        goodBuild(QByteArray(4096, '\x5A'));
        plc::TfrmDownloadProses w(*dl);
        dl->clearModes();
        dl->ProgramIndir = true;
        actions->IndirmeIptal = false;
        QElapsedTimer clock;
        QTimer::singleShot(300, &w, [&] {
            clock.start();
            if (s.escape)
                QTest::keyClick(&w, Qt::Key_Escape);
            else
                w.AdvGlowButton2->click();
        });
        w.execute();
        ASSERT_TRUE(clock.isValid()) << "the work ended before the click";
        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(actions->Programlandi);
        EXPECT_FALSE(state.busy);
        if (s.silent)
            EXPECT_TRUE(prompts.shown().isEmpty()) << prompts.shown().join('|').toStdString();
        else
            EXPECT_FALSE(fake->waitForLine(QStringLiteral("cmd program disable"), 1000).isEmpty());
        dl->setView(&window);
        dl.reset();
        fake.reset();
    }
}

} // namespace
