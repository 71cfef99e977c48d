// The flows over the web service: the answer handler as a table of key and state, and the
// roads (connect, program and firmware download, clock, password) against the stand-in.
#include "plc/RemxFlows.h"

#include "ProjectFixture.h"
#include "fakeremx/FakeRemx.h"
#include "core/Texts.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

const QString kMac = QStringLiteral("02:5A:3C:12:34:56");

class RemxFlowsTest : public testsupport::ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        flows = std::make_unique<plc::RemxFlows>(client, dm->language, indirme, firmware, otomatik);
        plc::RemxFlows::Sinks& s = flows->sinks;
        s.message = [this](const QString& t) { messages << t; };
        s.log = [this](const QString& t) { logs << t; };
        s.plcButtons = [this](bool on) { buttons << on; };
        s.releaseLink = [this] { ++released; };
        s.endLink = [this] { linkOpen = false; ++ended; };
        s.linkOpen = [this] { return linkOpen; };
        s.linkAnswer = [this](const QString& k) { linkAnswers << k; };
        s.watchWebOpen = [this] { return watchOpen; };
        s.watchWebAnswer = [this] { ++watchRearmed; };
        s.stopWatchWeb = [this] { watchOpen = false; };
        s.downloadCaption = [this](const QString& t) { caption = t; };
        s.downloadButton = [this](const QString& t) { button = t; };
        s.downloadProgress = [this](bool on) { progress = on; };
        s.clockLabel = [this](const QString& t) { clock = t; };
        s.storePassword = [this](const QString& mac, const QString& pw) { stored << mac + "=" + pw; };
        s.newPassword = [this] { return newPassword; };
        s.builtImage = [this] { return built; };
        s.setFirmware = [this](int r, int n) { revision = r, firmwareNo = n; };
        s.settingsButton = [this](bool on) { settingsButtons << on; };
        QObject::connect(&client, &plc::TREMXPLC::answered, [this](const QString& k) {
            keys << k;
            flows->REMXCevapGeldi(k);
        });
    }
    QString text(int id) { return dm->language.caption(core::TXT(id)); }
    void startService()
    {
        fakeremx::Options o;
        o.devices.append({kMac, "9052"});
        server = std::make_unique<fakeremx::FakeRemx>(o);
        ASSERT_TRUE(server->start());
        client.InitREMXPLC(QString("http://127.0.0.1:%1").arg(server->port()), 2000);
    }
    bool waitAnswers(int n, int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (keys.size() < n && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return keys.size() >= n;
    }
    // Runs the queued step as the timer would.
    void step(const QString& expected)
    {
        EXPECT_EQ(flows->SiradakiAdim, expected);
        flows->timer()->stop();
        flows->Timer5Timer();
    }

    plc::TREMXPLC client;
    std::unique_ptr<fakeremx::FakeRemx> server;
    std::unique_ptr<plc::RemxFlows> flows;
    bool indirme = false, firmware = false, otomatik = false;
    bool linkOpen = false, watchOpen = false;
    QStringList messages, logs, linkAnswers, keys, stored;
    QList<bool> buttons, settingsButtons;
    int released = 0, ended = 0, watchRearmed = 0;
    int revision = -7, firmwareNo = -7;
    QString caption, button, clock, newPassword;
    // Starts as true so that the false expected after a download can only come from the sink.
    bool progress = true;
    QByteArray built;
};

TEST_F(RemxFlowsTest, AnswerHandlerTable)
{
    struct Case {
        QString key;
        QString request;
        QString check;       // KontrolAdimi
        bool linked, watch, indirme, firmware;
        QStringList messages;
        QStringList logs;
        QList<bool> buttons;
        QString queued;
        bool linkEnded;
        bool flagsAfter;     // IndirmeBekliyor || FirmwareBekliyor afterwards
    };
    const std::vector<Case> cases = {
        {"NoREMXServer", "PLCinfo", "PLCCheck", false, false, false, false, {text(693)}, {}, {false, false}, "", true, false},
        {"PLCNotFound", "PLCinfo", "", false, false, false, false, {text(694)}, {}, {false}, "", true, false},
        {"NoInternet", "PLCRun", "", false, false, false, false, {text(695)}, {}, {false}, "", true, false},
        {"PLCPassProblem", "RawOku", "", true, false, false, false, {text(377)}, {}, {false}, "", true, false},
        // A dropped key during the check is shown too.
        {"101", "PLCinfo", "PLCCheck", false, false, false, false, {text(4212) + "\n101"}, {}, {false}, "", false, false},
        {"PLCStopOK", "PLCStop", "", false, false, false, false, {}, {text(241)}, {}, "", false, false},
        {"PLCStopOK", "PLCStop", "", false, false, true, false, {}, {text(241)}, {}, "REMXDownload", false, false},
        {"PLCStopOK", "PLCStop", "", false, false, false, true, {}, {text(241)}, {}, "REMXFirmwareDownload", false, false},
        // A failed stop clears the pending upload: a later stop sends nothing.
        {"8", "PLCStop", "", false, false, true, false, {text(4210).arg("8") + "\n8\n" + text(4216)}, {text(4216)}, {}, "", false, false},
        {"100", "PLCStop", "", false, false, false, true, {text(4211) + "\n100\n" + text(4217)}, {text(4217)}, {}, "", false, false},
        {"PLCRunOK", "PLCRun", "", false, false, false, false, {}, {text(240)}, {}, "", false, false},
        {"PLCMemResetOK", "PLCMemReset", "", false, false, false, false, {}, {text(238)}, {}, "", false, false},
        {"PLCRTCSetOK", "PLCRTCSet", "", false, false, false, false, {}, {}, {}, "RTCTekrarSor", false, false},
        {"FirmDownloadOK", "FirmDownload", "", false, false, false, false, {}, {"PLC Firmware download OK.."}, {}, "REMXPLCFWUpdate", false, false},
        {"RawOkuOK", "RawOku", "", true, false, false, false, {}, {}, {}, "", false, false},
        // A non-OK key while linked ends the link.
        {"PLCRawOku", "RawOku", "", true, false, false, false, {"PLCRawOku"}, {}, {true}, "", true, false},
        // An answer of another request while linked leaves the link alone.
        {"PLCinfoOK", "PLCinfo", "", true, false, false, false, {}, {}, {}, "", false, false},
        // The check takes only the answer to its own request: a read still in flight is no check.
        {"RawOkuOK", "RawOku", "PLCCheck", false, false, false, false, {}, {}, {}, "", false, false},
        // The watch poll stops after one message.
        {"RawOku", "RawOku", "", false, true, false, false, {text(4215) + "\nRawOku"}, {}, {}, "", false, false},
        {"RawOkuOK", "RawOku", "", false, true, false, false, {}, {}, {}, "", false, false},
        // A bare key of an operation outside everything is shown.
        {"PLCMemReset", "PLCMemReset", "", false, false, false, false, {text(4215) + "\nPLCMemReset"}, {}, {}, "", false, false},
    };
    for (const Case& c : cases) {
        messages.clear(); logs.clear(); buttons.clear(); ended = 0;
        flows->SiradakiAdim.clear();
        flows->KontrolAdimi = c.check;
        client.SonIstek = c.request;
        linkOpen = c.linked;
        watchOpen = c.watch;
        indirme = c.indirme;
        firmware = c.firmware;
        flows->REMXCevapGeldi(c.key);
        const std::string where = (c.key + " / " + c.request).toStdString();
        EXPECT_EQ(messages, c.messages) << where;
        EXPECT_EQ(logs, c.logs) << where;
        EXPECT_EQ(buttons, c.buttons) << where;
        EXPECT_EQ(flows->SiradakiAdim, c.queued) << where;
        EXPECT_EQ(ended > 0, c.linkEnded) << where;
        EXPECT_EQ(indirme || firmware, c.flagsAfter) << where;
        EXPECT_EQ(flows->KontrolAdimi.isEmpty(), c.check.isEmpty() || c.request == "PLCinfo") << where;
        if (c.watch)
            EXPECT_EQ(watchOpen, c.key.endsWith("OK")) << where;
    }
    flows->timer()->stop();
}

TEST_F(RemxFlowsTest, ConnectThenRunCheck)
{
    startService();
    // 0x2E80 + 10 is 11914, the address the run check reads. The value 1 there is what becomes
    // Start in the log.
    server->setMemory(kMac, 0x2E80 + 10, QByteArray(1, '\1'));
    flows->connectTo(kMac, "9052");
    ASSERT_TRUE(waitAnswers(1));
    EXPECT_EQ(keys.last(), "PLCinfoOK");
    // The single entry shows that the buttons come on with the info answer, before the run check
    // has been made.
    EXPECT_EQ(buttons, QList<bool>({true}));
    EXPECT_EQ(logs, QStringList({"Ver : 550", "IP  : 10.0.0.5 - MAC : " + kMac}));
    // The second request is queued and not sent from inside the answer handler, so nothing more
    // happens until the step runs.
    step("PLCRunCheck");
    ASSERT_TRUE(waitAnswers(2));
    EXPECT_TRUE(server->requests().last().target.endsWith("/read/raw/11914"));
    EXPECT_EQ(logs.last(), "PLC Ladder durumu :Start");
}

TEST_F(RemxFlowsTest, ConnectTakesTheControllersRevisionAndOnlyItsOwnAnswer)
{
    startService();
    client.setCredentials(kMac, "9052");
    // A read of the link still in flight when the PLC is picked.
    linkOpen = true;
    client.AddRequest(1, 5);
    client.ReadRequested();
    flows->connectTo(kMac, "9052");
    ASSERT_TRUE(waitAnswers(2));
    EXPECT_EQ(keys, QStringList({"RawOkuOK", "PLCinfoOK"}));
    EXPECT_EQ(linkAnswers, QStringList({"RawOkuOK"}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(buttons, QList<bool>({true}));
    EXPECT_EQ(settingsButtons, QList<bool>({true}));
    EXPECT_EQ(revision, 550);
    EXPECT_EQ(firmwareNo, 3);
    EXPECT_EQ(flows->SiradakiAdim, "PLCRunCheck");
    EXPECT_TRUE(flows->KontrolAdimi.isEmpty());
    flows->timer()->stop();

    // An answer without a revision counts as revision 0, firmware number 0.
    flows->KontrolAdimi = plc::RemxFlows::kPLCCheck;
    client.InfoRevision.clear();
    client.InfoFirmware.clear();
    flows->REMXCevapGeldi("PLCinfoOK");
    EXPECT_EQ(revision, 0);
    EXPECT_EQ(firmwareNo, 0);
    // A failed connect leaves the search and settings button alone.
    settingsButtons.clear();
    flows->KontrolAdimi = plc::RemxFlows::kPLCCheck;
    client.SonIstek = "PLCinfo";
    flows->REMXCevapGeldi("NoREMXServer");
    EXPECT_TRUE(settingsButtons.isEmpty());
    flows->timer()->stop();
}

// Every fault of the stand-in on every road: the message says what happened before the key,
// the PLC buttons are never taken away, and an image goes out at most once.
TEST_F(RemxFlowsTest, WebFaultsAsOneTable)
{
    struct Fault {
        fakeremx::FaultKind kind;
        QString why;
    };
    const std::vector<Fault> faults = {
        {fakeremx::FaultKind::Error, text(4210).arg("8") + "\n8"},
        {fakeremx::FaultKind::Empty, text(4211) + "\n100"},
        {fakeremx::FaultKind::Drop, text(4212) + "\n101"},
        {fakeremx::FaultKind::Silent, text(4213) + "\n101"},
    };
    const QStringList roads = {"link", "watch", "password", "download", "reset"};
    for (const Fault& f : faults) {
        for (const QString& road : roads) {
            const std::string where = road.toStdString() + " / " + std::to_string(int(f.kind));
            const QString path = road == "link" || road == "watch" ? "read"
                                 : road == "password"             ? "passwd"
                                 : road == "download"             ? "flashwrite"
                                                                  : "memrst";
            fakeremx::Options o;
            o.devices.append({kMac, "9052"});
            o.faults.append({f.kind, path, 0});
            server = std::make_unique<fakeremx::FakeRemx>(o);
            ASSERT_TRUE(server->start());
            client.InitREMXPLC(QString("http://127.0.0.1:%1").arg(server->port()), 400, 0);
            client.setCredentials(kMac, "9052");
            keys.clear(); messages.clear(); logs.clear(); buttons.clear(); linkAnswers.clear();
            ended = 0; caption.clear();
            linkOpen = road == "link";
            watchOpen = road == "watch";
            int expected = 1;
            if (road == "link" || road == "watch") {
                client.AddRequest(1, 5);
                client.ReadRequested();
            } else if (road == "password") {
                client.PLCPWSet("n3w");
            } else if (road == "reset") {
                client.PLCMemReset();
            } else {
                built = QByteArray("program image bytes");
                indirme = true;
                client.PLCStop();
                ASSERT_TRUE(waitAnswers(1)) << where;
                step("REMXDownload");
                expected = 2;
            }
            ASSERT_TRUE(waitAnswers(expected)) << where;
            ASSERT_EQ(messages.size(), 1) << where;
            EXPECT_TRUE(messages[0].startsWith(f.why)) << where << " " << messages[0].toStdString();
            EXPECT_FALSE(buttons.contains(false)) << where;
            if (road == "link") {
                EXPECT_EQ(ended, 1) << where;
                EXPECT_EQ(buttons, QList<bool>({true})) << where;
            }
            if (road == "watch")
                EXPECT_FALSE(watchOpen) << where;
            if (road == "download") {
                EXPECT_EQ(caption, text(271)) << where;
                EXPECT_TRUE(messages[0].endsWith(text(4216))) << where;
                EXPECT_TRUE(logs.contains(text(4216))) << where;
                int puts = 0;
                for (const fakeremx::Request& r : server->requests())
                    puts += r.method == "PUT";
                EXPECT_LE(puts, 1) << where;
            }
            EXPECT_FALSE(waitAnswers(expected + 1, 100)) << where;
        }
    }
    linkOpen = watchOpen = false;
}

TEST_F(RemxFlowsTest, ProgramAndFirmwareRoads)
{
    startService();
    client.setCredentials(kMac, "9052");
    built = QByteArray("VORN program image bytes");
    // This marks an upload as pending. The program goes out after the stop has been confirmed, so
    // the test begins with PLCStop and not with the download.
    indirme = true;
    flows->FirmwareImaji = QByteArray("firmware bytes");   // loaded for another flow: not sent here
    client.PLCStop();
    ASSERT_TRUE(waitAnswers(1));
    step("REMXDownload");
    // Checked before waiting, because the caption changes again to 270 when the download is
    // answered.
    EXPECT_EQ(caption, text(251));
    ASSERT_TRUE(waitAnswers(2));
    EXPECT_EQ(keys.last(), "DownloadOK");
    EXPECT_EQ(server->lastImage(kMac), built);
    EXPECT_EQ(caption, text(270));
    EXPECT_EQ(button, text(210));
    EXPECT_FALSE(progress);
    EXPECT_TRUE(client.GonderAkis.isEmpty());

    // Firmware, both messages by FirmwareOtomatik.
    for (bool automatic : {true, false}) {
        firmware = true;
        otomatik = automatic;
        // Loaded anew for each pass, because the calls after the loop expect no firmware to be
        // left for sending.
        flows->FirmwareImaji = QByteArray("firmware bytes");
        // keys keeps growing over the whole test. The program road left two entries, so the first
        // pass waits for 3, 4 and 5 and the second for 6, 7 and 8.
        const int n = keys.size();
        client.PLCStop();
        ASSERT_TRUE(waitAnswers(n + 1));
        step("REMXFirmwareDownload");
        ASSERT_TRUE(waitAnswers(n + 2));
        EXPECT_EQ(keys.last(), "FirmDownloadOK");
        EXPECT_EQ(server->lastImage(kMac), "firmware bytes");
        step("REMXPLCFWUpdate");
        ASSERT_TRUE(waitAnswers(n + 3));
        EXPECT_EQ(keys.last(), "PLCFWUpdateOK");
        // The value of otomatik at the end of the road picks the message, and it is reset
        // afterwards, so the automatic mode holds for one update.
        EXPECT_EQ(messages.last(), QString::fromUtf8(automatic ? plc::RemxFlows::kFirmwareAgain
                                                               : plc::RemxFlows::kFirmwareDone));
        EXPECT_EQ(caption, text(287));
        EXPECT_FALSE(otomatik);
    }
    // A build that was refused gives no image: nothing is sent.
    built.clear();
    // The count is taken first, as the earlier roads have already filled the list. Both downloads
    // must return without adding to it.
    const int requests = server->requests().size();
    flows->remxprgdownload();
    flows->remxFirmwareownload();
    QCoreApplication::processEvents();
    EXPECT_EQ(server->requests().size(), requests);
}

TEST_F(RemxFlowsTest, ClockAndPasswordRoads)
{
    startService();
    client.setCredentials(kMac, "9052");
    // The new password is stored under this address, so it has to be set before the password
    // answer arrives.
    flows->SeciliMAC = kMac;
    client.setClock([] { return QDateTime(QDate(2024, 4, 3), QTime(9, 5, 7)); });
    client.PLCRTCSet();
    ASSERT_TRUE(waitAnswers(1));
    // Setting the clock does not update the label. The queued step shows message 696 and reads the
    // time back, and that second answer fills the label.
    step("RTCTekrarSor");
    EXPECT_EQ(messages.last(), text(696));
    ASSERT_TRUE(waitAnswers(2));
    // The time text follows PLCRTCOkuOK in the key itself; the handler puts caption 608 in front
    // of it.
    EXPECT_EQ(clock, text(608) + "09:05:07 03-04-2024 (WDay 3)");

    // Given twice: to the request, and through the sink to the handler, which asks for it when
    // PLCPWSetOK arrives.
    newPassword = "n3w";
    client.PLCPWSet(newPassword);
    ASSERT_TRUE(waitAnswers(3));
    EXPECT_EQ(messages.last(), text(379));
    EXPECT_EQ(stored, QStringList({kMac + "=n3w"}));
    client.PLCRun();
    ASSERT_TRUE(waitAnswers(4));
    EXPECT_EQ(keys.last(), "PLCRunOK");
    // The client has taken over the new password without another setCredentials, otherwise the run
    // would still carry the old one.
    EXPECT_TRUE(server->requests().last().target.endsWith("/n3w/run"));
}

} // namespace
