// The PLC settings dialogs: their address and clock conversions as tables, and the dialogs
// against the stand-in (password change, both ifconfig forms, the clock) and the manual
// address dialog's second opening.
#include "PlcFixture.h"
#include "plc/PlcSettingsDialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Checks each conversion as a plain function, with no dialog and no connection, so a failure here
// points at the conversion and not at a form that uses it.
TEST(SettingsConversions, AddressesHostsAndTheClock)
{
    const std::pair<const char*, const char*> hex[] = {
        {"192.168.1.100", "6401A8C0"}, {"10.0.0.1", "0100000A"}, {"010.000.000.001", "0100000A"},
        {" 255. 255.255.0", "00FFFFFF"}, {"0.0.0.0", "00000000"}};
    for (const auto& [dotted, h] : hex) {
        SCOPED_TRACE(dotted);
        const std::optional<QList<int>> o = plc::dottedOctets(QString::fromLatin1(dotted));
        ASSERT_TRUE(o);
        EXPECT_EQ(plc::hexAddress(*o), QString::fromLatin1(h));
    }
    // Refused in turn: an octet above 255, too few octets, letters, too many octets, a mask left
    // blank and a negative octet. The result is then an empty optional, so callers must test it
    // before they use the octets.
    for (const char* bad : {"256.0.0.1", "1.2.3", "a.b.c.d", "1.2.3.4.5", "   .   .   .   ", "1.-2.3.4"})
        EXPECT_FALSE(plc::dottedOctets(QString::fromLatin1(bad))) << bad;
    // The way back reverses the bytes again: 64 01 A8 C0 is read from its end as 192.168.1.100.
    EXPECT_EQ(plc::dottedFromHex(QStringLiteral("6401A8C0")), QStringLiteral("192.168.1.100"));

    // Parsing only drops the 0x prefix. The fields keep the reversed hex digits, which still have
    // to go through dottedFromHex before they can be shown.
    const plc::IfconfigKaydi k =
        plc::parseIfconfig(QStringLiteral("IP: 0x6401A8C0 Netmask: 0x00FFFFFF Gateway: 0x0101A8C0 DNS: 0x00000000"));
    EXPECT_EQ(k.IP, QStringLiteral("6401A8C0"));
    EXPECT_EQ(k.Maske, QStringLiteral("00FFFFFF"));
    EXPECT_EQ(k.Gecit, QStringLiteral("0101A8C0"));
    EXPECT_EQ(k.DNS, QStringLiteral("00000000"));

    // Four numeric groups are rewritten without leading zeros, while text that is not numeric
    // passes unchanged, even with three dots in it. A numeric address with an octet out of range
    // is refused and not taken for a host name.
    EXPECT_EQ(plc::normaliseHost(QStringLiteral("192.168.001.010")), QStringLiteral("192.168.1.10"));
    EXPECT_EQ(plc::normaliseHost(QStringLiteral("plc.example")), QStringLiteral("plc.example"));
    EXPECT_EQ(plc::normaliseHost(QStringLiteral("a1.b2.c3.d4")), QStringLiteral("a1.b2.c3.d4"));
    EXPECT_FALSE(plc::normaliseHost(QStringLiteral("300.1.1.1")));

    // The last figure is the weekday counted from Sunday as 1. Qt counts from Monday as 1, so the
    // number has to be shifted: Wednesday, 3 April 2024, is 3 in Qt and 4 here, and Sunday wraps
    // from 7 to 1. The date is day, month, two-digit year.
    EXPECT_EQ(plc::settimeCommand(QDateTime(QDate(2024, 4, 3), QTime(9, 5, 7))), QStringLiteral("settime 09:05:07 03-04-24 4"));
    EXPECT_EQ(plc::settimeCommand(QDateTime(QDate(2024, 4, 7), QTime(23, 0, 0))).right(1), QStringLiteral("1")) << "Sunday";
    EXPECT_EQ(plc::settimeCommand(QDateTime(QDate(2024, 4, 6), QTime(23, 0, 0))).right(1), QStringLiteral("7")) << "Saturday";

    // The 0x prefix is optional, either letter case is read, and empty text counts as 0 and not as
    // an error.
    for (const auto& [t, v] : {std::pair{"1A", 26}, {"0x1A", 26}, {"", 0}, {"ff", 255}})
        EXPECT_EQ(plc::Tfrm_ipconfig::hextointd(QString::fromLatin1(t)), quint64(v)) << t;
}

class SettingsDialogsTest : public testsupport::PlcTest {
protected:
    void login()
    {
        actions->check();
        ASSERT_EQ(actions->PLCDurum.status, 1);
    }
};

// Follows one new password to the places it must reach: the command sent, the store hook and
// actions->password, which the second half then uses to judge a log-in.
TEST_F(SettingsDialogsTest, PasswordChangeStoresAndCloses)
{
    startPlc();
    login();
    plc::Tfrm_PLCpassword dialog(*actions, dm->language, prompts);
    QStringList stored;
    // Records the address and the password as one string, so a single comparison shows that the
    // hook ran once and with both values in the right order.
    dialog.storePassword = [&](const QString& mac, const QString& pw) { stored << mac + QLatin1Char('=') + pw; };
    // The first argument picks the mode: SifreSet changes the password and SifreGir logs in. The
    // two modes differ in their window title, 383 against 384.
    dialog.open(QStringLiteral("SifreSet"), actions->password);
    EXPECT_EQ(dialog.edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.AdvGlowButton1->text(), text(381));
    EXPECT_EQ(dialog.windowTitle(), text(383));
    dialog.edit->setText(QStringLiteral("7788"));
    // The messages come up during the click itself, so both have to be queued before it.
    prompts.expectMessage(text(379));
    prompts.expectMessage(text(380));
    dialog.AdvGlowButton1Click();
    EXPECT_TRUE(fake.saw(QStringLiteral("cmd passwd 7788")));
    EXPECT_EQ(stored, QStringList{QStringLiteral("02:5A:3C:12:34:56=7788")});
    EXPECT_EQ(actions->password, QStringLiteral("7788"));
    EXPECT_FALSE(dialog.isVisible());

    // The log-in mode with the new password; a wrong one gives 377.
    dialog.open(QStringLiteral("SifreGir"), QString());
    EXPECT_EQ(dialog.windowTitle(), text(384));
    dialog.edit->setText(QStringLiteral("nope"));
    prompts.expectMessage(text(377));
    // A wrong password in log-in mode still closes the dialog, unlike a refused change, and leaves
    // the password in use as it was.
    dialog.AdvGlowButton1Click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(actions->password, QStringLiteral("7788"));
}

// When the PLC refuses, nothing may be stored: a saved password that the PLC did not take would no
// longer match it.
TEST_F(SettingsDialogsTest, RefusedPasswordChangeKeepsTheDialogOpen)
{
    startPlc({QStringLiteral("--reply"), QStringLiteral("passwd=Not allowed")});
    login();
    plc::Tfrm_PLCpassword dialog(*actions, dm->language, prompts);
    int stores = 0;
    dialog.storePassword = [&](const QString&, const QString&) { ++stores; };
    dialog.open(QStringLiteral("SifreSet"), actions->password);
    dialog.edit->setText(QStringLiteral("7788"));
    dialog.AdvGlowButton1Click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(stores, 0);
    // Still the password from before the attempt, not the 7788 that was typed.
    EXPECT_EQ(actions->password, QStringLiteral("9052"));
}

// Opens one dialog three times with different replies, so the choice of form must come from the
// current reply and not from what the last opening left behind.
TEST_F(SettingsDialogsTest, IfconfigStaticAutomaticAndARefusedOctet)
{
    startPlc();
    login();
    plc::Tfrm_ipconfig dialog(*actions, dm->language, prompts);
    actions->ifconfigReply = QStringLiteral("IP: 0x00000000 Netmask: 0x00000000 Gateway: 0x00000000 DNS: 0x00000000");
    dialog.open();
    EXPECT_TRUE(dialog.automatic->isChecked());
    EXPECT_FALSE(dialog.panel->isEnabled());
    EXPECT_TRUE(dialog.ipEdit->text().isEmpty());
    EXPECT_FALSE(dialog.dnsEdit->isEnabled());
    dialog.close();

    // An address other than zero selects the fixed form, and the fields show it in dotted order.
    actions->ifconfigReply = QStringLiteral("IP: 0x6401A8C0 Netmask: 0x00FFFFFF Gateway: 0x0101A8C0 DNS: 0x00000000");
    dialog.open();
    EXPECT_TRUE(dialog.fixed->isChecked());
    EXPECT_EQ(dialog.ipEdit->text(), QStringLiteral("192.168.1.100"));
    // An octet above 255: selected, nothing sent.
    dialog.gatewayEdit->setText(QStringLiteral("192.168.1.256"));
    dialog.AdvGlowButton3Click();
    EXPECT_TRUE(dialog.isVisible());
    // The whole text is selected, so the user's next typing replaces the refused address.
    EXPECT_EQ(dialog.gatewayEdit->selectedText(), dialog.gatewayEdit->text());
    // The blank after ifconfig matters: it limits the search to the command with arguments, the
    // one that changes the settings.
    EXPECT_FALSE(fake.saw(QStringLiteral("cmd ifconfig ")));
    dialog.gatewayEdit->setText(QStringLiteral("192.168.001.001"));
    dialog.AdvGlowButton3Click();
    EXPECT_FALSE(fake.waitForLine(QStringLiteral("cmd ifconfig 6401A8C0 00FFFFFF 0101A8C0 00000000")).isEmpty());
    // The field was rewritten without the leading zeros on the way to sending.
    EXPECT_EQ(dialog.gatewayEdit->text(), QStringLiteral("192.168.1.1"));
    EXPECT_FALSE(dialog.isVisible());
    // Applying new settings drops the connection, which is why the next part has to log in again.
    EXPECT_FALSE(actions->channel().hasSocket());
    EXPECT_FALSE(fake.saw(QStringLiteral("cmd reboot")));

    // Automatic with a DNS server: the zero form, one line, then reboot.
    login();
    // Read from its end, 0808080A is 10.8.8.8. A DNS value other than zero selects the fixed DNS
    // choice independently of how the address is set.
    actions->ifconfigReply = QStringLiteral("IP: 0x6401A8C0 Netmask: 0x00FFFFFF Gateway: 0x0101A8C0 DNS: 0x0808080A");
    dialog.open();
    EXPECT_TRUE(dialog.dnsFixed->isChecked());
    EXPECT_EQ(dialog.dnsEdit->text(), QStringLiteral("10.8.8.8"));
    // click() is used because it emits the button's clicked signal as a user's click would.
    dialog.automatic->click();
    EXPECT_FALSE(dialog.panel->isEnabled());
    dialog.AdvGlowButton3Click();
    // Automatic sends zeros for address, mask and gateway, although the form was opened with real
    // ones, but the chosen DNS server is still sent.
    EXPECT_FALSE(fake.waitForLine(QStringLiteral("cmd ifconfig 00000000 00000000 00000000 0808080A")).isEmpty());
    EXPECT_FALSE(fake.waitForLine(QStringLiteral("cmd reboot")).isEmpty());
    EXPECT_FALSE(actions->channel().hasSocket());
}

// The stored row fills the fields on the first opening only. Later openings keep the text in the
// fields, saved or not.
TEST_F(SettingsDialogsTest, ManualAddressKeepsWhatWasLeftOnTheSecondOpening)
{
    // Has to be in the table before the first open(), the one that reads it.
    dm->s1.exec(QStringLiteral("UPDATE GenelAyar SET statikip = '127.0.0.3', statikport = '2323'"));
    plc::Tfrm_ipman dialog(dm->s1, dm->language);
    dialog.open();
    EXPECT_EQ(dialog.hostEdit->text(), QStringLiteral("127.0.0.3"));
    EXPECT_EQ(dialog.portEdit->text(), QStringLiteral("2323"));
    dialog.hostEdit->setText(QStringLiteral("left here"));
    dialog.AdvGlowButton2Click();
    dialog.open();
    EXPECT_EQ(dialog.hostEdit->text(), QStringLiteral("left here"));
    dialog.hostEdit->setText(QStringLiteral("300.1.1.1"));
    dialog.AdvGlowButton3Click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dm->s1.scalar(QStringLiteral("SELECT statikip FROM GenelAyar")).toString(), QStringLiteral("127.0.0.3"));
    dialog.hostEdit->setText(QStringLiteral("192.168.001.010"));
    dialog.AdvGlowButton3Click();
    EXPECT_FALSE(dialog.isVisible());
    // The normalised form is what gets stored, not the text as typed. The port was not edited and
    // keeps its value.
    EXPECT_EQ(dm->s1.scalar(QStringLiteral("SELECT statikip FROM GenelAyar")).toString(), QStringLiteral("192.168.1.10"));
    EXPECT_EQ(dm->s1.scalar(QStringLiteral("SELECT statikport FROM GenelAyar")).toString(), QStringLiteral("2323"));
}

// Covers the clock dialog's three paths: the PLC's time is read at opening, this machine's time is
// sent by the first button, and Escape closes.
TEST_F(SettingsDialogsTest, ClockReadAndSet)
{
    startPlc();
    login();
    const QDateTime now(QDate(2024, 4, 3), QTime(9, 5, 7));
    // The time source is passed in as a function, so the command expected below is fixed. The
    // function refers to now, which must therefore outlive the dialog.
    plc::Tfrm_rtc dialog(*actions, dm->language, prompts, [&] { return now; });
    dialog.open();
    // Only the start is compared, because the rest of the line depends on the time the PLC
    // reports.
    EXPECT_TRUE(dialog.clock->text().startsWith(text(608)));
    EXPECT_EQ(dialog.AdvGlowButton2->text(), text(412));
    dialog.AdvGlowButton1Click();
    EXPECT_FALSE(fake.waitForLine(QStringLiteral("cmd settime 09:05:07 03-04-24 4")).isEmpty());
    dialog.FormKeyPress(Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(SettingsDialogsTest, ClockFailedShowsItsText)
{
    // The PLC does answer here, with a clock failure. That is shown inside the dialog and raises
    // no message, in contrast to a read that times out.
    startPlc({QStringLiteral("--clock-failed")});
    login();
    plc::Tfrm_rtc dialog(*actions, dm->language, prompts, [] { return QDateTime::currentDateTime(); });
    dialog.open();
    EXPECT_EQ(dialog.clock->text(), text(613));
}

TEST_F(SettingsDialogsTest, ClockReadThatTimesOutIsTheGeneralError)
{
    startPlc({QStringLiteral("--silent-after"), QStringLiteral("time")});
    login();
    // Shortens the wait for an answer, so the time-out comes quickly.
    shortReads(200);
    plc::Tfrm_rtc dialog(*actions, dm->language, prompts, [] { return QDateTime::currentDateTime(); });
    prompts.expectMessage(text(236));
    dialog.open();
    // A time-out also closes the connection, so a late answer cannot be read as the reply to a
    // later command.
    EXPECT_FALSE(actions->channel().hasSocket());
}

} // namespace
