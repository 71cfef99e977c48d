// The simulation page's panels built from rack fixtures, the page refresh from a block of
// the test's own (it moves everything and writes nothing back), clicks while no simulation
// runs, and the watch lists.
#include "ProjectFixture.h"
#include "core/NewProject.h"
#include "plc/SimulationRun.h"
#include "plc/TCPU73.h"
#include "plc/TDM3.h"
#include "platform/prompts/ScriptedPrompts.h"
#include "platform/settings/SettingKeys.h"

#include <QLabel>
#include <QSlider>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Gives each test a new project and a simulator block of its own, with no simulator process. Tests
// put values into the block through run and switch state.simulation by hand to stand for a running
// simulation.
class SimulationPageTest : public testsupport::ProjectTest {
protected:
    platform::ScriptedPrompts prompts;
    QWidget page;
    std::unique_ptr<plc::SimulationRun> run;
    plc::TDM3* dm3 = nullptr;
    QString blockName;

    void SetUp() override
    {
        // Must come first: dm, home and settings belong to the base fixture and are used right
        // below.
        ProjectTest::SetUp();
        // Turns prompt trouble, such as one that no test expected, into a test failure.
        prompts.setFailureHandler([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
        const core::NewProjectResult r = core::YeniProjeYap(*dm, home.file("p/Sim.vrp"));
        ASSERT_TRUE(r.created) << r.error.toStdString();
        static int serial = 0;
        // The process number keeps test programs running side by side apart, and the counter does
        // the same for tests within one program.
        blockName = QStringLiteral("/talo_simpage_%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
        platform::removeSharedMemory(blockName);
        // Has to be stored before InitSharedMemory(), which opens the block under this name;
        // otherwise the test would not be working on its own block.
        settings.setValue(QString::fromLatin1(platform::keys::kSimulatorSharedMemoryName), blockName);
        run = std::make_unique<plc::SimulationRun>(state, dm->language, prompts, settings, product.compSimDir());
        ASSERT_TRUE(run->InitSharedMemory());
        dm3 = new plc::TDM3(*dm, *run, prompts, &page);
        // Shown, so that the sliders can take the focus and receive key presses.
        page.resize(1400, 700);
        page.show();
    }
    void TearDown() override
    {
        // The other half of the prompt check: an expected message that never came is a failure
        // too.
        EXPECT_EQ(prompts.remaining(), 0);
        // Lets go of the block before its name is removed.
        run.reset();
        platform::removeSharedMemory(blockName);
    }
    QString text(int id) { return dm->language.caption(core::TextId{id}); }
    // The position in the list is the slot: {105, 5} puts 105 in slot 0 and 5 in slot 1. It
    // replaces the former rack but changes only the table; the panels follow at the next
    // ModulTazele().
    void rack(const std::vector<int>& modules)   // slot 0 first
    {
        dm->D1.exec("DELETE FROM MODULLER");
        for (size_t s = 0; s < modules.size(); ++s)
            dm->D1.insert("MODULLER", {"MODULID", "SLOTNO"}, {modules[s], int(s)});
    }
    // Ties one MI address to an analog channel of a module. In these tests used is the module's
    // slot and key its channel: ("2", 1, "50", 12) makes MI12 the first input of the module in
    // slot 1.
    void settingsRow(const char* cls, int used, const char* key, int adres)
    {
        dm->D1.insert("OPRDESCLISTE", {"CPUMODEL", "OPR", "ADRES", "DESCRIPTION", "USED", "MODULIDSRT", "OPRTIPID"},
                      {cls, "MI", adres, "", used, key, 1});
    }
    template <class T>
    std::vector<T*> controls(plc::TCPU73* p) const
    {
        // Keeps the order of Qt's child list, which the tests rely on when they pick a control by
        // its index.
        std::vector<T*> out;
        for (T* c : p->findChildren<T*>())
            out.push_back(c);
        return out;
    }
    QStringList leds(plc::TCPU73* p) const
    {
        QStringList out;
        for (plc::LedButton* b : controls<plc::LedButton>(p))
            out << b->text();
        return out;
    }
    // Copies the bytes, since the view itself follows every later change and could not serve as
    // the state before.
    std::vector<unsigned char> snapshot() const
    {
        const platform::BlockView& v = run->block();
        return std::vector<unsigned char>(v.data(), v.data() + v.size());
    }
};

// Builds the expected run of names: ("IP", 16, 8) gives IP16 to IP23.
QStringList names(const char* area, int from, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QString::fromLatin1(area) + QString::number(from + i);
    return out;
}

// Checks which panels a rack gives, what they hold and where they stand, from the two-module case
// to an unknown CPU.
TEST_F(SimulationPageTest, PanelsFromTheRack)
{
    // Area 4 is IP, so this names IP17, the second input of the module in slot 1. It has to be set
    // before the panels are built.
    dm->D1.exec("UPDATE OPRDESCLISTE SET DESCRIPTION = 'Start' WHERE OPRTIPID = 4 AND ADRES = 17");
    rack({105, 5});   // PX-71R and a digital module
    dm3->ModulTazele();
    std::vector<plc::TCPU73*> p = dm3->panels();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0]->CPUBaslik->text(), text(509));
    EXPECT_EQ(leds(p[0]), names("IP", 0, 8) + names("QP", 0, 6));
    EXPECT_TRUE(controls<QSlider>(p[0]).empty());
    EXPECT_EQ(p[1]->CPUBaslik->text(), "Modul 1");
    // The first module starts at 16, not at 8 where the CPU's own inputs end.
    EXPECT_EQ(leds(p[1]), names("IP", 16, 8) + names("QP", 16, 8));
    bool labelled = false;
    for (QLabel* l : controls<QLabel>(p[1]))
        labelled = labelled || l->text() == "Start";
    EXPECT_TRUE(labelled) << "IP17's label";

    // Each panel starts its own width plus 2 after the one before: 1, 133, 265 at width 130, and
    // 1, 65 at width 62. The narrow width applies at 17 and 20 modules, the wide one at 3.
    struct Geometry { int rows, width; std::vector<int> lefts; };
    for (const Geometry& g : {Geometry{3, 130, {1, 133, 265}}, Geometry{17, 62, {1, 65}}, Geometry{20, 62, {1, 65}}}) {
        SCOPED_TRACE(g.rows);
        std::vector<int> modules{105};
        // Fills the rack up to the row count with module 5 and leaves the CPU in slot 0, so rows
        // includes the CPU.
        modules.resize(size_t(g.rows), 5);
        rack(modules);
        dm3->ModulTazele();
        // Fetched again after each ModulTazele(), because the list belongs to the rack it was
        // built from.
        p = dm3->panels();
        ASSERT_EQ(p.size(), size_t(g.rows));
        for (size_t i = 0; i < g.lefts.size(); ++i) {
            EXPECT_EQ(p[i]->width(), g.width);
            EXPECT_EQ(p[i]->x(), g.lefts[i]);
            EXPECT_EQ(p[i]->y(), 1);
            EXPECT_EQ(p[i]->height(), 640);
        }
    }

    rack({999});   // an unknown CPU gives no panel
    dm3->ModulTazele();
    EXPECT_TRUE(dm3->panels().empty());
}

// Shows how the settings rows decide which analog controls exist, and that a control's tag leads
// back to the operand it writes.
TEST_F(SimulationPageTest, AnalogControlsAndTheirOperands)
{
    rack({101, 20, 22});   // PX-73R, a 4AI/2AO module with its rows, a 4AI module without
    // Keys 50 to 53 are the four inputs and become sliders. Keys 54 and 55 are the two outputs and
    // become value labels.
    settingsRow("2", 1, "50", 12);
    settingsRow("2", 1, "51", 13);
    settingsRow("2", 1, "52", 14);
    settingsRow("2", 1, "53", 15);
    settingsRow("2", 1, "54", 16);
    settingsRow("2", 1, "55", 17);
    settingsRow("2", 2, "50", 30);   // only the first input of the second module
    dm3->ModulTazele();
    const std::vector<plc::TCPU73*> p = dm3->panels();
    ASSERT_EQ(p.size(), 3u);
    const std::vector<QSlider*> cpu = controls<QSlider>(p[0]);
    ASSERT_EQ(cpu.size(), 1u);
    EXPECT_EQ(plc::tagOf(cpu[0]), 1);
    EXPECT_EQ(cpu[0]->maximum(), 1000);
    const QLabel* out = p[0]->findChild<QLabel*>("value0");
    ASSERT_TRUE(out);
    EXPECT_EQ(out->text(), "00000");
    const std::vector<QSlider*> module = controls<QSlider>(p[1]);
    ASSERT_EQ(module.size(), 4u);
    // A module's tag is 2000 plus its MI address, so MI12 gives 2012. The output labels use the
    // same number in their names: value2016 belongs to MI16.
    EXPECT_EQ(plc::tagOf(module[0]), 2012);
    EXPECT_EQ(module[0]->minimum(), 0);
    EXPECT_EQ(module[0]->maximum(), 16384);
    EXPECT_TRUE(p[1]->findChild<QLabel*>("value2016") && p[1]->findChild<QLabel*>("value2017"));
    EXPECT_EQ(controls<QSlider>(p[2]).size(), 1u) << "no control for the missing rows";

    // While a simulation runs the sliders write: the CPU's SI[1], the module's MI[12].
    state.simulation = true;
    cpu[0]->setFocus();
    // A real key press goes through the same path as a user's move; what counts is that the new
    // position arrives in the block.
    QTest::keyClick(cpu[0], Qt::Key_PageUp);
    EXPECT_EQ(run->SimDegerVer(9, 1), QString::number(cpu[0]->value()));
    // Needed beside the comparison above: had the key moved nothing, 0 would equal the block's
    // initial 0 and the test would pass without a write.
    EXPECT_NE(cpu[0]->value(), 0);
    module[0]->setFocus();
    QTest::keyClick(module[0], Qt::Key_End);
    // End moves the slider to its maximum, and tag 2012 sends that to area 1, element 12.
    EXPECT_EQ(run->SimDegerVer(1, 12), "16384");
    state.simulation = false;
}

// Guards against a loop: moving a slider from code emits valueChanged just as a user's move does,
// so a refresh could write its own values back into the block.
TEST_F(SimulationPageTest, RefreshMovesEverythingAndWritesNothing)
{
    rack({101, 20});
    settingsRow("2", 1, "50", 12);
    settingsRow("2", 1, "54", 16);
    dm3->ModulTazele();
    // A watch row for area 9, element 0, in list 1. It lets one refresh be seen in the grid as
    // well as on the panels.
    dm->D1.insert("WATCHOPRS", {"WATCHID", "OPRKEY", "ADRES"}, {1, 9, 0});
    dm3->watchsorgu();
    const std::vector<plc::TCPU73*> p = dm3->panels();
    state.simulation = true;
    // Written through run and not through the panels, and before the snapshot, so any later
    // difference comes from the refresh.
    run->SimDegerYaz(4, 3, "1");
    run->SimDegerYaz(3, 5, "1");
    run->SimDegerYaz(9, 1, "640");
    run->SimDegerYaz(9, 0, "77");
    run->SimDegerYaz(1, 12, "9000");
    run->SimDegerYaz(1, 16, "-5");
    const std::vector<unsigned char> before = snapshot();
    int panelWrites = 0;
    // Wraps each panel's write hook and still calls the original. The counter also catches a write
    // of an unchanged value, which the byte comparison alone would miss.
    for (plc::TCPU73* panel : p) {
        auto write = panel->hooks.write;
        panel->hooks.write = [&panelWrites, write](int a, int e, const QString& t) {
            ++panelWrites;
            write(a, e, t);
        };
    }
    dm3->PLCLinkTazele_window3();
    EXPECT_TRUE(p[0]->findChild<plc::LedButton*>("IP3")->isChecked());
    EXPECT_FALSE(p[0]->findChild<plc::LedButton*>("IP2")->isChecked());
    EXPECT_TRUE(p[0]->findChild<plc::LedButton*>("QP5")->isChecked());
    EXPECT_EQ(controls<QSlider>(p[0])[0]->value(), 640);
    EXPECT_EQ(p[0]->findChild<QLabel*>("value0")->text(), "77");
    EXPECT_EQ(controls<QSlider>(p[1])[0]->value(), 9000);
    EXPECT_EQ(p[1]->findChild<QLabel*>("value2016")->text(), "-5");
    bool aiLabel = false;
    for (QLabel* l : controls<QLabel>(p[0]))
        aiLabel = aiLabel || l->text() == "AI :640";
    // The expected text depends on the language's caption 508, so the label is required only when
    // that caption starts with "AI :".
    EXPECT_EQ(aiLabel, text(508).startsWith("AI :"));
    EXPECT_EQ(dm3->DBGrid_Simulasyon->item(0, 3)->text(), "77");
    EXPECT_EQ(panelWrites, 0);
    EXPECT_TRUE(snapshot() == before) << "the refresh writes nothing back";

    // While a panel write is in progress the loop skips its refresh.
    int refreshes = 0;
    // Puts a counter in place of the page refresh, so the loop's decision can be seen on its own.
    run->hooks.pageRefresh = [&] { ++refreshes; };
    run->PanelYaziliyor = true;
    run->SimuLoop2();
    EXPECT_EQ(refreshes, 0);
    run->PanelYaziliyor = false;
    // The same call with the flag cleared refreshes once, so the skip lasts only as long as the
    // panel write.
    run->SimuLoop2();
    EXPECT_EQ(refreshes, 1);
    state.simulation = false;
}

// With no simulation running, a click or a slider key must bring up message 495 and leave every
// byte of the block as it was.
TEST_F(SimulationPageTest, ClicksWhileStoppedWriteNothing)
{
    rack({101});
    dm3->ModulTazele();
    plc::TCPU73* cpu = dm3->panels().at(0);
    const std::vector<unsigned char> before = snapshot();
    for (const char* name : {"IP0", "QP1"}) {
        prompts.expectMessage(text(495));
        QTest::mouseClick(cpu->findChild<plc::LedButton*>(name), Qt::LeftButton);
    }
    // One message for one key press. A second would be unexpected and none at all would be left
    // over at the end, so it has to be exactly one.
    prompts.expectMessage(text(495));
    QSlider* s = controls<QSlider>(cpu)[0];
    s->setFocus();
    QTest::keyClick(s, Qt::Key_PageUp);
    EXPECT_TRUE(snapshot() == before);
}

// Takes one watch list through its life: added, filled, renamed and deleted. The steps share the
// list Link4, so their order matters.
TEST_F(SimulationPageTest, WatchLists)
{
    // Entering the page provides the first list, which is why the three added below end with the
    // fourth tab, index 3.
    dm3->enterPage();
    ASSERT_EQ(dm3->AdvTabSet1->count(), 1);
    dm3->TabEkle();
    dm3->TabEkle();
    dm3->TabEkle();
    EXPECT_EQ(dm3->AdvTabSet1->tabText(3), "Link4");
    dm3->AdvTabSet1->setCurrentIndex(3);
    const int link4 = dm->D1.scalar("SELECT WATHCKEY FROM WATCHLIST WHERE WATCHNAME = 'Link4'").toInt();
    // The active list is known by its key in the table, not by its tab index. The two can differ,
    // and the rows are stored under the key.
    EXPECT_EQ(dm3->AktifListeNo, link4);

    dm3->SimSatrEkle();   // on an empty list: area 0, address 1
    EXPECT_EQ(count("SELECT count(*) FROM WATCHOPRS WHERE WATCHID = ? AND OPRKEY = 0 AND ADRES = 1", {link4}), 1);
    EXPECT_EQ(dm3->DBGrid_Simulasyon->item(0, 1)->text(), "");
    // Typing the operand stores its area; the label follows (none for this one).
    dm3->DBGrid_Simulasyon->item(0, 1)->setText("mi");
    // Changing the cell's text is enough to store it. "mi" in lower case is found as area 1, and
    // the row keeps its address 1.
    EXPECT_EQ(count("SELECT OPRKEY FROM WATCHOPRS WHERE WATCHID = ?", {link4}), 1);
    EXPECT_EQ(dm3->DBGrid_Simulasyon->item(0, 4)->text(), "");
    dm->D1.exec("UPDATE OPRDESCLISTE SET DESCRIPTION = 'Speed' WHERE OPRTIPID = 1 AND ADRES = 1");
    // A description changed in the table reaches the grid only through this call.
    dm3->etiketupdate();
    EXPECT_EQ(dm3->DBGrid_Simulasyon->item(0, 4)->text(), "Speed");

    // A click in the value column while simulating asks for the value editor.
    std::vector<plc::ValueEditRequest> asked;
    // Collects the requests where an editor would open, so the test can see when one is asked for
    // and with which operand.
    dm3->hooks.openValueEditor = [&](const plc::ValueEditRequest& r) { asked.push_back(r); };
    dm3->Listeclick(0, 3);
    EXPECT_TRUE(asked.empty()) << "not while stopped";
    state.simulation = true;
    dm3->Listeclick(0, 2);
    EXPECT_TRUE(asked.empty()) << "only the value column";
    dm3->Listeclick(0, 3);
    ASSERT_EQ(asked.size(), 1u);
    // The request is filled from the row that was clicked: operand MI, area 1, address 1.
    EXPECT_EQ(asked[0].area, 1);
    EXPECT_EQ(asked[0].element, 1);
    EXPECT_EQ(asked[0].tip, 2);
    EXPECT_EQ(asked[0].operandName, "MI");
    EXPECT_TRUE(asked[0].plcWrite && asked[0].fromElement);
    state.simulation = false;

    // The new name is queued first, because Tabisimver() asks for it while it runs.
    prompts.expectInput(text(281), QStringLiteral("Motors"));
    dm3->Tabisimver();
    EXPECT_EQ(dm3->AdvTabSet1->tabText(3), "Motors");

    prompts.expectQuestion(text(388), platform::Prompts::Answer::Ok);
    dm3->TabSil();
    EXPECT_EQ(dm3->AdvTabSet1->count(), 3);
    // Deleting a list also removes its rows, so none are left behind under a key that no longer
    // exists.
    EXPECT_EQ(count("SELECT count(*) FROM WATCHOPRS WHERE WATCHID = ?", {link4}), 0);
    for (int i = 0; i < 2; ++i) {
        prompts.expectQuestion(text(388), platform::Prompts::Answer::Ok);
        dm3->TabSil();
    }
    // The question comes up for the last list as well and is answered with Ok, yet the list is
    // kept, so the page is never without one.
    prompts.expectQuestion(text(388), platform::Prompts::Answer::Ok);
    dm3->TabSil();
    EXPECT_EQ(count("SELECT count(*) FROM WATCHLIST"), 1) << "the last list stays";
}

} // namespace
