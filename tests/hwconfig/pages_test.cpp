// The module pages: PID channels, thermocouple, PT and universal channels, analog and
// load-cell pages, their validation tables and the project-modified flag.

#include "HwFixture.h"

using testsupport::HwTest;

namespace {

// Drives the module pages against a rack built by rackOf and checks what an edit leaves in the
// OPRDESCLISTE table. Channel rows store type codes and operand addresses, while the rows with
// CPUMODEL '1' are the operands themselves, whose USED counter and label must follow each
// assignment, move and release. Edits within a test build on one another, so the first free
// address depends on what earlier steps took. Expected prompts are registered before the call that
// raises them.
class PagesTest : public HwTest {
protected:
    // Runs one edit and checks the answer; a refusal's text is expected as a message.
    template <class F> void expectEdit(F edit, int refusedWith, const char* what)
    {
        // Zero stands for an accepted edit, so no message is expected then. For a refusal the
        // expectation has to be in place before edit() runs, because the message appears during
        // the call.
        if (refusedWith)
            prompts.expectMessage(text(refusedWith));
        const hwconfig::Edit e = edit();
        EXPECT_EQ(e.accepted, refusedWith == 0) << what;
        EXPECT_EQ(e.refusedWith, refusedWith) << what;
    }
};

// Follows one PID block through on, refused on, off and the exhausted case, comparing the sum of
// the operand counters before and after, so that a single operand too many or too few shows up.
TEST_F(PagesTest, PidOnAndOff)
{
    rackOf({5, 23});   // the thermocouple module in slot 2
    setUsed("MI", 0, 3);
    // The rows of CPUMODEL '1' are the operands, and their USED is a use counter. In module rows
    // the same column holds the slot number instead, so the filter on CPUMODEL matters.
    const auto before = count("SELECT sum(USED) FROM OPRDESCLISTE WHERE CPUMODEL = '1'");
    // The arguments are the module class, the slot, on or off, and the key block. Block 7 covers
    // keys 700 to 713 and belongs to channel 1; block 6 with keys 600 to 613 belongs to channel 0.
    ASSERT_TRUE(hw->PIDAdresieriniSetEt("3", 2, 1, 7));
    // Key 700 is the switch row of the block; the thirteen parameters follow as 701 to 713.
    EXPECT_EQ(adres("3", 2, "700"), 1);
    const auto& params = hwconfig::pidParameters();
    for (int i = 1; i <= 13; ++i) {
        const QString area = params[i - 1].area;
        const int a = adres("3", 2, hwconfig::pidKey(7, i));
        // A parameter with area "#" is a constant: its row holds a number, 0 at first, and takes
        // no operand.
        if (area == "#") {
            EXPECT_EQ(a, 0) << i;
            continue;
        }
        EXPECT_EQ(used(area, a), 1) << i;
        EXPECT_EQ(label(area, a), QStringLiteral("Modul 2/Ch 1 ") + text(params[i - 1].name.id)) << i;
    }
    EXPECT_EQ(adres("3", 2, "705"), 4);   // the first MI after the used ones
    EXPECT_EQ(label("MI", 4), "Modul 2/Ch 1 " + text(734));
    // Of the thirteen parameters eight take an operand and count it once; the constants leave the
    // sum alone.
    EXPECT_EQ(count("SELECT sum(USED) FROM OPRDESCLISTE WHERE CPUMODEL = '1'"), before + 8);
    // Grid rows count from 0 and parameter keys from 1, so rows[4] is the parameter stored under
    // 705.
    EXPECT_EQ(hw->pidPage("3", 2, 7).rows[4], QStringList({text(734), "MI", "4", "Modul 2/Ch 1 " + text(734)}));

    // On again, or for a slot without the module, changes nothing and says so.
    state.projectModified = false;
    prompts.expectMessage(text(5622).arg(1));
    EXPECT_FALSE(hw->PIDAdresieriniSetEt("3", 2, 1, 7));
    prompts.expectMessage(text(5621).arg(1));
    EXPECT_FALSE(hw->PIDAdresieriniSetEt("3", 1, 1, 6));   // slot 1 holds a digital module
    prompts.expectMessage(text(5621).arg(9));
    EXPECT_FALSE(hw->PIDAdresieriniSetEt("3", 9, 0, 6));
    EXPECT_FALSE(state.projectModified);
    EXPECT_EQ(count("SELECT sum(USED) FROM OPRDESCLISTE WHERE CPUMODEL = '1'"), before + 8);
    // Here -1 means that the row does not exist, unlike 0, which is a stored value. The refused
    // call must not have created PID rows for the digital module.
    EXPECT_EQ(adres("3", 1, "600"), -1);

    ASSERT_TRUE(hw->PIDAdresieriniSetEt("3", 2, 0, 7));
    // Starts at 0 to include the switch row: all fourteen rows go back to 0.
    for (int i = 0; i <= 13; ++i)
        EXPECT_EQ(adres("3", 2, hwconfig::pidKey(7, i)), 0) << i;
    EXPECT_EQ(count("SELECT sum(USED) FROM OPRDESCLISTE WHERE CPUMODEL = '1'"), before);
    EXPECT_EQ(label("MI", 4), "");

    // Off when never on: only the switch row; MI[0], MF[0], MB[0] keep label and counter.
    hw->EtiketAta2("MF", 0, "mine");
    setUsed("MB", 0, 0, 3);
    // The parameter rows of a PID that is off hold 0, which is also a valid address. Releasing by
    // address alone would take a count and the label from operand 0 of each area, so the switch
    // row has to decide.
    ASSERT_TRUE(hw->PIDAdresieriniSetEt("3", 2, 0, 8));
    EXPECT_EQ(label("MF", 0), "mine");
    EXPECT_EQ(used("MB", 0), 3);
    EXPECT_EQ(used("MI", 0), 1);

    // A PID that needs a free operand that is not there is refused and changes nothing.
    setUsed("MF", 0, 1022);
    prompts.expectMessage(text(5600).arg("MF"));
    EXPECT_FALSE(hw->PIDAdresieriniSetEt("3", 2, 1, 6));
    EXPECT_EQ(adres("3", 2, "600"), 0);
    // MB[0] is in use, so MB[1] is the first free bit. Its counter of 0 shows that the failed
    // search for an MF leaves no bit reserved.
    EXPECT_EQ(used("MB", 1), 0);
}

// The edited key is the base plus the grid row, so 600 with row 8 is key 608. Column 2 holds the
// value or address and column 3 the operand's label.
TEST_F(PagesTest, PidGridEdits)
{
    rackOf({23});
    ASSERT_TRUE(hw->PIDAdresieriniSetEt("3", 1, 1, 6));
    const int old = adres("3", 1, "605");
    expectEdit([&] { return hw->PIDGridCellsChanged("3", 1, 600, 8, 2, "0250"); }, 0, "constant");
    // The text is stored as a number, so the leading zero of "0250" is lost.
    EXPECT_EQ(adres("3", 1, "608"), 250);
    expectEdit([&] { return hw->PIDGridCellsChanged("3", 1, 600, 8, 2, "2.5"); }, 5601, "decimal constant");
    expectEdit([&] { return hw->PIDGridCellsChanged("3", 1, 600, 5, 2, "1024"); }, 599, "address out of range");
    expectEdit([&] { return hw->PIDGridCellsChanged("3", 1, 600, 5, 2, "300"); }, 0, "address");
    // Moving a parameter releases the operand it was given at switch-on and counts the new one;
    // both halves are checked.
    EXPECT_EQ(used("MI", old), 0);
    EXPECT_EQ(used("MI", 300), 1);
    expectEdit([&] { return hw->PIDGridCellsChanged("3", 1, 600, 5, 3, "set point"); }, 0, "label");
    EXPECT_EQ(label("MI", 300), "set point");
}

TEST_F(PagesTest, ThermocoupleChannels)
{
    rackOf({5, 5, 23});   // slot 3
    hwconfig::ChannelPageData page = hw->tciorefresh(3);
    ASSERT_EQ(page.rows.size(), 4u);
    EXPECT_EQ(page.revision, 1);
    EXPECT_EQ(page.pidRows, 13);
    // A channel that is off shows empty cells although its row stores address 0, so the page must
    // not present MI[0] as its operand.
    for (const QStringList& r : page.rows) {
        EXPECT_EQ(r[1], text(708));
        for (int c = 2; c <= 7; ++c)
            EXPECT_EQ(r[c], "");
    }
    EXPECT_EQ(page.pid, std::vector<int>({0, 0, 0, 0}));

    state.projectModified = false;
    // Rows of the grid count from 1 while keys and labels count from 0: row 3 is key 62 and is
    // labelled "3-2", slot 3 and channel 2.
    expectEdit([&] { return hw->channelEdit(23, 3, 3, 1, text(711)); }, 0, "switch on");
    EXPECT_TRUE(state.projectModified);
    EXPECT_EQ(tip("3", 3, "62"), 21);
    EXPECT_EQ(adres("3", 3, "62"), 0);
    EXPECT_EQ(label("MI", 0), "3-2 Ch. " + text(778));
    EXPECT_EQ(label("MB", 0), "3-2 Ch. " + text(724));
    EXPECT_EQ(hw->tciorefresh(3).rows[2],
              QStringList({"2", text(711), "MI", "0", "3-2 Ch. " + text(778), "10", "MB", "0", ""}));
    // Changing from one sensor type to another replaces only the code. The channel keeps its MI,
    // whose counter must stay at 1 and not rise to 2.
    expectEdit([&] { return hw->channelEdit(23, 3, 3, 1, text(717)); }, 0, "on to on");
    EXPECT_EQ(tip("3", 3, "62"), 27);
    EXPECT_EQ(used("MI", 0), 1);

    // The validation table of the channel grid, for a controller of revision 271 or above.
    state.firmwareRevision = 271;
    const struct { int column; const char* value; int refused; } table[] = {
        {3, "1024", 599}, {3, "-1", 599}, {3, "x", 599}, {3, "1023", 0}, {3, "020", 0},
        {7, "1024", 599}, {7, "0", 0},    {7, "1023", 0}, {5, "501", 783}, {5, "500", 0}, {5, "", 783},
    };
    // The entries run in order on the same channel, so the checks below see the last accepted
    // value of each column: MI 20, filter 500 and MB 1023.
    for (const auto& t : table)
        expectEdit([&] { return hw->channelEdit(23, 3, 3, t.column, t.value); }, t.refused, t.value);
    EXPECT_EQ(adres("3", 3, "62"), 20);       // "020" stored as 20
    // The accepted "1023" took this MI for a moment; the following "020" had to give it back.
    EXPECT_EQ(used("MI", 1023), 0);
    EXPECT_EQ(used("MI", 20), 1);
    EXPECT_EQ(label("MI", 20), "3-2 Ch. " + text(778));
    EXPECT_EQ(dm->D1.scalar("SELECT POWERON FROM OPRDESCLISTE WHERE CPUMODEL = '3' AND MODULIDSRT = '62'").toString(), "500");
    EXPECT_EQ(used("MB", 1023), 1);
    EXPECT_EQ(label("MB", 1023), "3-2 Ch. " + text(724));
    EXPECT_EQ(used("MB", 0), 0);

    // A move from MI 20 to MI 35.
    expectEdit([&] { return hw->channelEdit(23, 3, 3, 3, "35"); }, 0, "move");
    EXPECT_EQ(used("MI", 20), 0);
    EXPECT_EQ(label("MI", 20), "");
    EXPECT_EQ(used("MI", 35), 1);

    // Off with the PID on releases the PID too.
    ASSERT_TRUE(hw->channelPidSwitch(23, 3, 3, true));
    EXPECT_EQ(hw->tciorefresh(3).pid[2], 1);
    expectEdit([&] { return hw->channelEdit(23, 3, 3, 1, text(708)); }, 0, "switch off");
    // No operand of any area stays counted: the channel's MI 35 and MB 1023 are free again, and so
    // are those of its PID.
    EXPECT_EQ(count("SELECT count(*) FROM OPRDESCLISTE WHERE CPUMODEL = '1' AND USED <> 0"), 0);
    page = hw->tciorefresh(3);
    EXPECT_EQ(page.pid[2], 0);
    EXPECT_EQ(page.rows[2][3], "");
    // Off to off and the cells of an off channel.
    expectEdit([&] { return hw->channelEdit(23, 3, 3, 1, text(708)); }, 0, "off to off");
    EXPECT_FALSE(hw->channelCanEdit(23, 3, 3, 3));
    EXPECT_FALSE(hw->channelPidSwitch(23, 3, 3, true));

    // The revision: index 0 shows 7 PID rows.
    EXPECT_TRUE(hw->AdvComboBox1DropUp(3, 0));
    EXPECT_EQ(hw->tciorefresh(3).pidRows, 7);
    // Without its revision row the thermocouple module gets a new one when the revision is chosen.
    // The PT module refuses in the same situation.
    dm->D1.exec("DELETE FROM OPRDESCLISTE WHERE CPUMODEL = '3' AND MODULIDSRT = '100'");
    EXPECT_TRUE(hw->AdvComboBox1DropUp(3, 1));
    EXPECT_EQ(adres("3", 3, "100"), 1);
}

TEST_F(PagesTest, ThermocoupleFilterBelowRevision271TakesOneByte)
{
    rackOf({23, 26});   // thermocouple in slot 1, PT in slot 2
    expectEdit([&] { return hw->channelEdit(23, 1, 1, 1, text(711)); }, 0, "thermocouple on");
    expectEdit([&] { return hw->channelEdit(26, 2, 1, 1, text(769)); }, 0, "PT on");
    // Two limits meet here. Above 500 the answer is 783 at any revision tried, even 270. From 256
    // to 500 a thermocouple is refused with 5620 below 271, while the PT module at 270 accepts
    // 500.
    const struct { int revision; int model; const char* value; int refused; } table[] = {
        {0, 23, "256", 5620},   {270, 23, "500", 5620}, {270, 23, "255", 0}, {271, 23, "500", 0},
        {300, 23, "256", 0},    {777, 23, "500", 0},    {270, 23, "501", 783}, {270, 26, "500", 0},
    };
    for (const auto& t : table) {
        state.firmwareRevision = t.revision;
        const QString cls = t.model == 23 ? "3" : "4";
        // Read before each edit because the entries share a row: a refused value must leave what
        // the previous entry stored.
        const QString before = dm->D1.scalar("SELECT POWERON FROM OPRDESCLISTE WHERE CPUMODEL = ? AND MODULIDSRT = '60'", {cls}).toString();
        state.projectModified = false;
        expectEdit([&] { return hw->channelEdit(t.model, t.model == 23 ? 1 : 2, 1, 5, t.value); }, t.refused, t.value);
        const QString after = dm->D1.scalar("SELECT POWERON FROM OPRDESCLISTE WHERE CPUMODEL = ? AND MODULIDSRT = '60'", {cls}).toString();
        EXPECT_EQ(after, t.refused ? before : QString(t.value)) << t.revision << " " << t.value;
        EXPECT_EQ(state.projectModified, t.refused == 0) << t.revision << " " << t.value;
    }
}

TEST_F(PagesTest, ThermocoupleRemovalReleasesExactlyTheChannelsThatAreOn)
{
    rackOf({23});
    // An operand counted twice by something else. The removal must leave this 2 untouched, which
    // makes it the sum expected at the end.
    setUsed("MI", 500, 500, 2);
    expectEdit([&] { return hw->channelEdit(23, 1, 1, 1, text(709)); }, 0, "ch0");
    expectEdit([&] { return hw->channelEdit(23, 1, 4, 1, text(709)); }, 0, "ch3");
    // Each of the two channels takes one MI and one MB, which gives the 4 on top of the 2.
    EXPECT_EQ(count("SELECT sum(USED) FROM OPRDESCLISTE WHERE CPUMODEL = '1'"), 2 + 4);
    prompts.expectQuestion(text(318), platform::Prompts::Answer::Ok);
    EXPECT_TRUE(hw->secilimodulsil("23", "1"));
    EXPECT_EQ(count("SELECT sum(USED) FROM OPRDESCLISTE WHERE CPUMODEL = '1'"), 2);
    EXPECT_EQ(label("MI", 0), "");
    EXPECT_EQ(label("MB", 1), "");
}

TEST_F(PagesTest, ChannelPagesMadeInOneLanguageAndOpenedInTheOther)
{
    dm->language.select(dm->lng, 1);
    rackOf({23, 26});
    hw->EtiketAta2("MI", 0, "user's MI 0");
    hw->EtiketAta2("MB", 0, "user's MB 0");
    setUsed("MI", 0, 0);
    setUsed("MB", 0, 0);
    dm->language.select(dm->lng, 2);
    // Makes sure the test can fail: the stored description is in the first language and must
    // differ from the text now shown, so that "off" cannot be recognised by comparing texts.
    ASSERT_NE(text(708), dm->D1.scalar("SELECT DESCRIPTION FROM OPRDESCLISTE WHERE CPUMODEL = '3' AND MODULIDSRT = '60'").toString());
    for (int model : {23, 26}) {
        const int slot = model == 23 ? 1 : 2;
        const hwconfig::ChannelPageData page = hw->channelPage(model, slot);
        const QString off = text(model == 23 ? 708 : 767);
        for (const QStringList& r : page.rows) {
            EXPECT_EQ(r[1], off) << model;
            EXPECT_EQ(r[3], "") << model;
        }
        EXPECT_FALSE(hw->channelCanEdit(model, slot, 1, 3));
        // Switching off a channel that is already off must not release address 0, where the user's
        // own labelled MI and MB are.
        expectEdit([&] { return hw->channelEdit(model, slot, 1, 1, off); }, 0, "off again");
    }
    EXPECT_EQ(label("MI", 0), "user's MI 0");
    EXPECT_EQ(label("MB", 0), "user's MB 0");
    EXPECT_EQ(used("MI", 0), 1);
    EXPECT_EQ(used("MB", 0), 1);
    // A PT channel switched on stores the PT codes.
    expectEdit([&] { return hw->channelEdit(26, 2, 2, 1, text(769)); }, 0, "PT on");
    EXPECT_EQ(tip("4", 2, "61"), 21);
    // MI 0 belongs to the user, so the channel gets MI 1.
    EXPECT_EQ(adres("4", 2, "61"), 1);
    EXPECT_EQ(hw->pttrefresh(2).pidRows, 13);
    // A PT module without its revision row refuses the revision.
    dm->D1.exec("DELETE FROM OPRDESCLISTE WHERE CPUMODEL = '4' AND MODULIDSRT = '100'");
    prompts.expectMessage("ModulHW/SW no bulunamıyor!!");
    EXPECT_FALSE(hw->AdvComboBox3DropUp(2, 0));
}

TEST_F(PagesTest, UniversalPairRule)
{
    rackOf({28, 43});
    // Returns a second lambda for expectEdit to call later. It captures by value because row and
    // id are gone once the outer lambda returns.
    auto type = [&](int row, int id) { return [=, this] { return hw->channelEdit(28, 1, row, 1, text(id)); }; };
    expectEdit(type(1, 768), 0, "ch0 PT100");
    EXPECT_EQ(tip("7", 1, "60"), 1);
    state.projectModified = false;
    // Channels 0 and 1 form one pair, 2 and 3 the other. While its partner is on, a channel
    // accepts only types that fit it: PT1000 goes beside PT100, a thermocouple does not.
    expectEdit(type(2, 709), 819, "ch1 thermocouple beside a PT");
    EXPECT_FALSE(state.projectModified);
    // 255 is the code of a universal channel that is off; the refused edit leaves it in place.
    EXPECT_EQ(tip("7", 1, "61"), 255);
    expectEdit(type(2, 769), 0, "ch1 PT1000");
    EXPECT_EQ(tip("7", 1, "61"), 2);
    expectEdit(type(3, 801), 0, "ch2 voltage");
    EXPECT_EQ(tip("7", 1, "62"), 11);
    expectEdit(type(4, 768), 820, "ch3 PT beside a voltage input");
    expectEdit(type(4, 717), 0, "ch3 thermocouple B");
    EXPECT_EQ(tip("7", 1, "63"), 10);
    expectEdit(type(3, 708), 0, "off is always accepted");
    // Channel 3 goes straight from thermocouple to PT. The voltage input that caused the refusal
    // with 820 is off now, so nothing restricts the choice.
    expectEdit(type(4, 768), 0, "partner off: anything");
    EXPECT_EQ(hw->Ext63uRefresh(1).rows.size(), 4u);

    // Text 818 labels its MI with its own name; a later move labels with 778.
    const hwconfig::ChannelPageData two = hw->Ext62uRefresh(2);
    EXPECT_EQ(two.rows.size(), 2u);
    EXPECT_EQ(two.pid, std::vector<int>({0, 0}));
    expectEdit([&] { return hw->channelEdit(43, 2, 2, 1, text(818)); }, 0, "818");
    const int mi = adres("8", 2, "61");
    EXPECT_EQ(label("MI", mi), "2-1 Ch. " + text(818));
    expectEdit([&] { return hw->channelEdit(43, 2, 2, 3, "700"); }, 0, "move");
    EXPECT_EQ(label("MI", 700), "2-1 Ch. " + text(778));
    ASSERT_TRUE(hw->channelPidSwitch(43, 2, 2, true));
    expectEdit([&] { return hw->channelEdit(43, 2, 2, 1, text(708)); }, 0, "off");
    EXPECT_EQ(adres("8", 2, "700"), 0);
    EXPECT_EQ(hw->Ext62uRefresh(2).pid, std::vector<int>({0, 0}));
    EXPECT_EQ(adres("8", 2, "713"), 0);
}

TEST_F(PagesTest, AnalogPages)
{
    rackOf({20, 22, 21});
    hwconfig::AnalogPageData page = hw->analogiorefresh(1);
    ASSERT_TRUE(page.inputs && page.outputs);
    // Columns 5 to 7 of an input are the filter and the low and high ends of the scale; 8 and 9
    // are the alarm bit.
    EXPECT_EQ(page.in[0], QStringList({"0", "0-10VDC", "MI", "0", "", "10", "0", "16383", "MB", "0"}));
    // The inputs come first and take MI 0 to 3, so the second output has MI 5. Outputs have no
    // filter, which puts their scale in columns 5 and 6.
    EXPECT_EQ(page.out[1], QStringList({"1", "0-10VDC", "MI", "5", "", "0", "16383"}));
    EXPECT_TRUE(page.scaleEditing);
    EXPECT_FALSE(hw->analogCanEdit(page, 0, 1, 9));
    EXPECT_FALSE(hw->analog02arefresh(3).inputs);
    EXPECT_FALSE(hw->analog40arefresh(2).outputs);

    // Order matters, since each scale end is checked against the other as stored. Low 16383 is
    // refused with 701 because high is still 16383; after low becomes 100, high 100 is refused for
    // the same reason. Outside 0 to 60000 the code names the end: 699 for low, 700 for high.
    const struct { int grid, row, column; const char* value; int refused; } table[] = {
        {0, 1, 3, "1024", 599}, {0, 1, 3, "1023", 0}, {0, 1, 5, "101", 600}, {0, 1, 5, "0100", 0},
        {0, 1, 6, "60001", 699}, {0, 1, 6, "abc", 699}, {0, 1, 6, "16383", 701}, {0, 1, 6, "100", 0},
        {0, 1, 7, "100", 701}, {0, 1, 7, "60001", 700}, {0, 1, 7, "60000", 0},
        {1, 2, 5, "16383", 701}, {1, 2, 6, "-5", 700}, {1, 2, 6, "20000", 0}, {1, 1, 3, "x", 599},
    };
    for (const auto& t : table)
        expectEdit([&] { return hw->analogEdit(20, 1, t.grid, t.row, t.column, t.value); }, t.refused, t.value);
    EXPECT_EQ(adres("2", 1, "50"), 1023);
    EXPECT_EQ(used("MI", 1023), 1);
    EXPECT_EQ(used("MI", 0), 0);
    EXPECT_EQ(dm->D1.scalar("SELECT POWERON FROM OPRDESCLISTE WHERE CPUMODEL = '2' AND USED = 1 AND MODULIDSRT = '50'").toString(), "100");
    // A scale row keeps its low end as the type code and its high end as the address. Key 56 is
    // the scale of input 0, and key 61 that of output 1.
    EXPECT_EQ(tip("2", 1, "56"), 100);
    EXPECT_EQ(adres("2", 1, "56"), 60000);
    EXPECT_EQ(adres("2", 1, "61"), 20000);

    // 4-20mA: code 22, the alarm column opens and its bit is counted.
    expectEdit([&] { return hw->analogEdit(20, 1, 0, 2, 1, "4-20mA"); }, 0, "type");
    EXPECT_EQ(tip("2", 1, "51"), 22);
    page = hw->analogiorefresh(1);
    EXPECT_TRUE(hw->analogCanEdit(page, 0, 2, 9));
    // The change to 4-20mA itself takes the first free MB, before any address is typed into the
    // alarm column.
    EXPECT_EQ(used("MB", 0), 1);
    expectEdit([&] { return hw->analogEdit(20, 1, 0, 2, 9, "1024"); }, 599, "alarm");
    expectEdit([&] { return hw->analogEdit(20, 1, 0, 2, 9, "40"); }, 0, "alarm");
    EXPECT_EQ(used("MB", 0), 0);
    EXPECT_EQ(used("MB", 40), 1);
    expectEdit([&] { return hw->analogEdit(20, 1, 0, 1, 4, "tank level"); }, 0, "label");
    EXPECT_EQ(label("MI", 1023), "tank level");

    // A missing scale row shows the defaults and its edits are not stored.
    dm->D1.exec("DELETE FROM OPRDESCLISTE WHERE CPUMODEL = '2' AND USED = 3 AND MODULIDSRT = '61'");
    page = hw->analog02arefresh(3);
    // Column 5 onwards is the scale of an output row.
    EXPECT_EQ(page.out[1].mid(5), QStringList({"0", "16383"}));
    EXPECT_FALSE(page.scaleEditing);
    EXPECT_FALSE(hw->analogEdit(21, 3, 1, 2, 6, "100").accepted);
}

TEST_F(PagesTest, LoadCellPages)
{
    rackOf({5, 25, 27});   // slots 2 and 3
    hwconfig::LoadCellPageData page = hw->LCrefresh(2);
    ASSERT_EQ(page.rows.size(), 2u);
    EXPECT_EQ(page.rows[1][1], text(782));
    EXPECT_EQ(page.rows[1][2], "");
    EXPECT_EQ(hw->LC46refresh(3).rows.size(), 1u);

    state.projectModified = false;
    expectEdit([&] { return hw->loadCellEdit(25, 2, 1, 1, text(781)); }, 0, "on");
    // Switching on fills in the defaults: full load 1000 under key 11, then 2 and 1 under keys 12
    // and 13. Keys 14 and 15 receive the first two free MI.
    EXPECT_EQ(adres("5", 2, "11"), 1000);
    EXPECT_EQ(adres("5", 2, "12"), 2);
    EXPECT_EQ(adres("5", 2, "13"), 1);
    EXPECT_EQ(adres("5", 2, "14"), 0);
    EXPECT_EQ(adres("5", 2, "15"), 1);
    EXPECT_EQ(label("MI", 0), "2-0 Ch. " + text(758));
    EXPECT_EQ(label("MI", 1), "2-0 Ch. " + text(757));

    // Column 2 takes 1 to 1000000 and column 4 takes 0 to 65534, both ends included. Columns 6 and
    // 9 are the MI addresses under keys 14 and 15, so "1023" in column 9 moves key 15 away from MI
    // 1.
    const struct { int column; const char* value; int refused; } table[] = {
        {2, "0", 760}, {2, "1", 0}, {2, "1000000", 0}, {3, "0", 760}, {3, "x", 760}, {3, "1", 0},
        {4, "65535", 783}, {4, "0", 0}, {4, "65534", 0}, {9, "1024", 762}, {9, "1023", 0}, {6, "-1", 762},
    };
    for (const auto& t : table)
        expectEdit([&] { return hw->loadCellEdit(25, 2, 1, t.column, t.value); }, t.refused, t.value);
    EXPECT_EQ(adres("5", 2, "11"), 1000000);
    EXPECT_EQ(adres("5", 2, "13"), 65534);
    EXPECT_EQ(label("MI", 1023), "2-0 Ch. " + text(757));
    EXPECT_EQ(used("MI", 1), 0);
    EXPECT_EQ(used("MI", 1023), 1);
    expectEdit([&] { return hw->loadCellEdit(25, 2, 1, 7, "weight"); }, 0, "label");
    EXPECT_EQ(label("MI", 0), "weight");
    EXPECT_TRUE(state.projectModified);

    // Off releases both; on again takes the first free ones anew.
    expectEdit([&] { return hw->loadCellEdit(25, 2, 1, 1, text(782)); }, 0, "off");
    EXPECT_EQ(used("MI", 0), 0);
    EXPECT_EQ(used("MI", 1023), 0);
    EXPECT_EQ(label("MI", 0), "");
    EXPECT_EQ(hw->LCrefresh(2).rows[0][2], "");
    expectEdit([&] { return hw->loadCellEdit(25, 2, 1, 1, text(781)); }, 0, "on again");
    // The earlier choice of MI 1023 is not remembered; key 15 gets MI 1 as at the first switch-on.
    EXPECT_EQ(adres("5", 2, "15"), 1);

    // The one-channel module uses keys 10..15 only.
    expectEdit([&] { return hw->loadCellEdit(27, 3, 1, 1, text(781)); }, 0, "one channel");
    EXPECT_EQ(adres("6", 3, "16"), 0);
    EXPECT_FALSE(hw->loadCellCanEdit(27, 3, 2, 1));

    // Removal releases only the channel that is on.
    prompts.expectQuestion(text(318), platform::Prompts::Answer::Ok);
    EXPECT_TRUE(hw->secilimodulsil("25", "2"));
    EXPECT_EQ(used("MI", 0), 0);
    EXPECT_EQ(used("MI", 1), 0);
    // Module 27 took MI 2 and 3 while 0 and 1 were in use. These two remain counted after the
    // removal of the other module.
    EXPECT_EQ(count("SELECT sum(USED) FROM OPRDESCLISTE WHERE CPUMODEL = '1'"), 2);   // the 1-channel module's
}

} // namespace
