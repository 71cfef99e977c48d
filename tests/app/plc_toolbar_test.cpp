// The PLC tool bar of the main window against the controller stand-in.
#include "FakePlcProcess.h"
#include "WindowFixture.h"

#include "plc/Discovery.h"
#include "plc/PlcActions.h"
#include "plc/Tfrm_PLCler.h"
#include "platform/settings/SettingKeys.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

namespace {

// Follows the tool bar's enabled state through the life of a controller link: off at start, on
// after a pick, off again when the channel drops. A separate process plays the controller, and its
// ports reach the window through the settings. Discovery runs in the event loop, so tests wait for
// the picker before touching it. Start-page items begin with a question, and its answer decides
// whether a discovery starts.
class PlcToolBarTest : public testsupport::WindowTest {
protected:
    void SetUp() override
    {
        namespace k = platform::keys;
        // The short times are stored before the base SetUp, so they are already there for anything
        // that reads them while the window is set up.
        settings.setValue(k::kPlcGreetingWaitMs, 5);
        settings.setValue(k::kPlcDiscoveryTickMs, 10);
        settings.setValue(k::kPlcReadTimeoutMs, 1500);
        WindowTest::SetUp();
    }
    // A widget's own state, whether or not its page is enabled.
    static bool on(QWidget* w) { return w->isEnabledTo(w->parentWidget()); }
    QToolButton* button(const char* name) { return form->findChild<QToolButton*>(QString::fromLatin1(name)); }
    QAction* action(const char* name) { return form->findChild<QAction*>(QString::fromLatin1(name)); }
    bool plcButtonsOn()
    {
        // Buttons are tested with on() because isEnabled() is also false when a parent is
        // disabled, which would hide the button's own state behind that of its page.
        return action("ActPLCStart")->isEnabled() && action("ActStop")->isEnabled() && action("ActDownload")->isEnabled() &&
               on(button("AdvGlowButton32")) && on(button("AdvGlowButton34")) &&
               on(button("AdvGlowButton15")) && on(button("AdvGlowButton26"));
    }
    // Not the opposite of plcButtonsOn: all seven items must be off, so a half-switched bar fails
    // both checks.
    bool plcButtonsOff()
    {
        return !action("ActPLCStart")->isEnabled() && !action("ActStop")->isEnabled() && !action("ActDownload")->isEnabled() &&
               !on(button("AdvGlowButton32")) && !on(button("AdvGlowButton34")) &&
               !on(button("AdvGlowButton15")) && !on(button("AdvGlowButton26"));
    }
};

TEST_F(PlcToolBarTest, TheSettingsMenuAndTheShortcuts)
{
    QToolButton* settingsButton = button("AdvGlowButton27");
    ASSERT_TRUE(settingsButton);
    // In this mode the arrow opens the menu while the button keeps its own click, which the next
    // test uses to start discovery.
    EXPECT_EQ(settingsButton->popupMode(), QToolButton::MenuButtonPopup);
    QStringList names;
    for (QAction* a : settingsButton->menu()->actions())
        names << a->objectName();
    EXPECT_EQ(names, QStringList({"ActNetWorkSifreSet", "ActPLCRst", "ActPLCIPAyar", "ActPLCConfig", "Uploadetkin1", "ActManip"}));
    EXPECT_EQ(action("ActPLCStart")->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(action("ActStop")->shortcut(), QKeySequence(Qt::Key_F6));
    EXPECT_TRUE(button("AdvGlowButton15")->isCheckable());
    EXPECT_EQ(action("ActPLCRst")->text(), text(4102));
    // No channel at start: only the settings button.
    EXPECT_TRUE(plcButtonsOff());
    EXPECT_TRUE(on(settingsButton));
    action("ActPLCConfig")->trigger();   // does nothing yet
}

TEST_F(PlcToolBarTest, DiscoveryPickLinkAndADroppedChannel)
{
    testsupport::FakePlcProcess fake;
    // Port 0 lets the system choose a free port, and the address stays within the loopback range.
    // The last option makes the process close the channel after a stop command.
    ASSERT_TRUE(fake.start({"--address", "127.0.0.2", "--discovery-port", "0", "--discovery-listen", "127.255.255.255",
                            "--drop-after", "stop"}));
    // The ports are known only once the process has started, and they must be in the settings
    // before the click that begins discovery.
    settings.setValue(platform::keys::kPlcDiscoveryPort, fake.discoveryPort);
    settings.setValue(platform::keys::kPlcCommandPort, fake.commandPort);
    form->setProjectLoaded(true);   // the editor page with the tool bar
    button("AdvGlowButton27")->click();
    plc::Tfrm_PLCler& picker = form->discovery().picker();
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker.isVisible(); }, 5000));
    ASSERT_EQ(picker.entryCount(), 2);
    picker.button(1)->click();
    EXPECT_EQ(form->plc().PLCDurum.status, 1);
    EXPECT_TRUE(plcButtonsOn());
    EXPECT_TRUE(form->frame().Memo1->toPlainText().contains(QStringLiteral("IP  : 127.0.0.2 - MAC : 02:5A:3C:12:34:56")));

    // Checked beforehand, so that finding it unchecked later proves the drop reset it.
    button("AdvGlowButton15")->setChecked(true);
    action("ActStop")->trigger();   // the stand-in drops the channel on "stop"
    // There is no wait here, so the lost channel must be fully handled by the time trigger()
    // returns.
    EXPECT_TRUE(plcButtonsOff());
    EXPECT_FALSE(button("AdvGlowButton15")->isChecked());
    EXPECT_TRUE(on(button("AdvGlowButton27")));
    // The busy flag has to be released even though the command ended with a lost channel.
    EXPECT_FALSE(state.busy);
}

TEST_F(PlcToolBarTest, TheStartPageItemsStartTheirDiscoveries)
{
    // Cancelling is tried on the first two items and must raise nothing further. Only the third
    // question is answered with Ok.
    prompts.expectQuestion(text(242), platform::Prompts::Answer::Cancel);
    form->frame().PLCdenyukle1->trigger();
    prompts.expectQuestion(text(290), platform::Prompts::Answer::Cancel);
    form->frame().Firmwarekontrol1->trigger();
    prompts.expectQuestion(text(290), platform::Prompts::Answer::Ok);
    form->frame().Firmwaredosya1->trigger();
    EXPECT_EQ(form->discovery().AramaModu, QStringLiteral("UPGL"));
    EXPECT_TRUE(form->discovery().running());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->discovery().picker().isVisible(); }, 5000));
    form->discovery().picker().FormKeyPress(Qt::Key_Escape);
    EXPECT_FALSE(form->discovery().picker().isVisible());
}

} // namespace
