#pragma once
// The main window whose simulator block has a name of the test's own, so that tests in
// parallel never share one; the block is removed before the test and after it.

#include "WindowFixture.h"
#include "plc/SimulationRun.h"
#include "platform/settings/SettingKeys.h"
#include "platform/shm/SharedMemory.h"

#include <QCoreApplication>

namespace testsupport {

class SimulatorWindowTest : public WindowTest {
protected:
    QString blockName;

    void SetUp() override
    {
        static int serial = 0;
        WindowTest::SetUp();
        blockName = QStringLiteral("/talo_window_%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
        platform::removeSharedMemory(blockName);
        settings.setValue(QString::fromLatin1(platform::keys::kSimulatorSharedMemoryName), blockName);
    }
    void TearDown() override
    {
        form->simulation().stop();
        WindowTest::TearDown();
        form.reset();
        platform::removeSharedMemory(blockName);
    }
};

} // namespace testsupport
