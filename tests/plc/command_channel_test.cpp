// The login and the direct PLC actions against the controller stand-in.
#include "PlcFixture.h"
#include "fakeplc/FakePlc.h"

#include <QTcpServer>
#include <QTimer>

using testsupport::PlcTest;

namespace {

struct LoginCase {
    const char* name;
    QStringList arguments;
    int readMs;
    quint8 status;
    int revision;
    bool connected;     // the socket afterwards
};

TEST_F(PlcTest, LoginAsOneTable)
{
    // The refusal with a trailing blank is not taken as a refusal, so that login goes on to read
    // revision 550 and ends with status 1. The silent rows use a 150 ms read wait, because they
    // can end only by running out of time.
    const QList<LoginCase> cases = {
        {"two banner lines", {"--banner", "2"}, 1500, 1, 550, true},
        {"eleven lines without the greeting", {"--banner", "11", "--no-greeting"}, 1500, 3, -99, false},
        {"silence", {"--silent"}, 150, 3, -99, false},
        {"wrong password", {"--password", "1111"}, 1500, 2, -99, true},
        {"refusal with a trailing blank", {"--reply", "password=Wrong password. "}, 1500, 1, 550, true},
        {"drop after the password", {"--drop-after", "password"}, 1500, 3, -99, false},
        {"silent in the info lines", {"--silent-after", "info"}, 150, 3, -99, false},
        {"revision 27", {"--revision", "27"}, 1500, 1, 27, true},
    };
    for (const LoginCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::FakePlcProcess plc;
        ASSERT_TRUE(plc.start(c.arguments));
        actions->PLCPort = QString::number(plc.commandPort);
        actions->YerelIP = QStringLiteral("127.0.0.1");
        shortReads(c.readMs);
        state.firmwareRevision = -99;
        view.buttons.clear();
        const plc::TPLCStatus s = actions->PLC_Connect(QStringLiteral("127.0.0.1"), QStringLiteral("9052"));
        EXPECT_EQ(s.status, c.status);
        EXPECT_EQ(state.firmwareRevision, c.revision);
        EXPECT_EQ(actions->channel().isConnected(), c.connected);
        ASSERT_FALSE(view.buttons.isEmpty());
        // The last button state must follow the socket rather than the login: after a wrong
        // password the buttons stay on, because the channel is still open.
        EXPECT_EQ(view.buttons.last(), c.connected);
    }
}

// A revision that is not a number still counts as a login: the text is kept as the version and the
// number becomes -1. The loader, firmware and user lines that follow in the reply are not taken
// over, so the loader text stays empty although the reply contains 7.
TEST_F(PlcTest, RevisionLettersReadNoMoreLines)
{
    startPlc({"--reply", "info=VORN PLC\r\nRevision: abcd\r\nLoader  : 7\r\nFirmware: 8\r\nUser App: 9"});
    // Different starting values separate the two outcomes: the loader number is reset to -1, while
    // the firmware number keeps its 6.
    actions->LoaderNo = 5;
    actions->PLCFirmwareNo = 6;
    const plc::TPLCStatus s = actions->PLC_Connect(state.connectionTarget, actions->password);
    EXPECT_EQ(s.status, 1);
    EXPECT_EQ(s.version, QStringLiteral("abcd"));
    EXPECT_EQ(state.firmwareRevision, -1);
    EXPECT_EQ(actions->LoaderNo, -1);
    EXPECT_EQ(actions->PLCFirmwareNo, 6);   // left as it was
    EXPECT_TRUE(s.loader.isEmpty());
}

TEST_F(PlcTest, NewerRevisionReadsLoaderAndFirmware)
{
    startPlc({"--revision", "512", "--firmware", "4"});
    const plc::TPLCStatus s = actions->PLC_Connect(state.connectionTarget, actions->password);
    EXPECT_EQ(s.status, 1);
    EXPECT_EQ(s.version, QStringLiteral("512"));
    EXPECT_EQ(state.firmwareRevision, 512);
    EXPECT_EQ(s.loader, QStringLiteral("1"));
    EXPECT_EQ(actions->LoaderNo, 1);
    EXPECT_EQ(actions->PLCFirmwareNo, 4);
    EXPECT_EQ(s.userApp, QStringLiteral("1"));
}

// The third argument is an offset from where the label starts, the fourth the number of characters
// taken, and blanks around the result are dropped. In ">> Revision: 550x" the label is at index 3,
// so reading starts at index 13. In "Loader  : 0003" the four characters from index 9 are a blank
// and "000". Without the label, index 10 of "Version  312" would give "12", so counting starts
// earlier there to reach "312".
TEST_F(PlcTest, LabelsAreFoundAnywhereAndCountFromTheStartWhenMissing)
{
    EXPECT_EQ(plc::textAfterLabel(QStringLiteral("Revision: 27"), QStringLiteral("Revision:"), 10, 4), QStringLiteral("27"));
    EXPECT_EQ(plc::textAfterLabel(QStringLiteral(">> Revision: 550x"), QStringLiteral("Revision:"), 10, 4), QStringLiteral("550x"));
    EXPECT_EQ(plc::textAfterLabel(QStringLiteral("Version  312"), QStringLiteral("Revision:"), 10, 4), QStringLiteral("312"));
    EXPECT_EQ(plc::textAfterLabel(QStringLiteral("Loader  : 0003"), QStringLiteral("Loader  :"), 9, 4), QStringLiteral("000"));
}

TEST_F(PlcTest, CheckListsTheIdentity)
{
    startPlc({"--revision", "550"});
    // Set for a single check: the run that lists the identity also clears the flag.
    actions->BilgiGoster = true;
    actions->ActPLCcheckExecute();
    EXPECT_EQ(actions->PLCDurum.status, 1);
    EXPECT_EQ(view.lines, QStringList({text(235), "Ver : 550", "Loader   : 1", "Firmware : 3", "User App : 1",
                                       "IP  : 127.0.0.1 - MAC : 02:5A:3C:12:34:56"}));
    EXPECT_FALSE(actions->BilgiGoster);
    EXPECT_FALSE(state.busy);
}

TEST_F(PlcTest, CheckWithAWrongPasswordOpensThePasswordDialog)
{
    startPlc({"--password", "1234"});
    QStringList dialogs;
    // The dialog is given the mode and, as its preset, the password that was just refused.
    actions->hooks.passwordDialog = [&](const QString& mode, const QString& preset) { dialogs << mode + "/" + preset; };
    prompts.expectMessage(text(377));
    actions->ActPLCcheckExecute();
    EXPECT_EQ(actions->PLCDurum.status, 2);
    EXPECT_EQ(dialogs, QStringList({"SifreGir/9052"}));
}

TEST_F(PlcTest, CheckWithoutAControllerReportsNoConnection)
{
    // Listening on port 0 lets the system pick a free port; once closed, nothing answers there and
    // the connection is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    state.connectionTarget = QStringLiteral("127.0.0.1");
    actions->PLCPort = QString::number(port);
    // Set beforehand to show that a failed check clears it.
    actions->Programlandi = true;
    prompts.expectMessage(text(236));
    actions->ActPLCcheckExecute();
    EXPECT_EQ(actions->PLCDurum.status, 3);
    EXPECT_FALSE(actions->Programlandi);
}

struct RunCase {
    const char* name;
    QStringList arguments;
    bool running;
    int polls;         // read requests the stand-in saw
};

TEST_F(PlcTest, RunChecksTheRunState)
{
    // Revision 270 is accepted without reading the run state, while 280 is polled until it reports
    // running. Six polls without that result end in failure, and a reply saying the task failed
    // ends the start before the first poll.
    const QList<RunCase> cases = {
        {"revision 270 needs no poll", {"--revision", "270"}, true, 0},
        {"running at the third poll", {"--revision", "280", "--run-polls", "3"}, true, 3},
        {"never running", {"--revision", "280", "--run-polls", "never"}, false, 6},
        {"split replies are never a stale run state", {"--revision", "280", "--split-replies"}, false, 6},
        {"the task failed", {"--revision", "280", "--reply", "run=Task create status: 0 (FAILED!)"}, false, 0},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::FakePlcProcess plc;
        ASSERT_TRUE(plc.start(c.arguments));
        state.connectionTarget = QStringLiteral("127.0.0.1");
        actions->PLCPort = QString::number(plc.commandPort);
        actions->password = QStringLiteral("9052");
        // A leftover 5 from an earlier tick must not count.
        actions->link().setReply(QByteArray::fromHex("05000000"));
        view.lines.clear();
        if (!c.running)
            prompts.expectMessage(text(719));
        actions->ActPLCStartExecute();
        EXPECT_FALSE(state.busy);
        EXPECT_EQ(view.lines, c.running ? QStringList({text(240)}) : QStringList({text(719), text(241)}));
        plc.waitForLine(QStringLiteral("cmd run"));
        int polls = 0;
        for (const QString& l : plc.lines())
            polls += l.startsWith(QLatin1String("readplcm 12252"));
        EXPECT_EQ(polls, c.polls);
    }
    EXPECT_EQ(prompts.remaining(), 0);
    // The start asks the view for help first; the view records the topic and returns helpMode,
    // which is false here, so the action goes on.
    EXPECT_EQ(view.helpAsked.first(), 1026);
}

TEST_F(PlcTest, StopAndMemoryReset)
{
    startPlc();
    actions->ActStopExecute();
    EXPECT_EQ(view.lines, QStringList({text(241)}));   // "Task is not running"
    view.lines.clear();

    // Neither reply is one the actions know, so stop reports text(236) and the reset text(239).
    testsupport::FakePlcProcess odd;
    ASSERT_TRUE(odd.start({"--reply", "stop=Busy", "--reply", "plcmemrst=refused"}));
    actions->PLCPort = QString::number(odd.commandPort);
    actions->ActStopExecute();
    EXPECT_EQ(view.lines, QStringList({text(236)}));
    view.lines.clear();

    // The reset uses the open channel; Cancel sends nothing.
    prompts.expectQuestion(text(237), platform::Prompts::Answer::Cancel);
    actions->ActPLCRstExecute();
    EXPECT_TRUE(view.lines.isEmpty());
    prompts.expectQuestion(text(237), platform::Prompts::Answer::Ok);
    actions->ActPLCRstExecute();
    EXPECT_EQ(view.lines, QStringList({text(239)}));

    actions->PLCPort = QString::number(fake.commandPort);
    actions->ActPLCcheckExecute();
    view.lines.clear();
    prompts.expectQuestion(text(237), platform::Prompts::Answer::Ok);
    actions->ActPLCRstExecute();
    EXPECT_EQ(view.lines, QStringList({text(238)}));
    EXPECT_TRUE(fake.saw(QStringLiteral("cmd plcmemrst")));

    actions->channel().drop();
    prompts.expectMessage(text(514));
    actions->ActPLCRstExecute();
    // The channel is still dropped, yet the message changes from 514 to 515, so the online link is
    // tested before the channel.
    state.onlineLink = true;
    prompts.expectMessage(text(515));
    actions->ActPLCRstExecute();
}

TEST_F(PlcTest, ChecksumReadFindsTheImagesLastWord)
{
    // A varying pattern instead of zeros makes a read from the wrong place return a different
    // word.
    QByteArray image(1000, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 7);
    image.replace(image.size() - 4, 4, QByteArray::fromHex("a4f201de"));
    const QString path = home.file(QStringLiteral("image.bin"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(image);
    f.close();
    startPlc({"--image", path});
    EXPECT_TRUE(actions->PLCSchekSumVer().isEmpty());   // not connected: nothing sent
    actions->ActPLCcheckExecute();
    // The last four bytes a4 f2 01 de are read lowest byte first, which gives DE01F2A4.
    EXPECT_EQ(actions->PLCSchekSumVer(), QStringLiteral("DE01F2A4"));
    EXPECT_TRUE(fake.saw(QStringLiteral("cmd read C000")));
    EXPECT_TRUE(fake.saw(QStringLiteral("cmd read C3E8")));   // C000 + (1000 - 4) + 4
}

TEST_F(PlcTest, ChecksumReadFailureIsTheGeneralError)
{
    startPlc({"--silent-after", "read"});
    actions->ActPLCcheckExecute();
    // Shortened only after the check, so the login keeps its normal wait and just the unanswered
    // checksum read times out quickly.
    shortReads(150);
    prompts.expectMessage(text(236));
    EXPECT_TRUE(actions->PLCSchekSumVer().isEmpty());
    EXPECT_FALSE(actions->channel().hasSocket());
    EXPECT_FALSE(view.buttons.last());
}

TEST_F(PlcTest, ADroppedChannelTurnsTheButtonsOff)
{
    startPlc({"--drop-after", "stop"});
    actions->ActPLCcheckExecute();
    EXPECT_TRUE(view.buttons.last());
    actions->ActStopExecute();
    EXPECT_FALSE(actions->channel().hasSocket());
    EXPECT_FALSE(view.buttons.last());
    EXPECT_EQ(view.lines, QStringList({text(236), text(236)}));   // the reader's line, then the stop's
}

// A login's waits let the event loop run, so a timer can start another action in the middle of it.
// The busy flag has to turn such actions away, or they would use the same channel during the
// login.
TEST_F(PlcTest, ATimerFiredActionInsideALoginsWaitDoesNothing)
{
    startPlc({"--banner", "3"});
    plc::ChannelTiming t = actions->timing();
    // Longer waits keep the login going well past the 20 ms at which the timer fires.
    t.greetingWaitMs = 60;
    actions->setTiming(t);
    int inner = 0;
    QTimer::singleShot(20, [&] {
        EXPECT_TRUE(state.busy);
        actions->ActStopExecute();
        actions->ActPLCStartExecute();
        actions->ActPLCcheckExecute();
        ++inner;
    });
    actions->ActPLCcheckExecute();
    // Without this count the test would also pass if the timer had not fired during the login.
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(actions->PLCDurum.status, 1);
    EXPECT_FALSE(fake.saw(QStringLiteral("cmd stop")));
    int connects = 0;
    for (const QString& l : fake.lines())
        connects += l.startsWith(QLatin1String("connect "));
    EXPECT_EQ(connects, 1);
}

TEST_F(PlcTest, OpenersNeedTheChannel)
{
    startPlc();
    QStringList opened;
    actions->hooks.passwordDialog = [&](const QString& mode, const QString&) { opened << mode; };
    actions->hooks.ipConfigDialog = [&] { opened << "ip:" + actions->ifconfigReply.left(14); };
    actions->hooks.clockDialog = [&] { opened << "clock"; };
    actions->hooks.manualAddressDialog = [&] { opened << "manual"; };
    // Both openers are first tried without a channel: each shows message 514 and opens nothing, so
    // the list begins with the calls after the check.
    prompts.expectMessage(text(514));
    actions->ActNetWorkSifreSetExecute();
    prompts.expectMessage(text(514));
    actions->ActPLCIPAyarExecute();
    actions->ActPLCcheckExecute();
    actions->ActNetWorkSifreSetExecute();
    actions->ActPLCIPAyarExecute();
    actions->AdvGlowButton34Click();
    actions->ActManipExecute();
    // The target name alone changes the mode passed to the password dialog, from SifreSet to
    // SifreSetREMX.
    state.connectionTarget = QStringLiteral("REMXPLC");
    actions->ActNetWorkSifreSetExecute();
    EXPECT_EQ(opened, QStringList({"SifreSet", "ip:IP: 0x0100007F", "clock", "manual", "SifreSetREMX"}));
    // With the busy flag set the clock opener does nothing even on an open channel, so the list
    // stays at five.
    state.busy = true;
    actions->AdvGlowButton34Click();
    EXPECT_EQ(opened.size(), 5);
}

} // namespace

namespace {

TEST_F(PlcTest, TheStandInInProcessServesTheSameLogin)
{
    fakeplc::Options o;
    o.revision = 512;
    o.sets << QStringLiteral("SI[55]=5");
    fakeplc::FakePlcThread plc(o);
    ASSERT_TRUE(plc.start());
    actions->PLCPort = QString::number(plc.commandPort());
    actions->YerelIP = QStringLiteral("000.000.000.000");   // the manual entry's: no bind
    EXPECT_EQ(actions->PLC_Connect(QStringLiteral("127.0.0.1"), QStringLiteral("9052")).status, 1);
    EXPECT_EQ(state.firmwareRevision, 512);
    // Area 9, element 55 is the SI[55] preset to 5 above, so the four bytes read from its address
    // must convert back to "5".
    ASSERT_TRUE(actions->channel().send(plc::readRequest({quint16(*plc::byteAddress(9, 55))})));
    const std::optional<QByteArray> item = actions->channel().readBytes(4, 1000);
    ASSERT_TRUE(item);
    EXPECT_EQ(plc::valueText(9, *item), QStringLiteral("5"));
}

} // namespace

namespace {

// The memory reset asks the same question on both roads; through the service, Cancel sends
// nothing.
TEST_F(PlcTest, MemoryResetThroughTheServiceAsksFirst)
{
    struct Remote : plc::RemotePlc {
        void PLCRun() override {}
        void PLCStop() override {}
        void PLCMemReset() override { ++resets; }
        int resets = 0;
    } remote;
    actions->setRemote(&remote);
    state.connectionTarget = QString::fromLatin1(plc::PlcActions::kRemote);
    prompts.expectQuestion(text(237), platform::Prompts::Answer::Cancel);
    actions->ActPLCRstExecute();
    EXPECT_EQ(remote.resets, 0);
    prompts.expectQuestion(text(237), platform::Prompts::Answer::Ok);
    actions->ActPLCRstExecute();
    EXPECT_EQ(remote.resets, 1);
}

} // namespace
