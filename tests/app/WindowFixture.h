#pragma once
// The main window on a product folder of the test's own, with scripted prompts, a recording
// shell and a fixed clock; every expected prompt must have been shown by the end.

#include "ProjectFixture.h"
#include "app/TForm1.h"
#include "platform/clock/Clock.h"
#include "platform/prompts/ScriptedPrompts.h"
#include "platform/shell/Shell.h"

#include <memory>

namespace testsupport {

class WindowTest : public ProjectTest {
protected:
    platform::ScriptedPrompts prompts;
    platform::RecordingShell shell;
    platform::FixedClock clock{QDateTime(QDate(2026, 12, 21), QTime(9, 30, 0))};
    std::unique_ptr<TForm1> form;
    int modalShows = 0;   // windows the form would have shown modally

    void SetUp() override
    {
        ProjectTest::SetUp();
        prompts.setFailureHandler([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
        form = std::make_unique<TForm1>(*dm, state, settings, prompts, &shell, &clock);
        form->showModal = [this](QDialog&) { ++modalShows; };
        form->formLngInit();
        form->show();
    }
    void TearDown() override { EXPECT_EQ(prompts.remaining(), 0); }

    QString text(int id) { return form->LangVer(id).Caption; }
};

} // namespace testsupport
