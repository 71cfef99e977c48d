// The simulation on the real main window with a real simulator build (host gcc): the page's
// toggle and panels, a watch row, the tool bar's toggle with the ladder's live boxes, the
// stops (toggle, page change), and the starts that fail.
#include "FakePlcProcess.h"
#include "SimulatorWindowFixture.h"
#include "ladder/LadderEditor.h"
#include "ladder/LadderShapes.h"
#include "ladder/OperandTable.h"
#include "ladder/OperandTablePage.h"
#include "plc/OperandValues.h"
#include "plc/PlcActions.h"
#include "plc/SimulationRun.h"
#include "plc/TCPU73.h"
#include "plc/TDM3.h"
#include "plc/Tfrm_DegerEdit.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/canvas/Layer.h"
#include "platform/settings/SettingKeys.h"
#include "platform/shm/SharedMemory.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <csignal>

namespace {

class SimulationWindowTest : public testsupport::SimulatorWindowTest {
protected:
    int mainKey = 0;

    void SetUp() override
    {
        SimulatorWindowTest::SetUp();
        prompts.expectSaveFile(home.file(QStringLiteral("sim.vrp")));
        form->ActYeniProjeExecute();
        mainKey = form->PanEkran->layer(0)->keyId();
        dm->D1.exec("DELETE FROM MODULLER");
        dm->D1.insert("MODULLER", {"MODULID", "SLOTNO"}, {105, 0});   // PX-71R
        dm->D1.insert("MODULLER", {"MODULID", "SLOTNO"}, {5, 1});     // a digital module
        form->setSimulationAvailable(true);
    }
    static bool haveGcc() { return !QStandardPaths::findExecutable(QStringLiteral("gcc")).isEmpty(); }
    void element(int kid, int c, const char* area, int oprid, const char* address)
    {
        const int KId = dm->YeniKyt(mainKey, 0, kid, 32 + 72 * c, 18);
        if (!area)
            return;
        const int pid = dm->D1.scalar(QStringLiteral("SELECT KeyprmtId FROM KontakParList WHERE KeyKontId = ?"), {KId}).toInt();
        dm->DBParUpdate(KId, pid, QString::fromUtf8(address), QString::fromUtf8(area), oprid);
    }
    // IP1 (normally open) drives QP1, then the project is loaded again so the canvas has it.
    void program()
    {
        element(2, 0, "IP", 4, "1");
        element(26, 1, "QP", 3, "1");
        ASSERT_TRUE(form->projeyukle());
    }
    bool waitFor(const std::function<bool()>& done, int ms = 3000)
    {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms)
                return false;
            QCoreApplication::processEvents();
            QTest::qWait(5);
        }
        return true;
    }
    QToolButton* simulate() { return form->plcBar().AdvGlowButton36; }
    QToolButton* pageToggle() { return form->dm3().AdvGlowButton24; }
    void showPage(int page) { form->frame().AdvOfficePager1->setCurrentIndex(page); }
    static bool alive(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) == 0; }
    std::vector<ladder::ElementShape*> elements()
    {
        std::vector<ladder::ElementShape*> out;
        for (canvas::Shape* s : form->PanEkran->activeLayer()->shapes())
            if (s->type() == ladder::KontakType || s->type() == ladder::KontakShortType)
                out.push_back(static_cast<ladder::ElementShape*>(s));
        return out;
    }
};

TEST_F(SimulationWindowTest, PageSimulationRunsTheProgram)
{
    if (!haveGcc())
        GTEST_SKIP() << "no gcc";
    program();
    showPage(MainFrame::SimulationPage);
    plc::TDM3& page = form->dm3();
    ASSERT_EQ(page.panels().size(), 2u);
    page.SimSatrEkle();
    page.DBGrid_Simulasyon->item(0, 1)->setText("QP");   // QP 1
    QTest::mouseClick(pageToggle(), Qt::LeftButton);
    ASSERT_TRUE(state.simulation);
    EXPECT_TRUE(pageToggle()->isChecked());
    // A QProgressBar with range 0 to 0 shows Qt's busy animation, so a maximum of 0 stands for a
    // turning spinner.
    EXPECT_TRUE(page.spinner->maximum() == 0) << "the spinner turns";
    // The two starts use separate loops: the page's start opens this one and leaves the tool bar's
    // closed, and the tool bar test expects the reverse for its own.
    EXPECT_TRUE(form->simulation().SayfaDonguAcik());
    EXPECT_FALSE(form->simulation().SimDonguAcik());
    EXPECT_TRUE(form->plcBar().AdvGlowButton27->isEnabled()) << "the page's path leaves the PLC buttons";
    // Noted before the stop, so that the operating system can be asked about this very process
    // afterwards.
    const qint64 pid = form->simulation().process().pid();

    plc::LedButton* ip1 = page.panels()[0]->findChild<plc::LedButton*>("IP1");
    QTest::mouseClick(ip1, Qt::LeftButton);
    // The click writes the input into the block at once, so it can be read back directly. QP1
    // changes when the simulator has run its program, which is why the next check waits.
    EXPECT_EQ(form->SimDegerVer(4, 1), "1");
    ASSERT_TRUE(waitFor([&] { return form->SimDegerVer(3, 1) == "1"; })) << "the program sets QP1";
    // Called directly so that the panel and the watch row show the new value now, without
    // depending on the loop's timing.
    form->simulation().SimuLoop2();
    EXPECT_TRUE(page.panels()[0]->findChild<plc::LedButton*>("QP1")->isChecked());
    EXPECT_EQ(page.DBGrid_Simulasyon->item(0, 3)->text(), "1");

    QTest::mouseClick(pageToggle(), Qt::LeftButton);   // stop
    EXPECT_FALSE(state.simulation);
    EXPECT_FALSE(form->simulation().process().running());
    EXPECT_FALSE(alive(pid));
    EXPECT_EQ(page.DBGrid_Simulasyon->item(0, 3)->text(), "");
    EXPECT_FALSE(pageToggle()->isChecked());
    EXPECT_EQ(form->SimDegerVer(6, 101), "0");

    // A restart works; a page change stops the loop and the program.
    QTest::mouseClick(pageToggle(), Qt::LeftButton);
    ASSERT_TRUE(state.simulation);
    const qint64 second = form->simulation().process().pid();
    EXPECT_TRUE(alive(second));
    // No toggle is clicked here: leaving the page has to stop the process by itself. It also
    // destroys the panels, so ip1 must not be used from this point on.
    showPage(MainFrame::EditorPage);
    EXPECT_FALSE(state.simulation);
    EXPECT_FALSE(form->simulation().SayfaDonguAcik());
    EXPECT_FALSE(alive(second));
    EXPECT_TRUE(page.panels().empty()) << "leaving the page destroys the panels";
    EXPECT_FALSE(pageToggle()->isChecked());
}

TEST_F(SimulationWindowTest, ToolBarSimulationShowsLiveBoxes)
{
    if (!haveGcc())
        GTEST_SKIP() << "no gcc";
    program();
    showPage(MainFrame::EditorPage);
    EXPECT_TRUE(simulate()->isVisible());
    QTest::mouseClick(simulate(), Qt::LeftButton);
    ASSERT_TRUE(state.simulation);
    EXPECT_TRUE(simulate()->isChecked());
    EXPECT_TRUE(form->simulation().SimDonguAcik());
    EXPECT_FALSE(form->plcBar().AdvGlowButton27->isEnabled()) << "no search while simulating";
    EXPECT_EQ(state.firmwareRevision, 777);

    form->SimDegerYaz(4, 1, "1");
    ASSERT_TRUE(waitFor([&] { return form->SimDegerVer(3, 1) == "1"; }));
    // One pass copies the block's values into the boxes. Contact and coil both read 1, since IP1 =
    // 1 drives QP1 = 1.
    form->SimuLoop();
    const std::vector<ladder::ElementShape*> e = elements();
    ASSERT_EQ(e.size(), 2u);
    for (ladder::ElementShape* s : e) {
        EXPECT_TRUE(s->LinkAktif);
        EXPECT_EQ(s->box(0).LinkDeger.str(), "1");
    }
    const auto contact = std::find_if(e.begin(), e.end(), [](auto* s) { return s->KTipID == 2; });
    ASSERT_NE(contact, e.end());
    EXPECT_TRUE((*contact)->LinkDurum) << "a closed contact shows green";
    form->SimDegerYaz(4, 1, "0");
    form->SimuLoop();
    EXPECT_FALSE((*contact)->LinkDurum);
    // A pending command-channel frame is dropped and that pass refreshes nothing.
    ASSERT_TRUE(form->plc().link().buildWrite(1, 0, "5"));
    form->SimDegerYaz(4, 1, "1");
    // IP1 is already 1 in the block, but this pass is spent on dropping the frame, so the contact
    // still shows the 0 from the pass before.
    form->SimuLoop();
    EXPECT_FALSE(form->plc().link().writePending());
    EXPECT_FALSE((*contact)->LinkDurum);
    // With the frame gone, this pass picks up the 1 written earlier; the skipped refresh delayed
    // the value but did not lose it.
    form->SimuLoop();
    EXPECT_TRUE((*contact)->LinkDurum);

    const qint64 pid = form->simulation().process().pid();
    QTest::mouseClick(simulate(), Qt::LeftButton);   // stop
    EXPECT_FALSE(state.simulation);
    EXPECT_FALSE(alive(pid));
    EXPECT_FALSE(form->simulation().SimDonguAcik());
    EXPECT_TRUE(form->plcBar().AdvGlowButton27->isEnabled());
    EXPECT_TRUE(form->frame().Memo1->toPlainText().contains(text(587)));
    // The elements are collected again after the stop and must carry neither live state nor value
    // text.
    for (ladder::ElementShape* s : elements()) {
        EXPECT_FALSE(s->LinkAktif);
        EXPECT_TRUE(s->box(0).LinkDeger.isEmpty());
    }

    // A stop right after the start leaves no process.
    QTest::mouseClick(simulate(), Qt::LeftButton);
    ASSERT_TRUE(state.simulation);
    const qint64 again = form->simulation().process().pid();
    QTest::mouseClick(simulate(), Qt::LeftButton);
    EXPECT_FALSE(alive(again));

    // A simulator that ends on its own ends the simulation with a message.
    QTest::mouseClick(simulate(), Qt::LeftButton);
    ASSERT_TRUE(state.simulation);
    // The message is queued before the kill because the window raises it by itself once it notices
    // that the process has ended. SIGKILL gives the simulator no chance to clean up, and the
    // notice arrives while waitFor handles events.
    prompts.expectMessage(text(4195));
    ::kill(pid_t(form->simulation().process().pid()), SIGKILL);
    EXPECT_TRUE(waitFor([&] { return !state.simulation; }));
    EXPECT_FALSE(simulate()->isChecked());
    EXPECT_FALSE(form->simulation().SimDonguAcik());
    EXPECT_TRUE(form->plcBar().AdvGlowButton27->isEnabled());
}

TEST_F(SimulationWindowTest, StartsThatFailReleaseTheToggle)
{
    element(2, 0, nullptr, 0, nullptr);   // "??": the build fails
    element(26, 1, "QP", 3, "1");
    ASSERT_TRUE(form->projeyukle());
    showPage(MainFrame::EditorPage);
    // Link on: 515, nothing built.
    state.onlineLink = true;
    prompts.expectMessage(text(515));
    QTest::mouseClick(simulate(), Qt::LeftButton);
    EXPECT_FALSE(simulate()->isChecked());
    EXPECT_FALSE(QFile::exists(QDir(product.compSimDir()).filePath("demo")));
    state.onlineLink = false;

    // A build that fails.
    QTest::mouseClick(simulate(), Qt::LeftButton);
    EXPECT_FALSE(simulate()->isChecked());
    EXPECT_FALSE(state.simulation);
    EXPECT_GT(form->lastBuild.errorCount, 0);

    // A demo that is missing although the build says it is there.
    form->simulation().hooks.build = [] { return 1; };
    // The hook reports success without building, so removing the file moves the failure from the
    // build to the launch of the program.
    QFile::remove(QDir(product.compSimDir()).filePath("demo"));
    prompts.expectMessage(text(4192).left(20));
    QTest::mouseClick(simulate(), Qt::LeftButton);
    EXPECT_FALSE(simulate()->isChecked());
    EXPECT_FALSE(state.simulation);
}

// The processes whose process group is `group`, from /proc.
int groupMembers(qint64 group)
{
    int n = 0;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (pid.toLongLong() <= 0 || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[2].toLongLong() == group)
            ++n;
    }
    return n;
}

class SimulatorBlockTest : public SimulationWindowTest {
protected:
    void demo(const QByteArray& body)
    {
        QDir().mkpath(product.compSimDir());
        QFile f(QDir(product.compSimDir()).filePath("demo"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nF=/dev/shm${VORN_SIM_SHMEM}\n" + body + "\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

// A leftover of the block's name, held open by a process that keeps writing the hand-shake
// into it, is replaced at the start: only the demo started counts.
TEST_F(SimulatorBlockTest, ALeftoverWritersHandshakeDoesNotCount)
{
    settings.setValue(QString::fromLatin1(platform::keys::kSimulatorStartTimeoutMs), 600);
    platform::SharedBlock leftover;
    ASSERT_TRUE(leftover.open(blockName, plc::kSimBlockSize));
    leftover.view().data()[12005] = 1;
    QProcess writer;
    writer.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("exec 3<>/dev/shm%1; while :; do printf '\\001' | "
                                                       "dd of=/dev/fd/3 bs=1 seek=%2 conv=notrunc 2>/dev/null; "
                                                       "sleep 0.01; done")
                                            .arg(blockName)
                                            .arg(12005)});
    ASSERT_TRUE(writer.waitForStarted());
    QTest::qWait(100);
    // A demo that never answers, with a child of its own.
    demo("sleep 30 &\nexec sleep 30");
    int builds = 0;
    form->simulation().hooks.build = [&] { return ++builds, 1; };
    showPage(MainFrame::EditorPage);
    prompts.expectMessage(text(4194).left(20));
    QTest::mouseClick(simulate(), Qt::LeftButton);
    EXPECT_EQ(builds, 1);
    EXPECT_FALSE(simulate()->isChecked());
    EXPECT_FALSE(state.simulation);
    EXPECT_FALSE(form->simulation().process().running());
    EXPECT_EQ(form->simulation().block().size(), std::size_t(plc::kSimBlockSize));
    writer.kill();
    writer.waitForFinished();
}

TEST_F(SimulatorBlockTest, AStopEndsTheDemosWholeGroup)
{
    // Sets SB[101], leaves a child behind, and runs until it reads 0 there.
    demo("sleep 30 &\n"
         "printf '\\001' | dd of=\"$F\" bs=1 seek=12005 conv=notrunc 2>/dev/null\n"
         "while [ \"$(dd if=\"$F\" bs=1 skip=12005 count=1 2>/dev/null | od -An -tu1 | tr -d ' ')\" != 0 ]; do sleep 0.02; done");
    form->simulation().hooks.build = [] { return 1; };
    showPage(MainFrame::EditorPage);
    QTest::mouseClick(simulate(), Qt::LeftButton);
    ASSERT_TRUE(state.simulation);
    const qint64 group = form->simulation().process().group();
    ASSERT_GT(group, 0);
    EXPECT_EQ(group, form->simulation().process().pid());
    EXPECT_TRUE(waitFor([&] { return groupMembers(group) >= 2; }));
    QTest::mouseClick(simulate(), Qt::LeftButton);
    EXPECT_FALSE(state.simulation);
    EXPECT_TRUE(waitFor([&] { return groupMembers(group) == 0; }, 2000)) << groupMembers(group);
}

} // namespace

namespace {

TEST_F(SimulationWindowTest, HelpModeShowsTheTopicAndStartsNothing)
{
    QFile help(home.file(QStringLiteral("help.html")));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.write("x");
    help.close();
    form->helpGate().setHelpFile(help.fileName());
    int builds = 0;
    form->simulation().hooks.build = [&] { return ++builds, 0; };
    showPage(MainFrame::EditorPage);
    form->helpGate().enterHelpMode();
    QTest::mouseClick(simulate(), Qt::LeftButton);
    // A click flips a checkable button before its handler runs, so finding it up shows that the
    // help path released it again.
    EXPECT_FALSE(simulate()->isChecked());
    EXPECT_EQ(builds, 0);
    ASSERT_EQ(shell.calls().size(), 1);
    EXPECT_EQ(shell.calls().at(0).topic, 1060);
    // The editing commands see the toggle's state.
    EXPECT_FALSE(form->editor().hooks.simulationButtonDown());
}

} // namespace

namespace {

// With the command channel connected the tool bar's start disables the PLC buttons and
// the stop gives them back; the page's start leaves them.
TEST_F(SimulationWindowTest, ToolBarStartDisablesTheConnectedPlcButtons)
{
    testsupport::FakePlcProcess fake;
    ASSERT_TRUE(fake.start({}));
    // The fake reports which port it listens on, and the window needs it before PLC_Connect.
    form->plc().PLCPort = QString::number(fake.commandPort);
    form->plc().YerelIP = QStringLiteral("127.0.0.1");
    ASSERT_EQ(form->PLC_Connect(QStringLiteral("127.0.0.1"), QStringLiteral("9052")).status, 1);
    PlcToolBar& b = form->plcBar();
    // Confirms that connecting enabled the button; otherwise finding it disabled after the start
    // would prove nothing.
    ASSERT_TRUE(b.AdvGlowButton15->isEnabled());
    form->simulation().hooks.build = [] { return 1; };
    // A fake simulator that sets SB[101] and runs until it reads 0 there.
    QDir().mkpath(product.compSimDir());
    QFile demo(QDir(product.compSimDir()).filePath("demo"));
    ASSERT_TRUE(demo.open(QIODevice::WriteOnly));
    // The block's name begins with a slash, so it is appended directly to /dev/shm. The script
    // writes a 1 at byte 12005, then reads that byte every 20 ms and ends when it is 0.
    // conv=notrunc is needed because dd would otherwise cut the block off after the written byte.
    // This test therefore needs no gcc.
    demo.write("#!/bin/sh\nF=/dev/shm${VORN_SIM_SHMEM}\n"
               "printf '\\001' | dd of=\"$F\" bs=1 seek=12005 conv=notrunc 2>/dev/null\n"
               "while [ \"$(dd if=\"$F\" bs=1 skip=12005 count=1 2>/dev/null | od -An -tu1 | tr -d ' ')\" != 0 ]; do sleep 0.02; done\n");
    // Closing writes out the buffered text and has to happen before the start, since Linux refuses
    // to execute a file that is still open for writing.
    demo.close();
    // Without the execute permission the script could not be started as a program.
    demo.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    showPage(MainFrame::EditorPage);
    QTest::mouseClick(simulate(), Qt::LeftButton);
    ASSERT_TRUE(state.simulation);
    for (QAction* a : {b.ActStop, b.ActPLCStart, b.ActDownload})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    for (QToolButton* t : {b.AdvGlowButton32, b.AdvGlowButton34, b.AdvGlowButton15, b.AdvGlowButton26, b.AdvGlowButton27})
        EXPECT_FALSE(t->isEnabled()) << t->objectName().toStdString();
    QTest::mouseClick(simulate(), Qt::LeftButton);
    EXPECT_FALSE(state.simulation);
    for (QAction* a : {b.ActStop, b.ActPLCStart, b.ActDownload})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    for (QToolButton* t : {b.AdvGlowButton32, b.AdvGlowButton34, b.AdvGlowButton15, b.AdvGlowButton26, b.AdvGlowButton27})
        EXPECT_TRUE(t->isEnabled()) << t->objectName().toStdString();

    showPage(MainFrame::SimulationPage);
    QTest::mouseClick(pageToggle(), Qt::LeftButton);
    ASSERT_TRUE(state.simulation);
    EXPECT_TRUE(b.AdvGlowButton15->isEnabled() && b.AdvGlowButton27->isEnabled());
    QTest::mouseClick(pageToggle(), Qt::LeftButton);
    EXPECT_FALSE(state.simulation);
}

} // namespace

namespace {

// While the simulation runs the value editor writes into the simulator's block: opened from a
// ladder box, from a row of the operand grid and from a watch row of the simulation page.
TEST_F(SimulationWindowTest, TheValueEditorWritesIntoTheRunningProgram)
{
    if (!haveGcc())
        GTEST_SKIP() << "no gcc";
    program();
    showPage(MainFrame::EditorPage);
    QTest::mouseClick(simulate(), Qt::LeftButton);
    ASSERT_TRUE(state.simulation);
    // A first pass gives the boxes their live values, so the contact shows 0 before the click.
    form->SimuLoop();
    const std::vector<ladder::ElementShape*> e = elements();
    const auto contact = std::find_if(e.begin(), e.end(), [](auto* s) { return s->KTipID == 2; });
    ASSERT_NE(contact, e.end());
    ASSERT_EQ((*contact)->box(0).LinkDeger.str(), "0");

    // A click on the IP1 box.
    const ladder::TKontakParametre& b = (*contact)->box(0);
    // The box position is relative to its element, so both offsets are added, plus 3 to land
    // inside the border. mapFromScene turns the sum into view coordinates, which is what the
    // viewport's mouse events use.
    const QPoint p = form->PanEkran->mapFromScene(QPointF((*contact)->Left() + b.left + 3, (*contact)->Top() + b.top + 3));
    QTest::mousePress(form->PanEkran->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseRelease(form->PanEkran->viewport(), Qt::LeftButton, {}, p);
    plc::TfrmDegerEdit& editor = form->frmDegerEdit();
    ASSERT_TRUE(editor.isVisible());
    EXPECT_FALSE(editor.PLCYaz);
    EXPECT_EQ(editor.EditAlanNo, 4);
    EXPECT_EQ(editor.EditEleman, 1);
    EXPECT_EQ(editor.DegerMetni, "0");
    ASSERT_TRUE(editor.bitPanel()->isVisibleTo(&editor));
    editor.bitClick();
    EXPECT_EQ(form->SimDegerVer(4, 1), "1") << "the bit reaches the block";
    ASSERT_TRUE(waitFor([&] { return form->SimDegerVer(3, 1) == "1"; })) << "the program sets QP1";
    form->SimuLoop();
    EXPECT_TRUE((*contact)->LinkDurum);
    EXPECT_FALSE(form->plc().link().writePending()) << "nothing for the command channel";

    // A row of the operand grid: IP 1 again, the kind from the selected operand type.
    ladder::OperandTablePage& page = form->operandPage();
    // The row of IP is searched by name, so the test does not depend on the order of the operand
    // types. The value -1 means not found and is caught by the assert before it is used as an
    // index.
    int ipType = -1;
    for (int i = 0; i < page.types().typeCount(); ++i)
        if (page.types().type(i).OPRAD == "IP")
            ipType = i;
    ASSERT_GE(ipType, 0);
    // The selection is set as well as the click handler called, because the operand grid takes the
    // kind of a clicked row from the selected type.
    page.DBAdvGrid2->setCurrentIndex(page.types().index(ipType, 0));
    form->DBAdvGrid2ClickCell(ipType);
    int ipRow = -1;
    // Column 2 holds the address as text, so the row wanted is the one that reads 1.
    for (int r = 0; r < page.rows().rowCount(); ++r)
        if (page.rows().data(page.rows().index(r, 2), Qt::DisplayRole).toString() == "1")
            ipRow = r;
    ASSERT_GE(ipRow, 0);
    // Gives up the editor opened from the ladder box, so the next checks see what the grid click
    // opens.
    editor.release();
    form->DBAdvGrid1ClickCell(ipRow);
    ASSERT_TRUE(editor.isVisible());
    EXPECT_FALSE(editor.ElemandanAcildi);
    EXPECT_EQ(editor.DegerMetni, "1");
    ASSERT_TRUE(editor.bitPanel()->isVisibleTo(&editor));
    // bitClick inverts the value the editor was opened with: the first visit turned 0 into 1, and
    // this one turns 1 into 0.
    editor.bitClick();
    EXPECT_EQ(form->SimDegerVer(4, 1), "0");
    EXPECT_TRUE(waitFor([&] { return form->SimDegerVer(3, 1) == "0"; })) << "the program clears QP1";

    QTest::mouseClick(simulate(), Qt::LeftButton);   // stop
    EXPECT_FALSE(editor.isVisible()) << "the stop closes the editor";
    // Without Simulate down the operand grid opens nothing.
    form->DBAdvGrid1ClickCell(ipRow);
    EXPECT_FALSE(editor.isVisible());
}

TEST_F(SimulationWindowTest, AWatchRowValueClickWritesIntoTheRunningProgram)
{
    if (!haveGcc())
        GTEST_SKIP() << "no gcc";
    program();
    showPage(MainFrame::SimulationPage);
    plc::TDM3& page = form->dm3();
    QTableWidget* grid = page.DBGrid_Simulasyon;
    page.SimSatrEkle();
    grid->item(0, 1)->setText("IP");   // IP 1
    page.SimSatrEkle();
    grid->item(1, 1)->setText("MI");   // MI 2
    ASSERT_EQ(grid->item(1, 2)->text(), "2");
    plc::TfrmDegerEdit& editor = form->frmDegerEdit();
    // Clicks the middle of the value cell in column 3. visualItemRect already gives viewport
    // coordinates, so no mapping is needed.
    auto clickValue = [&](int row) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, 3)).center());
    };
    clickValue(0);
    EXPECT_FALSE(editor.isVisible()) << "nothing while the simulation is off";

    QTest::mouseClick(pageToggle(), Qt::LeftButton);
    ASSERT_TRUE(state.simulation);
    // Fills the value cells from the block first, so the click meets a row that shows 0.
    form->simulation().SimuLoop2();
    ASSERT_EQ(grid->item(0, 3)->text(), "0");
    clickValue(0);
    ASSERT_TRUE(editor.isVisible());
    // PLCYaz is true here, while it was false after the click on a ladder box. The value still
    // goes to the simulator's block, as the empty command channel below confirms.
    EXPECT_TRUE(editor.PLCYaz);
    EXPECT_TRUE(editor.ElemandanAcildi);
    EXPECT_EQ(editor.EditAlanNo, 4);
    EXPECT_EQ(editor.EditEleman, 1);
    EXPECT_EQ(editor.OperandAdi, "IP");
    ASSERT_TRUE(editor.bitPanel()->isVisibleTo(&editor));
    editor.bitClick();
    EXPECT_EQ(form->SimDegerVer(4, 1), "1");
    EXPECT_FALSE(form->plc().link().writePending()) << "the simulator, not the link";
    ASSERT_TRUE(waitFor([&] { return form->SimDegerVer(3, 1) == "1"; })) << "the program sets QP1";
    form->simulation().SimuLoop2();
    EXPECT_EQ(grid->item(0, 3)->text(), "1");

    // A number: typed into the numeric panel, Enter.
    clickValue(1);
    // The operand decides the panel: IP opened the bit panel, and MI opens the one for numbers.
    ASSERT_TRUE(editor.numberPanel()->isVisibleTo(&editor));
    EXPECT_EQ(editor.EditAlanNo, 1);
    EXPECT_EQ(editor.EditEleman, 2);
    editor.edit()->setText("-1234");
    editor.keypad("Enter");
    // The sign survives the way through the block, and the next refresh shows the same text in the
    // watch row.
    EXPECT_EQ(form->SimDegerVer(1, 2), "-1234");
    form->simulation().SimuLoop2();
    EXPECT_EQ(grid->item(1, 3)->text(), "-1234");
    // Text that is no whole number is refused and writes nothing.
    prompts.expectMessage(text(4161));
    editor.edit()->setText("1.5");
    // The refused text leaves the block at the -1234 entered before.
    editor.keypad("Enter");
    EXPECT_EQ(form->SimDegerVer(1, 2), "-1234");

    QTest::mouseClick(pageToggle(), Qt::LeftButton);   // stop
    EXPECT_FALSE(state.simulation);
    // The page's stop closes the editor too, so no value can be entered for a program that has
    // ended.
    EXPECT_FALSE(editor.isVisible());
}

TEST_F(SimulationWindowTest, ThePageButtonsShowTheirWholeCaptionsInBothLanguages)
{
    plc::TDM3& page = form->dm3();
    form->resize(1024, 720);   // the size the main window opens with
    showPage(MainFrame::SimulationPage);
    for (int language : {1, 2}) {
        dm->language.select(dm->lng, language);
        form->formLngInit();
        // A caption's new size climbs the nested layouts one posted request at a time.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        for (QToolButton* b : {page.AdvGlowButton24, page.AdvGlowButton9, page.AdvGlowButton18, page.AdvGlowButton30,
                               page.AdvGlowButton28, page.AdvGlowButton29}) {
            ASSERT_FALSE(b->text().isEmpty()) << b->objectName().toStdString();
            const int needed = QFontMetrics(b->font()).horizontalAdvance(b->text());
            EXPECT_GE(b->contentsRect().width(), needed)
                << b->objectName().toStdString() << " \"" << b->text().toStdString() << "\" in language " << language;
            EXPECT_GE(b->width(), b->sizeHint().width()) << b->objectName().toStdString() << " in language " << language;
        }
    }
}

} // namespace
