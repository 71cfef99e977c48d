// The context-help gate and the status-log line.

#include "core/HelpGate.h"
#include "platform/prompts/ScriptedPrompts.h"
#include "platform/shell/Shell.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

// Runs the help gate against a recording shell and scripted prompts instead of a desktop and
// message boxes, and checks the status-log line. The gate tests write a small real file to a
// temporary folder, because showing the help and reporting it missing depend on what is on disk.
// HelpGoster answers true when the click was spent on help and false when the action should run.
// Expected messages are queued before the call that raises them.
TEST(HelpGate, GatedActionShowsItsTopicOnceThenRuns)
{
    QTemporaryDir dir;
    const QString help = dir.filePath(QStringLiteral("talosoft_Eng.chm"));
    QFile f(help);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("help");
    f.close();
    platform::RecordingShell shell;
    platform::ScriptedPrompts prompts;
    core::HelpGate gate(shell, prompts, help);
    int left = 0;
    gate.setOnLeave([&] { ++left; });

    EXPECT_FALSE(gate.HelpGoster(1020)) << "outside help mode the action runs";
    EXPECT_TRUE(shell.calls().isEmpty());

    gate.enterHelpMode();
    EXPECT_TRUE(gate.HelpGoster(1020));
    ASSERT_EQ(shell.calls().size(), 1);
    EXPECT_EQ(shell.calls().first().topic, 1020);
    EXPECT_EQ(left, 1);
    EXPECT_FALSE(gate.helpMode());
    EXPECT_FALSE(gate.HelpGoster(1020)) << "clicked again, it runs";

    // A missing help file is reported, and help mode still ends.
    gate.setHelpFile(dir.filePath(QStringLiteral("missing.chm")));
    prompts.expectMessage(QStringLiteral("Help file not found"));
    gate.enterHelpMode();
    EXPECT_TRUE(gate.HelpGoster(1060));
    EXPECT_FALSE(gate.helpMode());
    // Both checks are needed: the first shows that the queued message was really asked for, the
    // second that the prompts recorded no mismatch.
    EXPECT_EQ(prompts.remaining(), 0);
    EXPECT_TRUE(prompts.failures().isEmpty());
}

TEST(HelpGate, AFileWithoutAViewerIsNotReportedAsMissing)
{
    QTemporaryDir dir;
    const QString help = dir.filePath(QStringLiteral("talosoft.chm"));
    QFile f(help);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("help");
    f.close();
    platform::RecordingShell shell;
    shell.setResult(false);   // the desktop has no program for the file
    platform::ScriptedPrompts prompts;
    core::HelpGate gate(shell, prompts, help);
    prompts.expectMessage(QStringLiteral("No program could be started to show the help file:\n") + help);
    gate.show(2500);
    EXPECT_FALSE(prompts.shown().last().contains(QStringLiteral("not found")));

    gate.setHelpFile(dir.filePath(QStringLiteral("gone.chm")));
    prompts.expectMessage(QStringLiteral("Help file not found\n") + dir.filePath(QStringLiteral("gone.chm")));
    gate.show(2500);
    EXPECT_EQ(prompts.remaining(), 0);
    EXPECT_TRUE(prompts.failures().isEmpty());
}

TEST(StatusLog, LineFormat)
{
    EXPECT_EQ(core::statusLine(QTime(9, 5, 7), QStringLiteral("Build started")), QStringLiteral(">09:05:07 Build started"));
    // The times lie 980 ms apart within one second. Milliseconds are dropped, not rounded:
    // rounding .990 up would turn 23:59:59 into 00:00:00 and the lines would differ.
    EXPECT_EQ(core::statusLine(QTime(23, 59, 59, 10), QStringLiteral("a")), core::statusLine(QTime(23, 59, 59, 990), QStringLiteral("a")))
        << "two lines in the same second carry the same time";
}
