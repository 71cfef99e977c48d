#include "platform/prompts/QtPrompts.h"
#include "platform/prompts/ScriptedPrompts.h"

#include <QPrinter>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using platform::Prompts;
using platform::ScriptedPrompts;
using Answer = Prompts::Answer;
using Buttons = Prompts::Buttons;
using Icon = Prompts::Icon;

namespace {

// What a prompt answered, as text: "Yes", "input:abc", "input:-", "file:/p/a.vrp".
using Step = std::function<QString(Prompts&)>;

// The step helpers return closures that run later, against whichever prompts object the loop
// passes in. They capture by value because their parameters are gone by then. A message has no
// answer, so the fixed word "shown" takes its place.
Step message(const QString& text, Icon icon = Icon::Information)
{
    return [=](Prompts& p) { p.message(text, icon); return QString("shown"); };
}
Step question(const QString& text, Buttons buttons = Buttons::YesNo)
{
    return [=](Prompts& p) { return platform::name(p.question(text, buttons)); };
}
// Turns a cancelled input into "-" so that it differs from an accepted empty text, which gives
// just "input:". The title and the initial text are fixed, since the cases vary the label alone.
Step input(const QString& label)
{
    return [=](Prompts& p) {
        const std::optional<QString> answer = p.inputText("Title", label, "initial");
        return "input:" + answer.value_or("-");
    };
}
// The three file dialogs share the prefix "file:", and an empty path after it means that the
// dialog was cancelled or failed. Whether the right kind of dialog was used shows in the failures,
// not in this text.
Step openFile(const QString& title = "Open project")
{
    return [=](Prompts& p) { return "file:" + p.openFileName(title, "/tmp", "*.vrp"); };
}
Step saveFile(const QString& title = "Save project")
{
    return [=](Prompts& p) { return "file:" + p.saveFileName(title, "/tmp", "*.vrp"); };
}
Step folder(const QString& title = "Choose folder")
{
    return [=](Prompts& p) { return "file:" + p.folderName(title, "/tmp"); };
}

// One row of the matching table: script fills the queue, steps are the prompts then made, and
// answers holds one text per step. The number in failures counts mismatches, remaining counts
// expectations that no prompt took.
struct ScriptCase {
    const char* name;
    std::function<void(ScriptedPrompts&)> script;
    std::vector<Step> steps;
    QStringList answers;
    int failures;
    int remaining;
};

// Runs each script on a fresh object and compares answers, failures and leftovers. The rows show
// that a mismatch also uses up its expectation, so one wrong prompt does not leave the queue
// standing still.
TEST(ScriptedPromptsTest, MatchingRules)
{
    const ScriptCase cases[] = {
        {"every kind, in order",
         [](ScriptedPrompts& s) {
             // The script gives a fragment, not the full text: "saved" is found in "Project
             // saved".
             s.expectMessage("saved");
             s.expectQuestion("Overwrite", Answer::Yes);
             s.expectInput("Name", QString("Motor1"));
             s.expectOpenFile("/p/a.vrp");
             s.expectSaveFile("/p/b.vrp");
             s.expectFolder("/p");
         },
         {message("Project saved"), question("Overwrite the file?"), input("Name of the variable"),
          openFile(), saveFile(), folder()},
         {"shown", "Yes", "input:Motor1", "file:/p/a.vrp", "file:/p/b.vrp", "file:/p"}, 0, 0},
        {"out of order: each prompt takes the next expectation",
         [](ScriptedPrompts& s) {
             // The message takes the question's expectation and the question takes the message's.
             // Both fail, which gives 2 failures with 0 remaining; there is no search further down
             // the queue for a better match.
             s.expectQuestion("Delete", Answer::Yes);
             s.expectMessage("Deleted");
         },
         {message("Deleted"), question("Delete the rung?")},
         {"shown", "Cancel"}, 2, 0},
        {"wrong kind of file dialog",
         [](ScriptedPrompts& s) { s.expectOpenFile("/p/a.vrp"); },
         {saveFile()}, {"file:"}, 1, 0},
        {"wrong kind, input for question",
         [](ScriptedPrompts& s) { s.expectInput("Name", QString("x")); },
         {question("Name?")}, {"Cancel"}, 1, 0},
        {"wrong text",
         [](ScriptedPrompts& s) { s.expectMessage("not found"); },
         {message("Project saved")}, {"shown"}, 1, 0},
        {"fragment is case-sensitive",
         [](ScriptedPrompts& s) { s.expectQuestion("save", Answer::Yes); },
         {question("Save changes?")}, {"Cancel"}, 1, 0},
        {"wrong title of a file dialog",
         [](ScriptedPrompts& s) { s.expectSaveFile("/p/x.c", "Export"); },
         {saveFile("Save project")}, {"file:"}, 1, 0},
        {"nothing queued",
         [](ScriptedPrompts&) {},
         {question("Quit?"), input("Name"), openFile(), message("Hello")},
         {"Cancel", "input:-", "file:", "shown"}, 4, 0},
        {"more prompts than expected",
         [](ScriptedPrompts& s) { s.expectQuestion("Quit", Answer::No); },
         {question("Quit?"), question("Quit?")}, {"No", "Cancel"}, 1, 0},
        {"empty fragment matches any text",
         [](ScriptedPrompts& s) {
             s.expectMessage("");
             s.expectQuestion("", Answer::No);
             // An empty QString is a real answer and comes back as "input:", unlike the
             // std::nullopt of a cancelled input.
             s.expectInput("", QString(""));
         },
         {message("anything at all"), question(""), input("Label")},
         {"shown", "No", "input:"}, 0, 0},
        {"cancelled input and file dialogs",
         [](ScriptedPrompts& s) {
             s.expectInput("Name", std::nullopt);
             s.expectOpenFile("");
         },
         {input("Name"), openFile()}, {"input:-", "file:"}, 0, 0},
        {"answer the buttons do not offer",
         [](ScriptedPrompts& s) {
             // YesNo has no Cancel button and OkCancel has no Yes, so both scripts are refused.
             // The first answer is still "Cancel", but as the fallback after a failure, and thus
             // counts among the 2 failures.
             s.expectQuestion("Continue", Answer::Cancel);
             s.expectQuestion("Continue", Answer::Yes);
         },
         {question("Continue?", Buttons::YesNo), question("Continue?", Buttons::OkCancel)},
         {"Cancel", "Cancel"}, 2, 0},
        {"answers each button set offers",
         [](ScriptedPrompts& s) {
             s.expectQuestion("a", Answer::Ok);
             s.expectQuestion("b", Answer::Cancel);
             s.expectQuestion("c", Answer::Cancel);
             s.expectQuestion("d", Answer::No);
         },
         {question("a", Buttons::Ok), question("b", Buttons::OkCancel),
          question("c", Buttons::YesNoCancel), question("d", Buttons::YesNo)},
         {"Ok", "Cancel", "Cancel", "No"}, 0, 0},
        {"expected but never shown",
         [](ScriptedPrompts& s) {
             // Only the first expectation is used. The other two are no failure in themselves; a
             // test has to look at remaining() to notice them.
             s.expectMessage("first");
             s.expectMessage("second");
             s.expectFolder("/p");
         },
         {message("first")}, {"shown"}, 0, 2},
    };

    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompts prompts;
        QStringList reported;
        // Replaces the throwing default, so the steps after a failure still run and the table can
        // state a count for the whole sequence.
        prompts.setFailureHandler([&](const QString& f) { reported << f; });
        c.script(prompts);
        QStringList answers;
        for (const Step& step : c.steps)
            answers << step(prompts);
        EXPECT_EQ(answers, c.answers);
        EXPECT_EQ(prompts.failures().size(), c.failures) << prompts.failures().join('\n').toStdString();
        // The handler must be told the same texts in the same order as the object records.
        EXPECT_EQ(prompts.failures(), reported);
        EXPECT_EQ(prompts.remaining(), c.remaining);
        // Prompts that failed are listed as well, hence one shown text per step whatever the
        // outcome.
        EXPECT_EQ(prompts.shown().size(), static_cast<qsizetype>(c.steps.size()));
    }
}

// The first message matches its icon and the second differs, Information instead of Error. The
// third expectation names no icon, so the Warning passes. That leaves exactly one failure, which
// has to name the icon that was shown.
TEST(ScriptedPromptsTest, IconIsCheckedWhenTheScriptGivesOne)
{
    ScriptedPrompts prompts;
    QStringList reported;
    prompts.setFailureHandler([&](const QString& f) { reported << f; });
    prompts.expectMessage("failed", Icon::Error);
    prompts.expectMessage("failed", Icon::Error);
    prompts.expectMessage("failed");
    prompts.message("Build failed", Icon::Error);
    prompts.message("Build failed", Icon::Information);
    prompts.message("Build failed", Icon::Warning);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].contains("Information")) << reported[0].toStdString();
}

// The text must be enough to find the mistake without a debugger: it carries the prompt's own
// text, its kind and the kind that the script had queued.
TEST(ScriptedPromptsTest, FailureNamesThePromptAndTheExpectation)
{
    ScriptedPrompts prompts;
    QStringList reported;
    prompts.setFailureHandler([&](const QString& f) { reported << f; });
    prompts.expectOpenFile("/p/a.vrp");
    prompts.question("Save changes to Pump.vrp?");
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].contains("Save changes to Pump.vrp?")) << reported[0].toStdString();
    EXPECT_TRUE(reported[0].contains("question")) << reported[0].toStdString();
    EXPECT_TRUE(reported[0].contains("open-file")) << reported[0].toStdString();
}

// Without a handler a mismatch throws std::logic_error. The failure is recorded before that, so
// code that swallows the exception cannot hide it from failures().
TEST(ScriptedPromptsTest, DefaultHandlerThrowsAndTheFailureIsStillRecorded)
{
    ScriptedPrompts prompts;
    EXPECT_THROW(prompts.message("Unexpected"), std::logic_error);
    EXPECT_EQ(prompts.failures().size(), 1);

    prompts.expectQuestion("Quit", Answer::Yes);
    EXPECT_THROW(prompts.question("Delete?"), std::logic_error);
    EXPECT_EQ(prompts.failures().size(), 2);
    // The expectation for "Quit" was used up although the call threw, and the first failure is
    // still in the list, which makes 2.
    EXPECT_EQ(prompts.remaining(), 0);
}

TEST(ScriptedPromptsTest, ShownListsEveryPromptTextInOrder)
{
    ScriptedPrompts prompts;
    // An empty handler keeps the unexpected save dialog from throwing; failures do not matter
    // here.
    prompts.setFailureHandler([](const QString&) {});
    prompts.expectMessage("one");
    prompts.expectInput("Name", QString("x"));
    prompts.message("one");
    prompts.inputText("Rename", "Name:");
    prompts.saveFileName("Save as", "/tmp", "*.vrp"); // not expected, still shown
    // What is listed depends on the kind of prompt: the text of a message, the label of an input
    // and the title of a file dialog. "Rename", the title of the input, does not appear.
    EXPECT_EQ(prompts.shown(), QStringList({"one", "Name:", "Save as"}));
}

TEST(QtPromptsTest, Constructs)
{
    // Declared before the prompts so that it is destroyed after them, as withParent keeps a
    // pointer to it.
    QWidget window;
    platform::QtPrompts withParent(&window);
    platform::QtPrompts withoutParent;
    EXPECT_EQ(withParent.parent(), &window);
    EXPECT_EQ(withoutParent.parent(), nullptr);
    // Compiles only if QtPrompts is publicly derived from Prompts and implements all of its pure
    // virtual functions.
    Prompts& asInterface = withParent;
    (void)asInterface;
}

} // namespace

// Inspects the options of a dialog that is never opened. The suffix comes from the pattern in the
// filter, "(*.vrp)" giving "vrp", while "(*)" names no suffix and leaves it empty.
TEST(QtPromptsTest, SaveDialogAddsTheFilterSuffixAndAsksOnlyWhenTold)
{
    struct Case {
        const char* filter;
        platform::Prompts::Overwrite overwrite;
        const char* suffix;
        bool asks;
    } cases[] = {
        {"TALO PLC Files (*.vrp)", platform::Prompts::Overwrite::DontConfirm, "vrp", false},
        {"TALO Subroutine Files (*.vsr)", platform::Prompts::Overwrite::Confirm, "vsr", true},
        {"All files (*)", platform::Prompts::Overwrite::Confirm, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        QFileDialog dialog;
        platform::setUpSaveDialog(dialog, QString::fromLatin1(c.filter), c.overwrite);
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog.defaultSuffix(), QString::fromLatin1(c.suffix));
        // Qt's option is phrased as a negative, so it is inverted to compare with whether the
        // dialog asks.
        EXPECT_EQ(!dialog.testOption(QFileDialog::DontConfirmOverwrite), c.asks);
    }
}

// Each choice is applied to a real QPrinter and read back from it. A choice that the offered
// options do not allow is refused and reported, whereas a cancelled dialog is refused without a
// failure.
TEST(ScriptedPromptsTest, PrintDialogSetsThePrinterOrFails)
{
    using Choice = ScriptedPrompts::PrintChoice;
    // Pages 1 to 4 are on offer. The choice 2 to 3 fits, 3 to 5 goes past the last page and fails,
    // and even 1 to 1 fails with default PrintOptions because those offer no range.
    platform::PrintOptions range;
    range.pageRange = true;
    range.firstPage = 1;
    range.lastPage = 4;
    struct Case {
        const char* name;
        std::optional<Choice> choice;
        platform::PrintOptions offered;
        bool accepted;
        int failures;
    };
    const Case cases[] = {
        {"all pages into a file", Choice{"/p/a.pdf", {}, 2, 0, 0}, range, true, 0},
        {"pages 2 to 3", Choice{"/p/a.pdf", {}, 1, 2, 3}, range, true, 0},
        {"cancelled", std::nullopt, range, false, 0},
        {"pages beyond the last", Choice{"/p/a.pdf", {}, 1, 3, 5}, range, false, 1},
        {"a range where none is offered", Choice{"/p/a.pdf", {}, 1, 1, 1}, platform::PrintOptions(), false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompts prompts;
        prompts.setFailureHandler([](const QString&) {});
        prompts.expectPrint(c.choice);
        QPrinter printer(QPrinter::HighResolution);
        EXPECT_EQ(prompts.printDialog(printer, c.offered), c.accepted);
        EXPECT_EQ(prompts.failures().size(), c.failures);
        // Must stop the test when it fails, as the next line reads element 0. The options are
        // recorded for refused and cancelled dialogs too.
        ASSERT_EQ(prompts.printOptionsShown().size(), 1u);
        EXPECT_EQ(prompts.printOptionsShown()[0].lastPage, c.offered.lastPage);
        // A refused or cancelled choice sets nothing worth reading, and for the cancelled one
        // c.choice is empty and must not be dereferenced below.
        if (!c.accepted)
            continue;
        EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
        EXPECT_EQ(printer.outputFileName(), c.choice->pdfFile);
        EXPECT_EQ(printer.copyCount(), c.choice->copies);
        // A fromPage of 0 stands for all pages, so the range is compared only for a number from 1
        // up.
        if (c.choice->fromPage) {
            EXPECT_EQ(printer.printRange(), QPrinter::PageRange);
            EXPECT_EQ(printer.fromPage(), c.choice->fromPage);
            EXPECT_EQ(printer.toPage(), c.choice->toPage);
        } else {
            EXPECT_EQ(printer.printRange(), QPrinter::AllPages);
        }
    }

    // A print dialog where another prompt is expected fails.
    ScriptedPrompts prompts;
    QStringList reported;
    prompts.setFailureHandler([&](const QString& f) { reported << f; });
    prompts.expectMessage("Printed");
    QPrinter printer;
    // The queued message does not fit a print dialog, so the call reports it and returns false,
    // the same result as a cancel.
    EXPECT_FALSE(prompts.printDialog(printer, range));
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].contains("print dialog")) << reported[0].toStdString();
}
