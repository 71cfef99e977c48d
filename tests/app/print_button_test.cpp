// The print button of the editor page and the print window on the main window.

#include "WindowFixture.h"
#include "ladder/LadderEditor.h"
#include "ladder/Tfrm_print.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Clicks the print button with real mouse events and checks what follows: a refusal message while
// a link or simulation is on, a help topic in help mode, and otherwise a modal print window whose
// PDF is read back as text. SetUp opens a new project and finds the button by object name before a
// test body runs. Answers to prompts are queued before the click that raises them.
class PrintButtonTest : public testsupport::WindowTest {
protected:
    QToolButton* button = nullptr;

    void SetUp() override
    {
        WindowTest::SetUp();
        state.projectPath = home.file(QStringLiteral("p.vrp"));
        ASSERT_TRUE(form->YeniProjeYap(state.projectPath));
        button = form->findChild<QToolButton*>(QStringLiteral("AdvGlowButton35"));
        ASSERT_NE(button, nullptr);
    }
};

} // namespace

TEST_F(PrintButtonTest, OnTheEditorPageWithItsText)
{
    EXPECT_TRUE(form->frame().AdvOfficePage2->isAncestorOf(button));
    EXPECT_EQ(button->text(), text(442));
}

TEST_F(PrintButtonTest, RefusedWhileLinkOrSimulationRuns)
{
    // Each pass sets one flag and clears the other, so each state has to refuse the print by
    // itself.
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which == 0 ? "link" : "simulation");
        state.onlineLink = which == 0;
        state.simulation = which == 1;
        prompts.expectMessage(text(515));
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_FALSE(form->frmPrint().isVisible());
    }
}

TEST_F(PrintButtonTest, HelpModeShowsTheTopic)
{
    QFile f(home.file(QStringLiteral("help.chm")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    form->helpGate().setHelpFile(f.fileName());
    // Calling this handler puts the window in help mode, so the next click on the print button
    // ends in topic 1024 at the shell and the print window stays closed.
    form->AdvGlowButton39Click();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(shell.calls().size(), 1);
    EXPECT_EQ(shell.calls().at(0).topic, 1024);
    EXPECT_FALSE(form->frmPrint().isVisible());
}

TEST_F(PrintButtonTest, PrintsTheSubprogramOnScreen)
{
    QTest::mouseClick(button, Qt::LeftButton);
    ladder::Tfrm_print& window = form->frmPrint();
    ASSERT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isModal());
    EXPECT_TRUE(window.CheckLadder->isChecked());

    platform::ScriptedPrompts::PrintChoice choice;
    choice.pdfFile = home.file(QStringLiteral("ladder.pdf"));
    prompts.expectPrint(choice);
    window.AdvGlowButton2->click();
    EXPECT_FALSE(window.isVisible());
    ASSERT_TRUE(QFileInfo::exists(choice.pdfFile));
    // The print-to-file name first offered lies in the project's folder.
    ASSERT_EQ(prompts.printFilesShown().size(), 1);
    EXPECT_EQ(QFileInfo(prompts.printFilesShown().front()).absolutePath(), QFileInfo(state.projectPath).absolutePath());

    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {choice.pdfFile, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString printed = QString::fromUtf8(pdftotext.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("Sayfa 1")));
    EXPECT_TRUE(printed.contains(text(234))) << printed.toStdString();   // the first subprogram's name
    // The date of the window's clock.
    EXPECT_TRUE(printed.contains(ladder::printDate(QDate(2026, 12, 21), window.locale))) << printed.toStdString();
}
