#pragma once
// The main window's controller link pointed at the controller stand-in on loopback, with
// short waits, for the window tests that connect, download and upload.

#include "FakePlcProcess.h"
#include "app/TForm1.h"
#include "plc/Download.h"
#include "plc/PlcActions.h"

#include <gtest/gtest.h>

namespace testsupport {

// The window's downloads go to the started stand-in's download channel.
inline void downloadToStandIn(TForm1& form, const FakePlcProcess& fake)
{
    plc::DownloadTiming t;
    t.port = fake.downloadPort;
    t.replyTimeoutMs = 5000;
    form.downloader().setTiming(t);
}

// Links the window to the started stand-in with the controller's password and checks that
// the stand-in answered.
inline void linkToStandIn(TForm1& form, core::ProcessState& state, const FakePlcProcess& fake)
{
    state.connectionTarget = QStringLiteral("127.0.0.1");
    plc::PlcActions& p = form.plc();
    p.PLCPort = QString::number(fake.commandPort);
    p.YerelIP = QStringLiteral("127.0.0.1");
    p.password = QStringLiteral("9052");
    plc::ChannelTiming ct = p.timing();
    ct.readMs = 3000;
    ct.greetingWaitMs = 5;
    p.setTiming(ct);
    p.check();
    ASSERT_EQ(p.PLCDurum.status, 1);
}

} // namespace testsupport
