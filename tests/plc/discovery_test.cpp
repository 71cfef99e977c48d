// Discovery ticks, the answers, the PLC list and the choice, with stand-ins on loopback.
#include "PlcFixture.h"

#include "plc/Discovery.h"
#include "plc/PlcList.h"
#include "plc/Tfrm_PLCler.h"
#include "platform/clock/Clock.h"

#include <QFileInfo>
#include <QTest>
#include <QToolButton>
#include <QUdpSocket>

using testsupport::PlcTest;

namespace {

// What one run of runTicks leaves behind: the number of datagrams sent, the tick that ended it
// and, in order, the addresses whose bind succeeded. An address that could not be bound is missing
// from bound.
struct TickRun {
    int sends = 0;
    int ticks = 0;          // the tick that ended the discovery
    QStringList bound;
};

// Drives a PingTicker by hand, without a timer, through its three callbacks: bind an address,
// release it, send one datagram. The callbacks share isBound, and that is how a send outside a
// bind is caught.
TickRun runTicks(const QStringList& addresses, std::function<bool(const QString&)> bind)
{
    TickRun r;
    bool isBound = false;
    plc::PingTicker t({[&](const QString& a) {
                           isBound = bind(a);
                           if (isBound)
                               r.bound << a;
                           return isBound;
                       },
                       [&] { isBound = false; },
                       [&] {
                           // A send must fall between a successful bind and the release. The
                           // expectation does not stop the run, so the datagram is still counted.
                           EXPECT_TRUE(isBound) << "a datagram from an unbound socket";
                           ++r.sends;
                           return true;
                       }});
    t.start(addresses);
    // The count starts at 1 and grows after a tick that returns true, so r.ticks ends as the
    // number of the tick that returned false. The limit of 1000 keeps a ticker that does not end
    // from hanging the test; a caller comparing the tick count then fails.
    for (r.ticks = 1; r.ticks < 1000 && t.tick(); ++r.ticks) {
    }
    // The ticker has to release the last address before it reports the end.
    EXPECT_FALSE(isBound);
    return r;
}

// Twelve sends per address and one more tick that just ends the run: one address gives 12 sends
// and 13 ticks, three give 36 and 37. Binding takes no tick of its own, and an empty list ends on
// the first tick.
TEST(PingTicker, TwelveDatagramsPerAddressThenThePicker)
{
    const auto ok = [](const QString&) { return true; };
    struct Case { QStringList addresses; int sends, ticks; };
    for (const Case& c : {Case{{"10.0.0.5"}, 12, 13}, Case{{"10.0.0.5", "10.0.1.5", "10.0.2.5"}, 36, 37}, Case{{}, 0, 1}}) {
        const TickRun r = runTicks(c.addresses, ok);
        EXPECT_EQ(r.sends, c.sends) << c.addresses.join(",").toStdString();
        EXPECT_EQ(r.ticks, c.ticks) << c.addresses.join(",").toStdString();
        EXPECT_EQ(r.bound, c.addresses);
    }
}

// A failing bind is tried kBindTries times before the ticker moves on, and the address after it
// still gets its full twelve datagrams.
TEST(PingTicker, AnAddressThatCannotBeBoundIsSkipped)
{
    int tries = 0;
    const TickRun r = runTicks({"10.9.9.9", "10.0.0.5"}, [&](const QString& a) {
        if (a == QLatin1String("10.9.9.9")) {
            ++tries;
            return false;
        }
        return true;
    });
    EXPECT_EQ(tries, plc::PingTicker::kBindTries);
    EXPECT_EQ(r.sends, 12);
    EXPECT_EQ(r.bound, QStringList({"10.0.0.5"}));
    // One that never binds still ends.
    const TickRun none = runTicks({"10.9.9.9"}, [](const QString&) { return false; });
    EXPECT_EQ(none.sends, 0);
    // Each failed try takes one tick and one more ends the run, hence kBindTries + 1.
    EXPECT_EQ(none.ticks, plc::PingTicker::kBindTries + 1);
}

// Feeds answerEntry one datagram at a time. The first six bytes become the MAC, written in
// upper-case hex with colons; the sender becomes the IP, and the local address is passed through.
TEST(Discovery, AnswersAsOneTable)
{
    // The field mac doubles as the expected outcome: null means that no entry may come back.
    struct Case { QByteArray datagram; const char* sender; QStringList listed; const char* mac; };
    // PINGxx is six bytes long, so its length alone would let it pass; the PING at its start rules
    // it out. An empty string in listed does not count as the sender, and in the last row the two
    // bytes after the sixth are ignored.
    const QList<Case> cases = {
        {QByteArray("PING"), "10.0.0.7", {}, nullptr},                             // the PC's own broadcast
        {QByteArray("PINGxx"), "10.0.0.7", {}, nullptr},
        {QByteArray::fromHex("001A2B3C4D5E"), "10.0.0.7", {"10.0.0.7"}, nullptr},  // already listed
        {QByteArray::fromHex("001A2B3C4D"), "10.0.0.7", {}, nullptr},              // too short
        {QByteArray::fromHex("001A2B3C4D5E"), "10.0.0.7", {""}, "00:1A:2B:3C:4D:5E"},
        {QByteArray::fromHex("025a3c123456ffff"), "10.0.0.8", {"10.0.0.7"}, "02:5A:3C:12:34:56"},
    };
    for (const Case& c : cases) {
        const auto e = plc::answerEntry(c.datagram, QString::fromLatin1(c.sender), QStringLiteral("10.0.0.1"), c.listed);
        if (!c.mac) {
            EXPECT_FALSE(e) << c.datagram.toHex().constData();
            continue;
        }
        // Ends the test when there is no entry, since the next lines dereference it.
        ASSERT_TRUE(e);
        EXPECT_EQ(e->MAC, QString::fromLatin1(c.mac));
        EXPECT_EQ(e->IP, QString::fromLatin1(c.sender));
        EXPECT_EQ(e->localAddress, QStringLiteral("10.0.0.1"));
    }
    plc::ZutPLCData e{QStringLiteral("10.0.0.7"), QStringLiteral("00:1A:2B:3C:4D:5E"), {}, {}, {}};
    // The name line appears only when the entry has a name; without one the caption ends after the
    // IP.
    EXPECT_EQ(plc::entryCaption(2, e, QStringLiteral("Name")), QStringLiteral("2:MAC->00:1A:2B:3C:4D:5E\r\nIP  -> 10.0.0.7"));
    e.name = QStringLiteral("Press 4");
    EXPECT_EQ(plc::entryCaption(2, e, QStringLiteral("Name")),
              QStringLiteral("2:MAC->00:1A:2B:3C:4D:5E\r\nIP  -> 10.0.0.7\r\nName -> Press 4"));
    // The third number may differ, as 1 and 2 do here. The second must match as a whole: 10.1 is a
    // text prefix of 10.12, yet the pair below is not taken for one subnet.
    EXPECT_TRUE(plc::sameSubnetGuess(QStringLiteral("192.168.1.5"), QStringLiteral("192.168.2.7")));
    EXPECT_FALSE(plc::sameSubnetGuess(QStringLiteral("10.1.2.3"), QStringLiteral("10.12.0.1")));
}

class PlcListTest : public PlcTest {
protected:
    // Builds a new PlcList on each call, over the same database object, path and project password.
    plc::PlcList list() { return plc::PlcList(dm->DPLCPW, product.plcListPath(), dm->projectPassword()); }
    // The time stands still, so a stored time can be compared for equality with clock.now().
    platform::FixedClock clock;
};

// Looking up must not create the file; the first PLCPWKaydet does. The MAC is the key: two stores
// under the same one leave a single row with the later password, and xx adds the second row.
TEST_F(PlcListTest, StoreUpdatesOrAppendsAndCreatesTheFile)
{
    ASSERT_FALSE(QFileInfo::exists(product.plcListPath()));
    plc::PlcList l = list();
    EXPECT_FALSE(l.find(QStringLiteral("02:5A:3C:12:34:56")));   // no file: an empty list
    EXPECT_FALSE(QFileInfo::exists(product.plcListPath()));
    l.PLCPWKaydet(QStringLiteral("02:5A:3C:12:34:56"), QStringLiteral("1111"), clock.now());
    ASSERT_TRUE(QFileInfo::exists(product.plcListPath()));
    l.PLCPWKaydet(QStringLiteral("02:5A:3C:12:34:56"), QStringLiteral("2222"), clock.now());
    l.PLCPWKaydet(QStringLiteral("xx"), QStringLiteral("3333"), clock.now());
    EXPECT_EQ(l.find(QStringLiteral("02:5A:3C:12:34:56"))->password, QStringLiteral("2222"));
    EXPECT_EQ(l.find(QStringLiteral("xx"))->password, QStringLiteral("3333"));
    EXPECT_EQ(dm->DPLCPW.scalar(QStringLiteral("select count(*) from PLClist;")).toInt(), 2);
    EXPECT_EQ(db::parseDateTime(dm->DPLCPW.scalar(QStringLiteral("select EklemeTarih from PLClist where MACadr = 'xx';"))),
              clock.now());
    // The file opens again with the project password, as the start-up opens it.
    db::Database again = db::Database::open(product.plcListPath(), dm->projectPassword());
    EXPECT_EQ(again.scalar(QStringLiteral("select PW from PLClist where MACadr = 'xx';")).toString(), QStringLiteral("3333"));
}

// Two stand-ins on 127.0.0.2 and 127.0.0.3 answer on loopback.
class DiscoveryTest : public PlcListTest {
protected:
    void SetUp() override
    {
        PlcListTest::SetUp();
        ASSERT_TRUE(first.start({"--address", "127.0.0.2", "--discovery-port", "0", "--discovery-listen",
                                 "127.255.255.255", "--mac", "02:5A:3C:00:00:02"}));
        ASSERT_TRUE(second.start({"--address", "127.0.0.3", "--discovery-port", QString::number(first.discoveryPort),
                                  "--discovery-listen", "127.255.255.255", "--mac", "02:5A:3C:00:00:03",
                                  "--command-port", QString::number(first.commandPort), "--password", "4321"}));
        settings.setValue(platform::keys::kPlcDiscoveryPort, first.discoveryPort);
        settings.setValue(platform::keys::kPlcCommandPort, first.commandPort);
        plcList = std::make_unique<plc::PlcList>(list());
        discovery = std::make_unique<plc::PlcDiscovery>(*actions, *plcList, state, dm->language, prompts, settings,
                                                        dm->s1, clock);
    }
    // Starts a discovery as the button does, then waits up to five seconds for the picker.
    // QTest::qWaitFor keeps processing events meanwhile, so timers and sockets go on working.
    void discover()
    {
        discovery->AdvGlowButton27Click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return discovery->picker().isVisible(); }, 5000));
    }
    // Gives the index of the entry with this IP, which is also the index of its button, or -1.
    // Index 0 is the manual entry, so callers ask for a value above 0.
    int buttonOf(const QString& ip)
    {
        for (int i = 0; i < discovery->picker().entryCount(); ++i)
            if (discovery->picker().entry(i).IP == ip)
                return i;
        return -1;
    }

    testsupport::FakePlcProcess first, second;
    std::unique_ptr<plc::PlcList> plcList;
    std::unique_ptr<plc::PlcDiscovery> discovery;
};

// The stored address equals the one this controller answers from, so the choice logs in with the
// stored password and no question is scripted.
TEST_F(DiscoveryTest, TwoControllersTheChoiceLogsInToThatOne)
{
    plcList->PLCPWKaydet(QStringLiteral("02:5A:3C:00:00:03"), QStringLiteral("4321"), clock.now());
    plcList->rememberIp(QStringLiteral("02:5A:3C:00:00:03"), QStringLiteral("127.0.0.3"));
    // No where clause is needed, as the table holds just the row stored above.
    dm->DPLCPW.exec(QStringLiteral("update PLClist set PLCAD = 'Press 4';"));
    discover();
    plc::Tfrm_PLCler& p = discovery->picker();
    ASSERT_EQ(p.entryCount(), 3);   // the manual entry and two controllers, each once
    EXPECT_TRUE(p.entry(0).MAC == QLatin1String(plc::PlcDiscovery::kManualMac));
    EXPECT_TRUE(p.button(0)->text().startsWith(QLatin1String("Manual/ IP:")));
    const int two = buttonOf(QStringLiteral("127.0.0.2")), three = buttonOf(QStringLiteral("127.0.0.3"));
    ASSERT_GT(two, 0);
    ASSERT_GT(three, 0);
    EXPECT_EQ(p.entry(three).MAC, QStringLiteral("02:5A:3C:00:00:03"));
    EXPECT_EQ(p.entry(three).localAddress, QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(p.button(three)->text().endsWith(text(737) + QStringLiteral(" -> Press 4")));
    EXPECT_FALSE(p.button(two)->text().contains(QLatin1String(" -> Press")));
    EXPECT_EQ(discovery->socket()->state(), QAbstractSocket::UnconnectedState);   // unbound once shown
    EXPECT_EQ(p.windowTitle(), text(291));
    EXPECT_EQ(p.AdvGlowButton1->text(), text(412));

    p.button(three)->click();   // its stored password, its own address
    EXPECT_EQ(actions->PLCDurum.status, 1);
    EXPECT_EQ(state.connectionTarget, QStringLiteral("127.0.0.3"));
    EXPECT_EQ(actions->YerelIP, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(actions->password, QStringLiteral("4321"));
    EXPECT_TRUE(second.saw(QStringLiteral("password 4321")));
    EXPECT_FALSE(first.saw(QStringLiteral("password")));
    EXPECT_TRUE(view.lines.contains(QStringLiteral("IP  : 127.0.0.3 - MAC : 02:5A:3C:00:00:03")));
    EXPECT_FALSE(p.isVisible());
    EXPECT_FALSE(state.busy);
}

TEST_F(DiscoveryTest, AStoredPasswordGoesToANewAddressOnlyWhenAsked)
{
    // The list knows 02:5A:3C:00:00:02 at another address.
    plcList->PLCPWKaydet(QStringLiteral("02:5A:3C:00:00:02"), QStringLiteral("9052"), clock.now());
    plcList->rememberIp(QStringLiteral("02:5A:3C:00:00:02"), QStringLiteral("127.0.0.9"));
    discover();
    const int two = buttonOf(QStringLiteral("127.0.0.2"));
    ASSERT_GT(two, 0);
    prompts.expectQuestion(QStringLiteral("127.0.0.9"), platform::Prompts::Answer::No);
    discovery->picker().button(two)->click();
    EXPECT_FALSE(first.saw(QStringLiteral("password")));
    EXPECT_TRUE(discovery->picker().isVisible());   // the picker stays for another choice
    // The No is not remembered: the same button asks again, and the Yes lets the stored password
    // go out.
    prompts.expectQuestion(QStringLiteral("127.0.0.9"), platform::Prompts::Answer::Yes);
    discovery->picker().button(two)->click();
    EXPECT_EQ(actions->PLCDurum.status, 1);
    EXPECT_EQ(plcList->find(QStringLiteral("02:5A:3C:00:00:02"))->lastIp, QStringLiteral("127.0.0.2"));
}

// No answer stands behind the manual entry, so its address and port come from statikip and
// statikport, and its password from the row with MAC xx. The discovery is started by
// ActUploadExecute here, so the choice leads on to the upload hook.
TEST_F(DiscoveryTest, TheManualEntryUsesTheStaticAddressAndThePasswordStoredUnderXx)
{
    dm->s1.exec(QStringLiteral("update GenelAyar set statikip = '127.0.0.3', statikport = ?;"), {QString::number(first.commandPort)});
    plcList->PLCPWKaydet(QStringLiteral("xx"), QStringLiteral("4321"), clock.now());
    QStringList uploads;
    // Records the target at the moment of the call, which shows that the upload runs once and
    // after the connection target was set.
    discovery->hooks.upload = [&] { uploads << state.connectionTarget; };
    prompts.expectQuestion(text(242), platform::Prompts::Answer::Ok);
    discovery->ActUploadExecute();
    ASSERT_TRUE(QTest::qWaitFor([&] { return discovery->picker().isVisible(); }, 5000));
    EXPECT_TRUE(discovery->picker().button(0)->text().contains(QStringLiteral("127.0.0.3/ Port:%1").arg(first.commandPort)));
    discovery->picker().button(0)->click();
    // A controller that answered brings its localAddress; the manual entry leaves this fixed text
    // instead.
    EXPECT_EQ(actions->YerelIP, QStringLiteral("000.000.000.000"));
    EXPECT_EQ(actions->macAddress, QStringLiteral("xx"));
    EXPECT_EQ(actions->PLCDurum.status, 1);
    EXPECT_EQ(uploads, QStringList({"127.0.0.3"}));
}

// While busy, both starters return without a prompt. With an online link the button shows message
// 515. MenuItem4Click runs after that flag is cleared and gets as far as question 290, where
// Cancel ends it.
TEST_F(DiscoveryTest, StartersAreRefusedWhileBusyOrOnline)
{
    state.busy = true;
    discovery->AdvGlowButton27Click();
    discovery->MenuItem4Click();
    EXPECT_FALSE(discovery->running());
    state.busy = false;
    state.onlineLink = true;
    prompts.expectMessage(text(515));
    discovery->AdvGlowButton27Click();
    state.onlineLink = false;
    prompts.expectQuestion(text(290), platform::Prompts::Answer::Cancel);
    discovery->MenuItem4Click();
    EXPECT_FALSE(discovery->running());
    // With this target the firmware action goes to the webFirmware hook, and the true it passes
    // says that the firmware comes from a file.
    state.connectionTarget = QStringLiteral("REMXPLC");
    QList<bool> web;
    discovery->hooks.webFirmware = [&](bool fromFile) { web << fromFile; };
    discovery->PLCFirmwareDosyadanykle1Click();
    EXPECT_EQ(web, QList<bool>({true}));
}

} // namespace
