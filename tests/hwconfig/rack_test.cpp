// The rack model: operand services, row templates, rack edits, CPU and expansion operands,
// and the use counters a module's rows hold.

#include "HwFixture.h"

using testsupport::HwTest;
using hwconfig::HwConfig;

namespace {

// Drives the rack model directly and checks its effects in the operand table OPRDESCLISTE. Two
// kinds of row share that table: with CPUMODEL '1' a row is an operand and USED is its use
// counter, while a module's row has its class digit in CPUMODEL and its slot in USED. Adding a
// module claims operands from the first kind and writes rows of the second, and removing one gives
// the operands back and renumbers the slots behind it. A prompt is set up just before the call
// that raises it, and projectModified is cleared before a step whose effect on it is checked.
class RackTest : public HwTest {};

TEST_F(RackTest, BosAdresVerTakesTheLowestFreeOperandOnceAndRefusesAFullArea)
{
    // The area "#" stands for no operand: the answer is "0" and no counter in the table moves.
    EXPECT_EQ(hw->BosAdresVer("#"), "0");
    EXPECT_EQ(count("SELECT count(*) FROM OPRDESCLISTE WHERE USED <> 0"), 0);
    // With MI 0 taken the search starts at 1. The call also claims what it returns, so the second
    // call gets 2, and both counters then read 1 while MI 3 stays free.
    setUsed("MI", 0, 0);
    EXPECT_EQ(hw->BosAdresVer("MI"), "1");
    EXPECT_EQ(hw->BosAdresVer("MI"), "2");
    EXPECT_EQ(used("MI", 1), 1);
    EXPECT_EQ(used("MI", 2), 1);
    EXPECT_EQ(used("MI", 3), 0);

    // Every MI from 0 to 1023 now has the counter 2. The refusal is an empty string, and the count
    // below shows that no counter was touched; it would also find a row past 1023, whose counter
    // would not be 2.
    setUsed("MI", 0, 1023, 2);
    EXPECT_EQ(hw->BosAdresVer("MI"), "");
    EXPECT_EQ(count("SELECT count(*) FROM OPRDESCLISTE WHERE CPUMODEL = '1' AND OPR = 'MI' AND USED <> 2"), 0);
    EXPECT_EQ(used("MI", 999), 2);
}

TEST_F(RackTest, LabelsAreWrittenOnlyOnOperandRows)
{
    hw->EtiketAta2("MI", -1, "x");
    EXPECT_FALSE(state.projectModified);
    hw->EtiketAta2("#", 3, "x");
    hw->EtiketAta2("MI", 5000, "x");   // no such row: nothing, no message
    EXPECT_EQ(count("SELECT count(*) FROM OPRDESCLISTE WHERE DESCRIPTION = 'x'"), 0);
    hw->EtiketAta2("MI", 7, "seven");
    EXPECT_TRUE(state.projectModified);
    EXPECT_EQ(hw->EtiketVer("MI", 7), "seven");
    EXPECT_EQ(hw->EtiketVer("MI", 5000), "");
    // 5 and 3 combine to the address 53, which follows the 4 and a dash in the key.
    EXPECT_EQ(hwconfig::operandKey(4, hwconfig::projectAddress(5, 3)), "4-53");
}

TEST_F(RackTest, RowTemplatesOfEachClass)
{
    // The modules land in slots 1 to 5 behind the CPU. Their rows go by class and not by model: 21
    // and 20 are both class "2", 43 is "8", 25 is "5" and 27 is "6", so the slot is needed to tell
    // the modules of a class apart.
    rackOf({21, 43, 25, 27, 20});
    EXPECT_EQ(keys("2", 1), QStringList({"54", "55", "56", "57", "58", "59", "60", "61"}));
    EXPECT_EQ(adres("2", 1, "54"), 0);   // the first free MI
    EXPECT_EQ(adres("2", 1, "55"), 1);
    EXPECT_EQ(adres("2", 1, "56"), 16383);
    EXPECT_EQ(tip("2", 1, "55"), 20);

    QStringList universal2{"100", "60", "61", "70", "71"};
    for (int p : {6, 7})
        for (int i = 0; i <= 13; ++i)
            universal2 << hwconfig::pidKey(p, i);
    // The list holds 5 + 2 * 14 = 33 keys, and the comparison covers their order as well as their
    // presence.
    EXPECT_EQ(keys("8", 2), universal2);
    EXPECT_EQ(adres("8", 2, "100"), 1);
    EXPECT_EQ(tip("8", 2, "60"), 255);
    EXPECT_EQ(dm->D1.scalar("SELECT DESCRIPTION FROM OPRDESCLISTE WHERE CPUMODEL = '8' AND MODULIDSRT = '61'").toString(), text(708));

    QStringList loadCell{"100"};
    // Keys 10 to 21 are two channels of six rows, 10 to 15 and 16 to 21. Models 25 and 27 get the
    // same set.
    for (int k = 10; k <= 21; ++k)
        loadCell << QString::number(k);
    EXPECT_EQ(keys("5", 3), loadCell);
    EXPECT_EQ(keys("6", 4), loadCell);
    db::Query q(dm->D1, "SELECT MODULIDSRT, OPR, OPRTIPID FROM OPRDESCLISTE WHERE CPUMODEL = '6' AND USED = 4 AND MODULIDSRT <> '100' "
                        "ORDER BY rowid");
    q.open();
    QStringList oprs;
    for (const db::Row& r : q.rows()) {
        oprs << r.asString("OPR");
        EXPECT_EQ(r.asInteger("OPRTIPID"), 40);
    }
    // In each group of six only the fifth and sixth rows use MI, which are keys 14 and 15, then 20
    // and 21. They are the addresses that recount reads for a channel that is on.
    EXPECT_EQ(oprs, QStringList({"#", "#", "#", "#", "MI", "MI", "#", "#", "#", "#", "MI", "MI"}));
    // Model 20: six channels on the next free MIs, alarm rows for the inputs.
    EXPECT_EQ(keys("2", 5).size(), 6 + 6 + 4);
    // Slot 1 took MI 0 and 1 and the modules in slots 2 to 4 took none, so the six channels here
    // run from 2 to 7.
    EXPECT_EQ(adres("2", 5, "50"), 2);
    EXPECT_EQ(adres("2", 5, "55"), 7);
}

TEST_F(RackTest, RackEdits)
{
    // An e-mail element's text rows and a message-variable format row share the table.
    dm->D1.exec("INSERT INTO OPRDESCLISTE (CPUMODEL, OPR, ADRES, DESCRIPTION, OPRTIPID, USED) VALUES "
                "('', '', 99999, 'to', 7, 1), ('', '', 99999, 'subject', 7, 2), ('', '', 99999, 'body', 7, 3), "
                "('5001', '', 99998, '%d', 8, 1)");

    // The rack must hold a CPU before an expansion is accepted. This refusal and the one for text
    // that is no number come without a prompt.
    EXPECT_FALSE(hw->secilimoduluekle("5"));          // an expansion into an empty rack
    EXPECT_EQ(rackText(), QStringList());
    EXPECT_FALSE(hw->secilimoduluekle("abc"));
    add(101);
    add(107);                                          // a second CPU replaces the first
    EXPECT_EQ(rackText(), QStringList({"107@0"}));

    // Taking MI 0 to 9 first gives the module addresses 10 to 15, which cannot be mistaken for its
    // channel numbers 0 to 5.
    setUsed("MI", 0, 9);
    add(20);
    for (int n = 0; n <= 5; ++n) {
        EXPECT_EQ(adres("2", 1, QStringLiteral("5%1").arg(n)), 10 + n);
        EXPECT_EQ(used("MI", 10 + n), 1);
    }
    add(23);
    add(5);
    add(26);
    EXPECT_EQ(rackText(), QStringList({"107@0", "20@1", "23@2", "5@3", "26@4"}));

    // Cancel, the CPU's column and an empty column change nothing.
    prompts.expectQuestion(text(318), platform::Prompts::Answer::Cancel);
    EXPECT_FALSE(hw->secilimodulsil("23", "2"));
    prompts.expectQuestion(text(318), platform::Prompts::Answer::Ok);
    EXPECT_FALSE(hw->secilimodulsil("107", ""));
    prompts.expectMessage(text(317));
    EXPECT_FALSE(hw->secilimodulsil("", ""));
    EXPECT_EQ(rackText().size(), 5);

    // The earlier adds have changed the project, so the flag is cleared to let the check below see
    // the removal alone.
    state.projectModified = false;
    prompts.expectQuestion(text(318), platform::Prompts::Answer::Ok);
    EXPECT_TRUE(hw->secilimodulsil("23", "2"));
    EXPECT_TRUE(state.projectModified);
    // Slot 1 lies in front of the gap and keeps its number, while 5 goes from slot 3 to 2 and 26
    // from slot 4 to 3.
    EXPECT_EQ(rackText(), QStringList({"107@0", "20@1", "5@2", "26@3"}));
    EXPECT_EQ(keys("3", 2), QStringList());
    // All 65 rows of module 26 must have moved together: one row 100, four channel rows, four rows
    // from 70 on and four PID blocks of 14. The check on slot 4 below shows that none stayed
    // behind.
    EXPECT_EQ(keys("4", 3).size(), 1 + 4 + 4 + 4 * 14);
    EXPECT_EQ(keys("4", 4), QStringList());
    EXPECT_EQ(count("SELECT count(*) FROM OPRDESCLISTE WHERE CPUMODEL = '2' AND USED = 1"), 16);
    // The text rows keep their roles.
    db::Query t(dm->D1, "SELECT DESCRIPTION, USED FROM OPRDESCLISTE WHERE ADRES >= 99998 ORDER BY rowid");
    t.open();
    QStringList texts;
    for (const db::Row& r : t.rows())
        texts << r.asString("DESCRIPTION") + "=" + r.asString("USED");
    // These rows hold 1, 2 and 3 in USED just as module rows hold their slots. Renumbering by USED
    // alone would have turned body=3 into body=2 when slot 2 was removed.
    EXPECT_EQ(texts, QStringList({"to=1", "subject=2", "body=3", "%d=1"}));
    // The digital module's operands were relabelled for slot 3, then blanked when it moved.
    EXPECT_EQ(label("IP", 48), "MOD3>" + text(5031));

    // Removing the last module renumbers nothing.
    prompts.expectQuestion(text(318), platform::Prompts::Answer::Ok);
    EXPECT_TRUE(hw->secilimodulsil("26", "3"));
    EXPECT_EQ(rackText(), QStringList({"107@0", "20@1", "5@2"}));
}

TEST_F(RackTest, TheSeventeenthModuleIsRefused)
{
    add(101);
    // Sixteen expansions and the CPU fill the rack with 17 entries, slots 0 to 16.
    for (int i = 0; i < 16; ++i)
        add(5);
    EXPECT_EQ(rackText().last(), "5@16");
    prompts.expectMessage(text(319));
    EXPECT_FALSE(hw->secilimoduluekle("30"));
    prompts.expectMessage(text(319));
    EXPECT_FALSE(hw->secilimoduluekle("102"));   // nor a CPU change
    EXPECT_EQ(rackText().size(), 17);
    EXPECT_EQ(rackText().first(), "101@0");
}

TEST_F(RackTest, AModuleWithoutFreeOperandsIsRefusedAndChangesNothing)
{
    add(101);
    // Only MI 1021, 1022 and 1023 stay free, while module 20 needs six. The claim can therefore
    // start and still fail, and the check on MI 1021 below shows that no partial claim is left.
    setUsed("MI", 0, 1020);
    state.projectModified = false;
    prompts.expectMessage(text(5600).arg("MI"));
    EXPECT_FALSE(hw->secilimoduluekle("20"));
    EXPECT_EQ(rackText(), QStringList({"101@0"}));
    EXPECT_EQ(keys("2", 1), QStringList());
    EXPECT_EQ(used("MI", 1021), 0);
    EXPECT_FALSE(state.projectModified);
}

TEST_F(RackTest, CpuOperandsAndTheirPowerOnDefaults)
{
    // A marker in every SI and SB row tells a default written by the CPU step from a value that
    // the step left alone.
    dm->D1.exec("UPDATE OPRDESCLISTE SET POWERON = 'user' WHERE CPUMODEL = '1' AND OPR IN ('SI', 'SB')");
    add(107);   // PX-83T lists all eleven
    const struct { const char* opr; int adres; const char* value; } keys11[] = {
        {"SI", 14, "502"}, {"SI", 15, "10000"}, {"SI", 16, "1000"}, {"SI", 17, "1000"}, {"SI", 44, "1"}, {"SI", 45, "1"},
        {"SI", 46, "1"},   {"SB", 12, "0"},     {"SB", 47, "0"},    {"SB", 48, "0"},    {"SB", 49, "0"}};
    for (const auto& k : keys11) {
        EXPECT_EQ(poweron(k.opr, k.adres), k.value) << k.opr << k.adres;
        EXPECT_FALSE(label(k.opr, k.adres).trimmed().isEmpty()) << k.opr << k.adres;
    }
    EXPECT_EQ(poweron("SI", 20), "user");   // not in the catalogue: kept
    EXPECT_EQ(label("IP", 3), text(5034));

    add(105);   // PX-71R: no analog input, no encoder
    for (const auto& k : keys11) {
        // Of the eleven operands this CPU lists only SI 14 to 17. The other seven lose the values
        // that the previous CPU wrote: the power-on text becomes empty and the label a single
        // blank.
        const bool listed = QByteArray(k.opr) == "SI" && k.adres >= 14 && k.adres <= 17;
        EXPECT_EQ(poweron(k.opr, k.adres), listed ? QString(k.value) : QString("")) << k.opr << k.adres;
        if (!listed) {
            EXPECT_EQ(label(k.opr, k.adres), " ") << k.opr << k.adres;
        }
    }
    EXPECT_EQ(label("QP", 7), " ");        // PX-8x has eight outputs, PX-71R six
    EXPECT_EQ(label("QP", 5), text(5056));

    add(5);
    // A slot's digital operands start at 16 times its number, so the first output of slot 1 is QP
    // 16.
    EXPECT_EQ(label("QP", 16), "MOD1>" + text(5051));
}

TEST_F(RackTest, DigitalPagesListInputsOutputsAndNumericOperands)
{
    rackOf({5, 29});
    const hwconfig::IoPages cpu = hw->IOTabloRefresh(101, 0);
    EXPECT_EQ(cpu.inputs.size(), 8u);
    EXPECT_EQ(cpu.outputs.size(), 6u);
    EXPECT_EQ(cpu.numeric.size(), 6u);   // SI 0, 1, 14..17; SB 12 is not listed
    // The key is the area's number, a dash and the address, so SI 0 is "9-0" and, further down, QP
    // 32 is "3-32".
    EXPECT_EQ(cpu.numeric.front().key, "9-0");
    const hwconfig::IoPages outputs = hw->IOTabloRefresh(29, 2);
    EXPECT_TRUE(outputs.inputs.empty());
    ASSERT_EQ(outputs.outputs.size(), 16u);
    EXPECT_EQ(outputs.outputs[0].address, "32");
    EXPECT_EQ(outputs.outputs[0].label, "MOD2>" + text(5051));
    EXPECT_TRUE(hw->IOTabloRefresh(105, 0).numeric.size() == 4u);
    state.projectModified = false;
    EXPECT_TRUE(hw->storeDigitalLabel("3-32", "valve"));
    EXPECT_EQ(label("QP", 32), "valve");
    EXPECT_TRUE(state.projectModified);
    // IP 20 is 16 * 1 + 4 and so belongs to the module in slot 1.
    dm->D1.exec("DELETE FROM OPRDESCLISTE WHERE CPUMODEL = '1' AND OPR = 'IP' AND ADRES = 20");
    EXPECT_EQ(hw->IOTabloRefresh(5, 1).inputs.size(), 7u);   // a missing operand row is skipped
}

// What the use counters should be: every address the module rows hold for an operand.
std::map<QString, int> recount(db::Database& d)
{
    std::map<QString, int> n;
    // Each holder adds one, so an address held by two modules must have the counter 2.
    auto add = [&](const QString& area, int a) { ++n[area + "-" + QString::number(a)]; };
    db::Query q(d, "SELECT CPUMODEL, USED, MODULIDSRT, ADRES, OPRTIPID FROM OPRDESCLISTE WHERE CPUMODEL IN "
                   "('2','3','4','5','6','7','8') ORDER BY rowid");
    q.open();
    // The outer key is class and slot, such as "2/1"; the inner one is the row's key, with its
    // address and type as the value.
    std::map<QString, std::map<QString, std::pair<int, int>>> modules;
    for (const db::Row& r : q.rows())
        modules[r.asString("CPUMODEL") + "/" + r.asString("USED")][r.asString("MODULIDSRT")] = {r.asInteger("ADRES"),
                                                                                               r.asInteger("OPRTIPID")};
    for (auto& [module, rows] : modules) {
        const QString cls = module.section('/', 0, 0);
        auto has = [&](const QString& k) { return rows.count(k) > 0; };
        // Each channel row of class 2 holds an MI. An input of type 22, which is 4-20mA, also
        // holds the alarm bit in row 70 + channel: input 1 uses rows 51 and 71.
        if (cls == "2") {
            for (int c = 0; c <= 5; ++c)
                if (has(QStringLiteral("5%1").arg(c))) {
                    add("MI", rows[QStringLiteral("5%1").arg(c)].first);
                    if (c <= 3 && rows[QStringLiteral("5%1").arg(c)].second == 22)
                        add("MB", rows[QString::number(70 + c)].first);
                }
        } else if (cls == "5" || cls == "6") {
            // A load cell channel holds its two MIs only while its first row, 10 or 16, is 1.
            for (int c = 0; c < 2; ++c)
                if (rows[QString::number(10 + 6 * c)].first == 1) {
                    add("MI", rows[QString::number(14 + 6 * c)].first);
                    add("MI", rows[QString::number(15 + 6 * c)].first);
                }
        } else {
            for (int c = 0; c < 4; ++c) {
                // Type 255 marks a channel that is switched off and holds nothing.
                if (has(QStringLiteral("6%1").arg(c)) && rows[QStringLiteral("6%1").arg(c)].second != 255) {
                    add("MI", rows[QStringLiteral("6%1").arg(c)].first);
                    add("MB", rows[QStringLiteral("7%1").arg(c)].first);
                }
                // Row 0 of a PID block is its switch. With it at 1, the 13 parameters count,
                // except those of area "#", which name no operand. The parameter list starts at
                // index 0, hence i - 1.
                if (has(hwconfig::pidKey(6 + c, 0)) && rows[hwconfig::pidKey(6 + c, 0)].first == 1)
                    for (int i = 1; i <= 13; ++i) {
                        const QString area = hwconfig::pidParameters()[i - 1].area;
                        if (area != "#")
                            add(area, rows[hwconfig::pidKey(6 + c, i)].first);
                    }
            }
        }
    }
    return n;
}

std::map<QString, int> counters(db::Database& d)
{
    // Counters at zero are left out, because recount has no entry for an operand that nobody
    // holds.
    std::map<QString, int> n;
    db::Query q(d, "SELECT OPR, ADRES, USED FROM OPRDESCLISTE WHERE CPUMODEL = '1' AND USED <> 0");
    q.open();
    for (const db::Row& r : q.rows())
        n[r.asString("OPR") + "-" + r.asString("ADRES")] = r.asInteger("USED");
    return n;
}

TEST_F(RackTest, UseCountersFollowEveryAddressTheModulesHold)
{
    rackOf({20, 23, 26, 25, 27, 28, 43, 22});
    EXPECT_TRUE(hw->analogEdit(20, 1, 0, 1, 1, "4-20mA").accepted);
    // Input 1 moves to MI 500, so its old address must be given back as the new one is claimed.
    EXPECT_TRUE(hw->analogEdit(20, 1, 0, 2, 3, "500").accepted);
    EXPECT_TRUE(hw->channelEdit(23, 2, 1, 1, text(711)).accepted);
    EXPECT_TRUE(hw->channelPidSwitch(23, 2, 1, true));
    EXPECT_TRUE(hw->channelEdit(26, 3, 3, 1, text(768)).accepted);
    EXPECT_TRUE(hw->channelPidSwitch(26, 3, 3, true));
    EXPECT_TRUE(hw->loadCellEdit(25, 4, 2, 1, text(781)).accepted);
    EXPECT_TRUE(hw->loadCellEdit(27, 5, 1, 1, text(781)).accepted);
    EXPECT_TRUE(hw->channelEdit(28, 6, 4, 1, text(709)).accepted);
    EXPECT_TRUE(hw->channelPidSwitch(28, 6, 4, true));
    EXPECT_TRUE(hw->channelEdit(43, 7, 2, 1, text(818)).accepted);
    EXPECT_TRUE(hw->channelEdit(23, 2, 1, 3, "900").accepted);
    EXPECT_EQ(counters(dm->D1), recount(dm->D1));

    // Remove from the front, so every removal renumbers the rest.
    for (int model : {20, 23, 26, 25, 27, 28, 43, 22}) {
        // The list repeats the order of the rack. After each removal the next model has moved down
        // to slot 1, so the slot stays the same throughout.
        prompts.expectQuestion(text(318), platform::Prompts::Answer::Ok);
        EXPECT_TRUE(hw->secilimodulsil(QString::number(model), "1")) << model;
        EXPECT_EQ(counters(dm->D1), recount(dm->D1)) << model;
    }
    // With the last module gone every claim must have been returned, including alarm bits and PID
    // operands.
    EXPECT_TRUE(counters(dm->D1).empty());
    EXPECT_EQ(rackText(), QStringList({"101@0"}));
}

} // namespace
