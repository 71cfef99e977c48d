// The main window's frame driven offscreen: pages, status log, help, recent list, properties.

#include "WindowFixture.h"
#include "app/TForm1.h"
#include "platform/clock/Clock.h"
#include "platform/prompts/ScriptedPrompts.h"
#include "platform/shell/Shell.h"

#include <QAction>
#include <QCheckBox>
#include <QToolButton>
#include "core/RecentList.h"
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest/QTest>

using core::TXT;

namespace {

// The tests drive the window through its handlers and, where a real step would reach further,
// replace the form's hooks with recorders.
class MainWindowTest : public testsupport::WindowTest {
protected:

    void SetUp() override
    {
        WindowTest::SetUp();
    }


    // A new project in the working copy, as the new-project command leaves it.
    void newProject(const QString& path)
    {
        // Goes round the command's dialogs by making the project directly and enabling its pages.
        // The modified flag is cleared last, so a test that finds it set knows that its own action
        // did it.
        state.projectPath = path;
        ASSERT_TRUE(form->YeniProjeYap(path));
        form->setProjectLoaded(true);
        state.projectModified = false;
    }

    // The file holds plain text and no database, which is enough where openVerified is replaced.
    // EXPECT is used because ASSERT cannot stand in a function that returns a value.
    QString writeProjectFile(const QString& name)
    {
        const QString path = home.file(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("project");
        return path;
    }
};

} // namespace

TEST_F(MainWindowTest, PagesFollowTheProjectAndLocalise)
{
    QTabWidget* pages = form->findChild<QTabWidget*>(QStringLiteral("AdvOfficePager1"));
    ASSERT_NE(pages, nullptr);
    EXPECT_TRUE(pages->isTabEnabled(0));
    // Pages 1, 3 and 4 need a project. Page 0 is usable without one.
    for (int i : {1, 3, 4})
        EXPECT_FALSE(pages->isTabEnabled(i)) << i;
    EXPECT_FALSE(pages->isTabVisible(2)) << "the developer page's tab is never shown";
    EXPECT_FALSE(pages->isTabVisible(4)) << "no PC compiler: no simulation tab";
    EXPECT_EQ(pages->tabText(1), text(2));
    EXPECT_EQ(form->findChild<QAction*>(QStringLiteral("Yeniproje1"))->text(), text(160));

    newProject(home.file(QStringLiteral("p.vrp")));
    for (int i : {1, 3})
        EXPECT_TRUE(pages->isTabEnabled(i)) << i;
    // Visibility of the simulation tab depends on this switch and not on the project.
    form->setSimulationAvailable(true);
    EXPECT_TRUE(pages->isTabVisible(4));

    pages->setCurrentIndex(1);
    EXPECT_EQ(pages->currentIndex(), 1);
    pages->setCurrentIndex(3);
    EXPECT_EQ(pages->currentIndex(), 3);
}

// The hooks only note their names, so each list gives both the calls made and their order for one
// page change.
TEST_F(MainWindowTest, PageChangeStopsARunningSimulationEitherWay)
{
    newProject(home.file(QStringLiteral("p.vrp")));
    form->setSimulationAvailable(true);
    QStringList calls;
    form->hooks.enterSimulationPage = [&] { calls << QStringLiteral("enter"); };
    form->hooks.stopSimulation = [&] { calls << QStringLiteral("stop"); };
    form->hooks.destroySimulationPanels = [&] { calls << QStringLiteral("destroy"); };
    form->hooks.blinkCursor = [&] { calls << QStringLiteral("blink"); };
    form->hooks.reloadOperandGrid = [&] { calls << QStringLiteral("operands"); };

    state.simulation = true;
    form->AdvOfficePager1Change(MainFrame::SimulationPage);
    // Entering the simulation page while a simulation runs stops it too, after the page has been
    // entered.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("enter"), QStringLiteral("stop")}));
    // The stop hook is a recorder here, so it is the page change itself that clears the flag.
    EXPECT_FALSE(state.simulation);

    calls.clear();
    state.simulation = true;
    form->AdvOfficePager1Change(MainFrame::EditorPage);
    // Leaving stops the simulation before its panels are destroyed, and the page entered gets its
    // own call last.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("stop"), QStringLiteral("destroy"), QStringLiteral("blink")}));

    calls.clear();
    form->AdvOfficePager1Change(MainFrame::OperandPage);
    // No simulation is running any more, so there is no stop, but the panels are destroyed all the
    // same.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("destroy"), QStringLiteral("operands")}));
}

TEST_F(MainWindowTest, StatusLogLines)
{
    form->MesajYaz(QStringLiteral("Build started"));
    form->MesajYaz(QStringLiteral("second"));
    // 61000 ms is one minute and one second, which takes the clock from 09:30:00 to 09:31:01 in
    // the last line.
    clock.advance(61000);
    form->MesajYaz(QStringLiteral("later"));
    auto* log = form->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    EXPECT_EQ(log->toPlainText(), QStringLiteral(">09:30:00 Build started\n>09:30:00 second\n>09:31:01 later"));
    EXPECT_EQ(form->frame().AdvOfficePager2->currentWidget(), form->frame().AdvOfficePage6);
}

// Help mode lasts for one action: the button turns it on, and the next call of HelpGoster shows
// its topic and turns it off.
TEST_F(MainWindowTest, HelpModeShowsTheTopicOfTheNextGatedAction)
{
    form->helpGate().setHelpFile(home.file(QStringLiteral("help.chm")));
    QFile f(home.file(QStringLiteral("help.chm")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    bool paletteCleared = false;
    form->hooks.clearPaletteSelection = [&] { paletteCleared = true; };

    QTest::mouseClick(form->frame().AdvGlowButton39, Qt::LeftButton);
    EXPECT_EQ(form->cursor().shape(), Qt::WhatsThisCursor);
    // True means that help took the call. The second call returns false, because the mode has
    // ended.
    EXPECT_TRUE(form->HelpGoster(1029));
    EXPECT_TRUE(paletteCleared);
    EXPECT_NE(form->cursor().shape(), Qt::WhatsThisCursor);
    EXPECT_FALSE(form->HelpGoster(1029));
    form->FormKeyDown(Qt::Key_F1);
    // Two calls in all: topic 1029 from help mode and 2500 from F1. The second HelpGoster added
    // none.
    ASSERT_EQ(shell.calls().size(), 2);
    EXPECT_EQ(shell.calls().at(0).topic, 1029);
    EXPECT_EQ(shell.calls().at(1).topic, 2500);
}

TEST_F(MainWindowTest, RefusalWhileLinkOrSimulationRuns)
{
    newProject(home.file(QStringLiteral("p.vrp")));
    // Exactly one of the two flags is set in each pass, so each is shown to be enough for the
    // refusal.
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which == 0 ? "link" : "simulation");
        state.onlineLink = which == 0;
        state.simulation = which == 1;
        const bool before = form->frame().Uploadetkin1->isChecked();
        prompts.expectMessage(text(515));
        form->ACTUploadenabExecute();
        // The menu's check mark must not move either, or it would differ from the stored switch.
        EXPECT_EQ(form->frame().Uploadetkin1->isChecked(), before);
        prompts.expectMessage(text(515));
        // Text 515 is the only prompt queued, so the refusal has to come before any save question
        // or file check.
        form->HTMLabel1AnchorClick(QStringLiteral("1"));
    }
    EXPECT_FALSE(state.projectModified);
}

TEST_F(MainWindowTest, PropertyEditsAreStoredAndOnlyTheUploadSwitchMakesTheProjectModified)
{
    const QString path = home.file(QStringLiteral("plant.vrp"));
    newProject(path);
    // Enters the project in the recent list, so there is a slot that can follow the edit of the
    // author below.
    form->dosyalisteekle(path);
    form->Projezellikleri1Click();
    EXPECT_EQ(form->frame().DBEdit1->text(), QStringLiteral("plant"));

    // Each key press is stored as it is typed: the row is found straight afterwards, with no save
    // or change of focus between.
    QTest::keyClicks(form->frame().DBEdit2, QStringLiteral("Ali <Veli> & Co"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM ProjeData WHERE Yazan = ?"), {QStringLiteral("Ali <Veli> & Co")}), 1);
    EXPECT_FALSE(state.projectModified) << "a text field goes to the working copy without the modified flag";
    // The label shows HTML, so the typed < and & have to reach it as entities or they would be
    // read as markup.
    EXPECT_TRUE(form->frame().HTMLabel1->text().contains(QStringLiteral("Ali &lt;Veli&gt; &amp; Co"))) << "the recent slot follows the project";

    state.projectModified = false;
    form->frame().DBEdit3->clear();
    QTest::keyClicks(form->frame().DBEdit3, QStringLiteral("12345678901234"));
    // Fourteen characters are typed and the field takes ten, so the stored password ends at the 0.
    EXPECT_EQ(dm->D1.scalar(QStringLiteral("SELECT PassWord FROM ProjeData")).toString(), QStringLiteral("1234567890"));
    EXPECT_FALSE(state.projectModified);
    EXPECT_EQ(form->frame().DBEdit3->echoMode(), QLineEdit::Password);
    form->frame().AdvOfficeCheckBox1->setChecked(true);
    // The check box changes how the password is displayed.
    EXPECT_EQ(form->frame().DBEdit3->echoMode(), QLineEdit::Normal);

    state.projectModified = false;
    EXPECT_TRUE(form->frame().Uploadetkin1->isChecked());
    form->frame().Uploadetkin1->trigger();
    EXPECT_FALSE(form->frame().Uploadetkin1->isChecked());
    EXPECT_EQ(dm->D1.scalar(QStringLiteral("SELECT UploadEnable FROM ProjeData")).toInt(), 0);
    EXPECT_TRUE(state.projectModified) << "turning upload off must be saved";
    // The first trigger stored 0. Running the command again turns the switch back and stores 1.
    form->ACTUploadenabExecute();
    EXPECT_EQ(dm->D1.scalar(QStringLiteral("SELECT UploadEnable FROM ProjeData")).toInt(), 1);
}

TEST_F(MainWindowTest, EachPropertyFieldStoresOnlyItself)
{
    newProject(home.file(QStringLiteral("plant.vrp")));
    // A password longer than the field shows (an uploaded project keeps the typed one).
    dm->D1.exec(QStringLiteral("UPDATE ProjeData SET PassWord = 'abcdefghijkl'"));
    // The value was changed by SQL behind the window's back, so the fields are loaded again before
    // they are edited.
    form->loadProjectProperties();
    form->Projezellikleri1Click();
    QTest::keyClicks(form->frame().DBEdit1, QStringLiteral("2"));
    EXPECT_EQ(dm->D1.scalar(QStringLiteral("SELECT Projead FROM ProjeData")).toString(), QStringLiteral("plant2"));
    EXPECT_EQ(dm->D1.scalar(QStringLiteral("SELECT PassWord FROM ProjeData")).toString(), QStringLiteral("abcdefghijkl"))
        << "a name edit leaves the upload password as stored";

    form->frame().DBEdit3->clear();
    QTest::keyClicks(form->frame().DBEdit3, QStringLiteral("xyz"));
    EXPECT_EQ(dm->D1.scalar(QStringLiteral("SELECT PassWord FROM ProjeData")).toString(), QStringLiteral("xyz"));
    // The same rule the other way round: a password edit leaves the name as it was.
    EXPECT_EQ(dm->D1.scalar(QStringLiteral("SELECT Projead FROM ProjeData")).toString(), QStringLiteral("plant2"));
}

TEST_F(MainWindowTest, AnEmptyRecentSlotIsReportedLikeAGoneFile)
{
    core::RecentList list(dm->s1);
    // Stays 0 if every slot is filled. Otherwise it ends as the number of the last empty slot in
    // the list.
    int empty = 0;
    for (const core::RecentSlot& s : list.entries())
        if (s.Path.isEmpty())
            empty = s.No;
    ASSERT_NE(empty, 0);
    form->dosyalistetara();
    // The label's text is kept so that the rebuilt list can be compared with it at the end.
    const QString before = form->frame().HTMLabel1->text();
    ASSERT_FALSE(before.isEmpty());
    prompts.expectMessage(text(444));
    // An empty slot gets text 444, the same message as a file that is gone, and stays empty.
    form->HTMLabel1AnchorClick(QString::number(empty));
    EXPECT_TRUE(list.slot(empty)->Path.isEmpty());
    EXPECT_FALSE(form->frame().AdvOfficePager1->isTabEnabled(MainFrame::EditorPage));
    // A number that is no slot at all only rebuilds the list.
    form->HTMLabel1AnchorClick(QStringLiteral("9999"));
    EXPECT_EQ(form->frame().HTMLabel1->text(), before);
}

TEST_F(MainWindowTest, OpeningFromTheRecentList)
{
    const QString there = writeProjectFile(QStringLiteral("there.vrp"));
    const QString gone = home.file(QStringLiteral("gone.vrp"));
    core::RecentList list(dm->s1);
    // The missing file gets the later date, so the existing one starts below it and has to move up
    // when it is opened.
    list.enter(gone, QString(), QDateTime(), clock.now().addDays(-2));
    list.enter(there, QString(), QDateTime(), clock.now().addDays(-3));
    const int goneSlot = list.slotFor(gone);
    const int thereSlot = list.slotFor(there);
    QStringList opened;
    // Stands for the verified open: it notes the path and reports success, so the plain text file
    // is enough.
    form->hooks.openVerified = [&](const QString& p) {
        opened << p;
        return VerifiedOpen::Opened;
    };
    bool asked = false;
    form->hooks.saveQuestion = [&] {
        asked = true;
        return true;
    };

    prompts.expectMessage(text(444));
    form->HTMLabel1AnchorClick(QString::number(goneSlot));
    // The save question comes before the check of the file, so it is asked even when there is
    // nothing to open.
    EXPECT_TRUE(asked);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(list.slot(goneSlot)->Path, gone) << "the slot stays";

    form->HTMLabel1AnchorClick(QString::number(thereSlot));
    EXPECT_EQ(opened, QStringList{there});
    EXPECT_EQ(state.projectPath, there);
    EXPECT_EQ(list.entries().front().No, thereSlot) << "an opened project moves to the top";
    EXPECT_EQ(form->windowTitle(), text(217) + there);

    // The open reports its own failure (once); the window then names no project.
    form->hooks.openVerified = [&](const QString&) { return VerifiedOpen::DigestMismatch; };
    form->HTMLabel1AnchorClick(QString::number(thereSlot));
    EXPECT_TRUE(form->windowTitle().isEmpty());
    EXPECT_TRUE(form->frame().fileLocation->text().isEmpty());

    form->hooks.saveQuestion = [] { return false; };
    form->HTMLabel1AnchorClick(QString::number(thereSlot));   // cancelled: nothing happens
}

TEST_F(MainWindowTest, RecentListLinesAreNotDrawnOverEachOther)
{
    core::RecentList list(dm->s1);
    list.enter(home.file(QStringLiteral("p1.vrp")), QStringLiteral("Ali"), clock.now(), clock.now());
    form->resize(1024, 720);
    form->show();
    // The translated texts differ in length and may wrap differently, so the layout is checked in
    // two languages.
    for (int id : {1, 2}) {
        SCOPED_TRACE(id);
        dm->language.select(dm->lng, id);
        form->formLngInit();
        // The list is built as text in the current language, so it is made again after the switch.
        form->dosyalistetara();
        // Lets the pending layout events run, so that the label has its final width before it is
        // measured.
        QCoreApplication::processEvents();
        QLabel* label = form->frame().HTMLabel1;
        // The label's text laid out as the label lays it out: every line that shows text has
        // a place of its own.
        QTextDocument doc;
        doc.setDefaultFont(label->font());
        doc.setHtml(label->text());
        // The width decides where lines wrap, so the document has to use the label's own.
        doc.setTextWidth(label->width());
        QList<QPair<QString, QRectF>> lines;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            if (!b.text().trimmed().isEmpty())
                lines.append({b.text(), doc.documentLayout()->blockBoundingRect(b)});
        ASSERT_GT(lines.size(), 4);
        bool sawLink = false;
        for (int i = 0; i < lines.size(); ++i) {
            sawLink = sawLink || lines[i].first == QStringLiteral("p1");
            // Starting at i + 1 compares each pair once: five lines give ten pairs. Rectangles
            // that merely touch do not intersect for QRectF, so lines placed directly below one
            // another pass.
            for (int j = i + 1; j < lines.size(); ++j)
                EXPECT_FALSE(lines[i].second.intersects(lines[j].second))
                    << lines[i].first.toStdString() << " over " << lines[j].first.toStdString();
        }
        // "p1" is the entry made from p1.vrp. Finding it shows that the list itself was laid out
        // and not just the texts around it.
        EXPECT_TRUE(sawLink);
    }
}
