#pragma once
// The PLC operations on a product folder of the test's own, against fakeplc on loopback.
// The settings keep discovery on loopback whatever a test does, and the waits short.

#include "FakePlcProcess.h"
#include "ProjectFixture.h"
#include "plc/PlcActions.h"
#include "platform/prompts/ScriptedPrompts.h"
#include "platform/settings/SettingKeys.h"

#include <memory>

namespace testsupport {

// Records what the operations show.
class RecordingPlcView : public plc::PlcView {
public:
    void log(const QString& line) override { lines << line; }
    void clearLog() override { lines.clear(); ++clears; }
    void setPlcButtons(bool connected) override { buttons << connected; }
    bool help(int topic) override { helpAsked << topic; return helpMode; }
    void setBusyCursor(bool busy) override { cursor = busy; }

    QStringList lines;
    QList<bool> buttons;
    QList<int> helpAsked;
    bool helpMode = false;
    bool cursor = false;
    int clears = 0;
};

// Writes the loopback discovery settings and short waits.
inline void loopbackPlcSettings(platform::Settings& s)
{
    namespace k = platform::keys;
    s.setValue(k::kPlcDiscoveryBroadcast, QStringLiteral("127.255.255.255"));
    s.setValue(k::kPlcDiscoveryLocalAddresses, QStringLiteral("127.0.0.1"));
    s.setValue(k::kPlcConnectTimeoutMs, 2000);
    s.setValue(k::kPlcReadTimeoutMs, 1500);
    s.setValue(k::kPlcGreetingWaitMs, 5);
    s.setValue(k::kPlcShortWaitMs, 5);
    s.setValue(k::kPlcDiscoveryTickMs, 10);
    s.sync();
}

class PlcTest : public ProjectTest {
protected:
    void SetUp() override
    {
        loopbackPlcSettings(settings);
        ProjectTest::SetUp();
        prompts.setFailureHandler([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
        actions = std::make_unique<plc::PlcActions>(state, dm->language, prompts, view, plc::ChannelTiming::from(settings));
    }
    void TearDown() override { EXPECT_EQ(prompts.remaining(), 0); }

    // Starts a stand-in and points the selection at it.
    void startPlc(QStringList arguments = {})
    {
        ASSERT_TRUE(fake.start(arguments));
        state.connectionTarget = QStringLiteral("127.0.0.1");
        actions->PLCPort = QString::number(fake.commandPort);
        actions->YerelIP = QStringLiteral("127.0.0.1");
        actions->password = QStringLiteral("9052");
        actions->macAddress = QStringLiteral("02:5A:3C:12:34:56");
    }
    QString text(int id) { return dm->language.caption(core::TXT(id)); }
    void shortReads(int ms)
    {
        plc::ChannelTiming t = actions->timing();
        t.readMs = ms;
        actions->setTiming(t);
    }

    platform::ScriptedPrompts prompts;
    RecordingPlcView view;
    std::unique_ptr<plc::PlcActions> actions;
    FakePlcProcess fake;
};

} // namespace testsupport
