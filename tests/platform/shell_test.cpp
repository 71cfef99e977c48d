/*
 * Checks which help and URL requests a shell accepts, and what the recording shell keeps of them.
 * Each test gets its own temporary folder holding one small help file, so an existing path, a
 * missing path and the folder itself can be tried. The recorder's answer combines a preset result
 * with the existence of the help file, while its call list takes in refused calls too.
 */
#include "platform/shell/Shell.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::RecordingShell;
using Kind = RecordingShell::Kind;

namespace {

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs without its folder
        // and file.
        ASSERT_TRUE(dir.isValid());
        QFile file(helpFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<html></html>");
    }
    QString helpFile() const { return dir.filePath("talosoft.html"); }
    QString missingFile() const { return dir.filePath("missing.html"); }

    QTemporaryDir dir;
};

TEST_F(ShellTest, RecordingShellRecordsEveryCallInOrder)
{
    RecordingShell shell;
    EXPECT_TRUE(shell.openUrl(QUrl("https://example.test/download")));
    EXPECT_TRUE(shell.openUrl(QUrl::fromLocalFile(dir.path())));
    EXPECT_TRUE(shell.openHelp(helpFile(), 515));
    EXPECT_FALSE(shell.openHelp(missingFile(), 7));

    // The refused fourth call is listed as well, and URL calls carry topic 0.
    const QList<RecordingShell::Call> expected = {
        {Kind::Url, "https://example.test/download", 0},
        {Kind::Url, QUrl::fromLocalFile(dir.path()).toString(), 0},
        {Kind::Help, helpFile(), 515},
        {Kind::Help, missingFile(), 7},
    };
    EXPECT_EQ(shell.calls(), expected);

    shell.clear();
    EXPECT_TRUE(shell.calls().isEmpty());
}

TEST_F(ShellTest, RecordingShellResultAndMissingHelpFile)
{
    struct Row { const char* name; bool result; bool helpExists; bool expectUrl; bool expectHelp; };
    // A missing file turns only the help answer to false, while a preset result of false overrides
    // an existing file.
    const Row rows[] = {
        {"succeeds, file exists", true, true, true, true},
        {"succeeds, file missing", true, false, true, false},
        {"fails, file exists", false, true, false, false},
        {"fails, file missing", false, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingShell shell;
        shell.setResult(row.result);
        EXPECT_EQ(shell.openUrl(QUrl("https://example.test")), row.expectUrl);
        EXPECT_EQ(shell.openHelp(row.helpExists ? helpFile() : missingFile(), 1), row.expectHelp);
    }
}

TEST_F(ShellTest, HelpFileMustBeAnExistingFile)
{
    RecordingShell shell;
    EXPECT_FALSE(shell.openHelp(dir.path(), 1)) << "a folder is no help file";
    EXPECT_FALSE(shell.openHelp(QString(), 1));
    EXPECT_EQ(shell.calls().size(), 2);
}

TEST_F(ShellTest, DesktopShellRefusesAMissingHelpFile)
{
    // Returns before reaching the desktop, so nothing is started.
    platform::DesktopShell shell;
    EXPECT_FALSE(shell.openHelp(missingFile(), 1));
    EXPECT_FALSE(shell.openHelp(QString(), 1));
}

} // namespace
