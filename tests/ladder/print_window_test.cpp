// The print window: the check-box rules, the captions and where the print button leads.

#include "EditorFixture.h"
#include "PdfReader.h"
#include "ladder/OperandPrint.h"
#include "ladder/Tfrm_print.h"
#include "platform/clock/Clock.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>

using ladder::Tfrm_print;

namespace {

// The window gets a fixed clock and a fixed locale, so the printed date is the same on every
// machine and every day.
class PrintWindowTest : public testsupport::EditorTest {
protected:
    // With the German locale set below, this day is printed as "21.12.2026", which the test of the
    // printed tables looks for.
    platform::FixedClock clock{QDateTime(QDate(2026, 12, 21), QTime(9, 30))};
    std::unique_ptr<Tfrm_print> window;
    int ladderPrints = 0;

    void SetUp() override
    {
        EditorTest::SetUp();
        window = std::make_unique<Tfrm_print>(*dm, prompts, clock);
        // Printing the ladder is replaced by a counter, so a test sees whether the button led
        // there without anything being printed.
        window->LadderPrint = [this] { ++ladderPrints; };
        window->locale = QLocale(QLocale::German, QLocale::Germany);
    }

    // The boxes are found by object name, for example CheckModuls_MB. An unknown code gives null,
    // which click() would then dereference.
    QCheckBox* type(const char* code) { return window->findChild<QCheckBox*>(QStringLiteral("CheckModuls_") + QLatin1String(code)); }
    void click(QAbstractButton* b) { b->click(); }   // as a click of the user: clicked() is emitted
};

} // namespace

TEST_F(PrintWindowTest, ControlsAndCaptions)
{
    ASSERT_NE(window->findChild<QCheckBox*>(QStringLiteral("CheckLadder")), nullptr);
    auto* group = window->findChild<QGroupBox*>(QStringLiteral("CheckModuls"));
    ASSERT_NE(group, nullptr);
    const QList<QCheckBox*> boxes = group->findChildren<QCheckBox*>();
    ASSERT_EQ(boxes.size(), 11);
    const char* captions[] = {"MI Memory integers", "MF Memory floats", "QP Outputs",      "IP Inputs",
                              "MB Memory bits",     "SB System bits",   "TM Timers",       "TV Timer values",
                              "SI System integers", "CN Counters",      "MW Memory words"};
    // typeBoxes has to be in the same order as these captions, MI first and MW last.
    for (size_t i = 0; i < 11; ++i)
        EXPECT_EQ(window->typeBoxes[i]->text(), QLatin1String(captions[i]));
    EXPECT_EQ(window->CheckLadder->text(), QStringLiteral("Ladder modul"));

    // The button captions are compared only after this call, since the first show sets them.
    window->show();
    EXPECT_EQ(window->AdvGlowButton3->text(), text(772));
    EXPECT_EQ(window->AdvGlowButton4->text(), text(773));
    EXPECT_EQ(window->AdvGlowButton2->text(), text(774));
    EXPECT_EQ(window->AdvGlowButton1->text(), text(412));
    EXPECT_EQ(window->windowTitle(), text(775));
    EXPECT_TRUE(window->localised());
    window->hide();

    // The captions are set at the first show only.
    dm->language.select(dm->lng, dm->language.current() == 1 ? 2 : 1);
    // Makes sure that caption 412 differs between the two languages; otherwise the last check
    // would prove nothing.
    ASSERT_NE(text(412), window->AdvGlowButton1->text());
    window->show();
    EXPECT_NE(window->AdvGlowButton1->text(), text(412));
}

TEST_F(PrintWindowTest, CheckBoxRules)
{
    struct Step {
        const char* what;
        std::function<void()> act;
        bool ladder;
        QStringList types;
    };
    window->show();
    // The steps run in order on one window, each starting from the state the one before left.
    // Ticking a type clears the ladder box, and clearing the last type ticks it again. Clearing
    // the ladder box by hand is the one way here to have nothing ticked.
    const Step steps[] = {
        {"shown", [] {}, true, {}},
        {"a type ticked", [&] { click(type("CN")); }, false, {"CN"}},
        {"another type", [&] { click(type("MI")); }, false, {"MI", "CN"}},
        {"one cleared", [&] { click(type("CN")); }, false, {"MI"}},
        {"the last cleared", [&] { click(type("MI")); }, true, {}},
        {"select all", [&] { click(window->AdvGlowButton3); }, false,
         {"MI", "MF", "QP", "IP", "MB", "SB", "TM", "TV", "SI", "CN", "MW"}},
        {"ladder ticked", [&] { click(window->CheckLadder); }, true, {}},
        {"ladder cleared", [&] { click(window->CheckLadder); }, false, {}},
        {"a type", [&] { click(type("SB")); }, false, {"SB"}},
        {"clear all", [&] { click(window->AdvGlowButton4); }, true, {}},
        {"a type before the next show", [&] { click(type("TV")); }, false, {"TV"}},
        {"shown again", [&] { window->hide(); window->show(); }, true, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(window->CheckLadder->isChecked(), s.ladder);
        EXPECT_EQ(window->tickedTypes(), s.types);
    }
}

TEST_F(PrintWindowTest, PrintButtonPrintsTheLadderAndCloses)
{
    // Showing the window ticks the ladder box, so the print button leads to LadderPrint without
    // another click.
    window->open();
    ASSERT_TRUE(window->isVisible());
    click(window->AdvGlowButton2);
    EXPECT_EQ(ladderPrints, 1);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(PrintWindowTest, PrintButtonPrintsTheTickedTablesAndCloses)
{
    const int kid = element(mainKey, 2, 32, 18, mainLabel);
    dm->D1.exec(QStringLiteral("UPDATE KontakParList SET Opr = 'MB', AdresStr = '6', Oprid = 5 WHERE KeyKontId = ?"), {kid});
    dm->D1.exec(QStringLiteral("UPDATE ProjeData SET Projead = 'Press 4'"));
    window->open();
    // This also clears the ladder box, which is why the ladder counter stays at 0.
    click(type("MB"));
    platform::ScriptedPrompts::PrintChoice choice;
    // The scripted answer names a PDF file instead of a printer, so the printed text can be read
    // back and searched.
    choice.pdfFile = home.file(QStringLiteral("t.pdf"));
    prompts.expectPrint(choice);
    click(window->AdvGlowButton2);
    EXPECT_EQ(ladderPrints, 0);
    EXPECT_FALSE(window->isVisible());
    const QString pdf = testsupport::pdfText(choice.pdfFile);
    for (const char* t : {"MB Memory Bits", "Press 4", "21.12.2026", "Sayfa 1"})
        EXPECT_TRUE(pdf.contains(QLatin1String(t))) << t << "\n" << pdf.toStdString();
}

TEST_F(PrintWindowTest, PrintToFileStartsInTheWorkFolderAndKeepsTheLastName)
{
    const QString work = home.file(QStringLiteral("work"));
    QDir().mkpath(work);
    window->workFolder = [&] { return work; };
    click(type("MB"));
    platform::ScriptedPrompts::PrintChoice choice;
    choice.pdfFile = home.file(QStringLiteral("tables.pdf"));
    prompts.expectPrint(choice);
    // Called directly rather than through the button, with the window never shown, so four prints
    // can follow one another.
    window->operandprint();
    prompts.expectPrint(std::nullopt);   // cancelled: the name stays the one chosen
    window->operandprint();
    platform::ScriptedPrompts::PrintChoice printer;
    printer.printerName = QStringLiteral("nowhere");
    prompts.expectPrint(printer);   // a printer instead of a file
    window->operandprint();
    prompts.expectPrint(std::nullopt);
    window->operandprint();
    const QStringList shown = prompts.printFilesShown();
    // Every call offered a file name, cancelled ones included. The first offer is print.pdf in the
    // work folder, and the other three are tables.pdf, so neither a cancel nor the choice of a
    // printer replaced the name.
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown[0], QDir(work).filePath(QStringLiteral("print.pdf"))) << "not the program's folder";
    EXPECT_EQ(shown[1], choice.pdfFile);
    EXPECT_EQ(shown[2], choice.pdfFile);
    EXPECT_EQ(shown[3], choice.pdfFile);
}

TEST_F(PrintWindowTest, CloseButtonPrintsNothing)
{
    window->open();
    // The ladder box is ticked after opening, so a close button that also printed would raise the
    // counter to 1.
    click(window->AdvGlowButton1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(ladderPrints, 0);
}
