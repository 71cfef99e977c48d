// The expansion module code as text: the frame declarations, the map block of every kind
// of module, the runtime sections by family, the newer family's module map and input
// filters, and the racks the build refuses.

#include "ModuleRackFixture.h"

#include <QRegularExpression>

using namespace testsupport;

namespace {

// The generated text that points a map entry at the first word of PLC_DUMMY. The map tests below
// expect it wherever a channel, reading or alarm has no operand, so the pointer entry still has an
// address to lead to.
const QString D = QStringLiteral("(uint32_t)&PLC_DUMMY[0]");

// Gives one 32-bit map line exactly as it is compared: one blank in front, one on each side of the
// equals sign. u32(0, 16, "800") gives " *(uint32_t*)&ModulMap[0][16] = 800;". The value is filled
// in last, after both numbers. Lines the build spaces differently are spelled out in the tests
// instead.
QString u32(int n, int offset, const QString& v)
{
    return QStringLiteral(" *(uint32_t*)&ModulMap[%1][%2] = %3;").arg(n).arg(offset).arg(v);
}
// The same for entries two bytes wide, which the analog maps use for their settings and the
// 16-output module for its slot number. The offset is in bytes, so neighbouring entries are 2
// apart here and 4 apart in u32 lines.
QString u16(int n, int offset, const QString& v)
{
    return QStringLiteral(" *(uint16_t*)&ModulMap[%1][%2] = %3;").arg(n).arg(offset).arg(v);
}

// The tests lean on two habits of the fixture. module(kind) fills the next slot and returns its
// number, counted from 1, while ModulMap is indexed from 0, so slot 3 is ModulMap[2]. between()
// returns the lines from the start line, which is included, up to the end line, which is not.
class ModuleCodeTest : public RackTest {};

TEST_F(ModuleCodeTest, CpuOnlyAndEmptyRackGiveTheRunningState)
{
    // Without expansion modules the older family's code is a single line that sets SI[55] to 5,
    // and a rack that holds just the CPU must give the same result as an empty one.
    EXPECT_EQ(older(), QStringList{QStringLiteral(" SI[55] = 5;")});
    cpu();
    EXPECT_EQ(older(), QStringList{QStringLiteral(" SI[55] = 5;")});
    QStringList init;
    // The map is closed by a 0 even when it has no entries, and the size function subtracts 1 so
    // that this closing 0 is not counted. An empty rack therefore reports size 0.
    EXPECT_EQ(newer(&init), (QStringList{QStringLiteral("static const U32 ModuleMap[]={"), QStringLiteral("0};"),
                                         QStringLiteral("U8 cl_v1ms;"),
                                         QStringLiteral("void get_module_map_info(U32 *addr, U32 *size){"),
                                         QStringLiteral("*addr = (U32)ModuleMap;"),
                                         QStringLiteral("*size = (sizeof(ModuleMap)/sizeof(ModuleMap[0]))-1;}"),
                                         QStringLiteral("int app_proc(void){"), QStringLiteral(" I32 params[20];")}));
    EXPECT_TRUE(init.isEmpty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(ModuleCodeTest, FrameDeclarationsOfALoadCellAnalogAndInputRack)
{
    // The order of these three calls fixes the order of every list below: load cell in slot 1,
    // analog in slot 2, digital inputs in slot 3.
    module(25);
    module(20);
    module(30);
    const QStringList t = older();
    ASSERT_TRUE(errors.empty()) << faults().join(QLatin1Char('\n')).toStdString();
    // Two id bytes for each module in slot order, then the pair 99,99 for each free place up to 16
    // places. Three modules and 13 pairs of padding make 32 bytes.
    QString ids = QStringLiteral("0,10,0,5,0,16");
    for (int i = 0; i < 13; ++i)
        ids += QStringLiteral(",99,99");
    // The numbers depend on one another. The start offsets are the running sum of the message
    // sizes (0, 8, 8+6=14) and the frame size is their total, 8+6+6=20. Each allocation is the map
    // code times the width of an entry: 12 entries of 4 bytes are 48, 45 of 2 bytes are 90, 19 of
    // 1 byte are 19. A changed map layout has to change both lists.
    EXPECT_EQ(t.mid(0, 11),
              (QStringList{QStringLiteral(" #define EXPANSION_COUNT\t\t\t3"), QStringLiteral(" const int EXP_MSG_SIZES[] = {8,6,6};"),
                           QStringLiteral(" const int EXP_MSG_START[] = {0,8,14};"),
                           QStringLiteral(" const int EXP_MAP_CODES[] = {12,45,19};"),
                           QStringLiteral(" #define EXPANSION_FRAME_SIZE\t20"), QStringLiteral(" #define EXPANSION_ID_COUNT\t\t\t12"),
                           QStringLiteral("\tconst uint8_t ids[] = {") + ids + QStringLiteral("};"),
                           QStringLiteral("\tchar** ModulMap = VORN_ALLOC(EXPANSION_COUNT * sizeof(char*));"),
                           QStringLiteral("\tModulMap[0] = VORN_ALLOC(48);"), QStringLiteral("\tModulMap[1] = VORN_ALLOC(90);"),
                           QStringLiteral("\tModulMap[2] = VORN_ALLOC(19);")}));
    EXPECT_TRUE(t.contains(QStringLiteral("\tint crc_fail[EXPANSION_COUNT] = {0,0,0};")));
    EXPECT_EQ(t.last(), QStringLiteral("//ModulSon"));
}

TEST_F(ModuleCodeTest, SixteenModulesGetNoPaddingAndOneSectionPerFamily)
{
    // Sixteen modules fill the id list completely, so no 99 pair may follow. The whole line with
    // its closing brace is compared, which also catches padding added after the last module.
    for (int i = 0; i < 16; ++i)
        module(29);
    const QStringList t = older();
    QString ids = QStringLiteral("0,15");
    for (int i = 1; i < 16; ++i)
        ids += QStringLiteral(",0,15");
    EXPECT_TRUE(t.contains(QStringLiteral("\tconst uint8_t ids[] = {") + ids + QStringLiteral("};")));
    // The first entry of a map is the slot number, one more than the map's index: index 15 holds
    // 16.
    EXPECT_TRUE(t.contains(QStringLiteral(" *(uint16_t*)&ModulMap[15][0] = 16;")));
    // The section that serves a family at run time is written once, however many modules of that
    // family are in the rack, and is left out for families the rack does not have.
    EXPECT_EQ(t.count(QStringLiteral("//16 dijital cikis modulu")), 1);
    EXPECT_FALSE(t.contains(QStringLiteral("//16 dijital giris modulu")));
    EXPECT_FALSE(t.contains(QStringLiteral("//analog modul")));
}

TEST_F(ModuleCodeTest, DigitalInputFiltersByFormatRevision)
{
    // Two output modules put the input module into slot 3. Its filter keys start at 16 times the
    // slot number, so they run from 48 to 63, and key 64 already belongs to slot 4.
    module(29);
    module(29);
    const int slot = module(30);
    inputFilter(48, QStringLiteral("35"));
    inputFilter(49, QStringLiteral("5"));
    inputFilter(50, QStringLiteral("3000"));
    inputFilter(51, QStringLiteral("x"));
    inputFilter(52, QString());
    inputFilter(64, QStringLiteral("77")); // slot 4's, not read
    // Builds the code again on each call, so a change to the project's revision or to a filter
    // shows in the next result. A list kept from an earlier call would still hold the old values.
    auto filters = [&] {
        const QStringList t = older();
        return between(t, QStringLiteral(" ModulMap[2][0] = 3;"), QStringLiteral("\t}"));
    };
    // At revision 10 the stored filters come out divided by ten and held within limits: 35 gives
    // 3, 5 would give 0 and is raised to 1, and 3000 would give 300 and is cut to 254. Text that
    // is no number and an empty value both give 1.
    dm->D1.exec(QStringLiteral("UPDATE ProjeData SET DistRevizyonNo = 10"));
    QStringList t = filters();
    // The 20 lines are three at the head of the block, which begin with the slot number, then 16
    // filters in map bytes 1 to 16, and a closing zero in byte 17.
    ASSERT_EQ(t.size(), 20);
    EXPECT_EQ(t.mid(3, 5), (QStringList{QStringLiteral("ModulMap[2][1]=3;"), QStringLiteral("ModulMap[2][2]=1;"),
                                        QStringLiteral("ModulMap[2][3]=254;"), QStringLiteral("ModulMap[2][4]=1;"),
                                        QStringLiteral("ModulMap[2][5]=1;")}));
    EXPECT_EQ(t.last(), QStringLiteral("ModulMap[2][17]=0;"));
    // From revision 11 the stored number goes into the map as it is. Key 50 is set to 200
    // beforehand because the map is an array of char and 3000 would not fit a single byte without
    // the scaling.
    dm->D1.exec(QStringLiteral("UPDATE ProjeData SET DistRevizyonNo = 11"));
    inputFilter(50, QStringLiteral("200"));
    t = filters();
    EXPECT_EQ(t.mid(3, 3), (QStringList{QStringLiteral("ModulMap[2][1]=35;"), QStringLiteral("ModulMap[2][2]=5;"),
                                        QStringLiteral("ModulMap[2][3]=200;")}));
    EXPECT_EQ(slot, 3);
}

TEST_F(ModuleCodeTest, LoadCellMaps)
{
    // The two modules keep their settings under different row numbers, 16 to 21 for channel 1 of
    // the two-channel module and 10 to 15 for the one-channel module, but both must end at the
    // same map offsets.
    const int two = module(25);
    const int one = module(27);
    adres(two, 16, 1); // only channel 1 of the two-channel module
    adres(two, 17, 800);
    adres(two, 18, 3);
    adres(two, 19, 7);
    adres(two, 20, 40);
    adres(two, 21, 41);
    adres(one, 10, 1);
    adres(one, 11, 500);
    adres(one, 12, 2);
    adres(one, 13, 10);
    adres(one, 14, 100);
    adres(one, 15, 101);
    const QStringList t = older();
    ASSERT_TRUE(errors.empty()) << faults().join(QLatin1Char('\n')).toStdString();
    const QString P0 = QStringLiteral(" *(uint32_t*)&ModulMap[0]");
    // Channel 0 and channel 1 entries lie side by side, for example 12 and 16, 20 and 24, 32 and
    // 36. The block first writes defaults for channel 0 and then the values of channel 1. Offset
    // 28 is a bit mask of channels in use: cleared first, then bit 1 is set with |=0x2, so the
    // order of those two lines matters. The uneven blanks are part of the compared text.
    EXPECT_EQ(between(t, QStringLiteral("  *(uint32_t*)&ModulMap[0][0] = 1;"), QStringLiteral("\t}")),
              (QStringList{QStringLiteral("  *(uint32_t*)&ModulMap[0][0] = 1;"), P0 + QStringLiteral("[12] =0; "),
                           P0 + QStringLiteral("[20] =1; "), P0 + QStringLiteral("[4] =0;"), u32(0, 32, D), u32(0, 40, D),
                           P0 + QStringLiteral("[28] =0 ;"), u32(0, 16, QStringLiteral("800")), u32(0, 24, QStringLiteral("3")),
                           u32(0, 8, QStringLiteral("7")), u32(0, 36, QStringLiteral("(uint32_t)&MI[40]")),
                           u32(0, 44, QStringLiteral("(uint32_t)&MI[41]")), P0 + QStringLiteral("[28] |=0x2 ;")}));
    const QStringList b = between(t, QStringLiteral("  *(uint32_t*)&ModulMap[1][0] = 2;"), QStringLiteral("\t}"));
    // The first seven lines are the head with the defaults and are skipped. The one-channel module
    // is entered as channel 1: its values go to 8, 16, 24, 36 and 44, and the mask gets 0x2 as
    // well.
    EXPECT_EQ(b.mid(7), (QStringList{u32(1, 16, QStringLiteral("500")), u32(1, 24, QStringLiteral("2")),
                                     u32(1, 8, QStringLiteral("10")), u32(1, 36, QStringLiteral("(uint32_t)&MI[100]")),
                                     u32(1, 44, QStringLiteral("(uint32_t)&MI[101]")),
                                     QStringLiteral(" *(uint32_t*)&ModulMap[1][28] |=0x2 ;")}));
    // The pointer of channel 0 at offset 32 must still lead to the dummy, as this module has no
    // such channel.
    EXPECT_TRUE(b.contains(u32(1, 32, D)));
}

TEST_F(ModuleCodeTest, AnalogMaps)
{
    const int a = module(20);
    // Three alarm cases in one module: a current input with an alarm row, a current input without
    // one, and a voltage input whose row must be ignored. Just the first may bring a real MB
    // address into the map.
    tip(a, 50, 22); // input 0 at 4-20 mA with its alarm at MB 5
    adres(a, 70, 5);
    tip(a, 51, 22); // input 1 at 4-20 mA without an alarm row
    removeRow(a, 71);
    adres(a, 73, 9); // input 3 at 0-10 V: its alarm row is not used
    const int o = module(21);
    const int i = module(22);
    const QStringList t = older();
    ASSERT_TRUE(errors.empty()) << faults().join(QLatin1Char('\n')).toStdString();
    const QStringList m0 = between(t, u16(0, 0, QStringLiteral("1")), QStringLiteral("\t}"));
    ASSERT_EQ(m0.size(), 33);
    // Inputs are written from 3 down to 0. Offsets 2 and 4 are therefore inputs 3 and 2 with type
    // 0, while 6 and 8 are inputs 1 and 0, whose type code 22 is stored as 2.
    EXPECT_EQ(m0.mid(1, 4), (QStringList{u16(0, 2, QStringLiteral("0")), u16(0, 4, QStringLiteral("0")),
                                         u16(0, 6, QStringLiteral("2")), u16(0, 8, QStringLiteral("2"))}));
    EXPECT_EQ(m0[7], u16(0, 14, QStringLiteral("10")));
    EXPECT_EQ(m0[11], u16(0, 22, QStringLiteral("0")));
    EXPECT_EQ(m0[12], u16(0, 24, QStringLiteral("16383")));
    // The pointers follow the settings: outputs at 66 and 70, readings at 50 to 62, alarms at 74
    // to 86, again with the highest channel first. Input 0's alarm at 86 is the last entry, and
    // its 4 bytes end at 90, the size allocated for this kind. The default operands follow the
    // slot: MI 110 to 115 in slot 1, MI 120 onwards in slot 2.
    EXPECT_EQ(m0.mid(23, 10), (QStringList{u32(0, 66, QStringLiteral("(uint32_t)&MI[115]")),
                                           u32(0, 70, QStringLiteral("(uint32_t)&MI[114]")),
                                           u32(0, 50, QStringLiteral("(uint32_t)&MI[113]")),
                                           u32(0, 54, QStringLiteral("(uint32_t)&MI[112]")),
                                           u32(0, 58, QStringLiteral("(uint32_t)&MI[111]")),
                                           u32(0, 62, QStringLiteral("(uint32_t)&MI[110]")), u32(0, 74, D), u32(0, 78, D),
                                           u32(0, 82, D), u32(0, 86, QStringLiteral("(uint32_t)&MB[5]"))}));
    // The two-output module: zeros for the inputs (two blanks at 22..36), dummies for readings.
    const QStringList m1 = between(t, u16(1, 0, QString::number(o)), QStringLiteral("\t}"));
    EXPECT_EQ(m1[1], QStringLiteral(" *(uint16_t*)&ModulMap[1][2] = 0;"));
    // Compared as a whole string and not through u16(), since this line carries two blanks before
    // its zero.
    EXPECT_EQ(m1[11], QStringLiteral(" *(uint16_t*)&ModulMap[1][22] =  0;"));
    EXPECT_EQ(m1[5], u16(1, 10, QStringLiteral("0")));
    EXPECT_TRUE(m1.contains(u32(1, 50, D)));
    EXPECT_TRUE(m1.contains(u32(1, 66, QStringLiteral("(uint32_t)&MI[125]"))));
    // The four-input module closes with two blanks and has no outputs.
    const QStringList m2 = between(t, u16(2, 0, QString::number(i)), QStringLiteral("  }"));
    // The end line passed to between() has to match this kind's own closing line, two blanks and a
    // brace instead of a tab. The block still has 33 lines, so entries the module lacks are filled
    // with zeros or dummies and the offsets stay equal for the analog kinds.
    EXPECT_EQ(m2.size(), 33);
    EXPECT_EQ(m2[5], QStringLiteral(" *(uint16_t*)&ModulMap[2][10] = 0;"));
    EXPECT_TRUE(m2.contains(u32(2, 66, D)));
    EXPECT_TRUE(m2.contains(u32(2, 50, QStringLiteral("(uint32_t)&MI[133]"))));
    EXPECT_FALSE(t.join(QLatin1Char('\n')).contains(QStringLiteral("SB[200]")));
}

TEST_F(ModuleCodeTest, ThermocoupleOfTheFirstRevision)
{
    const int s = module(23);
    // With the revision row removed the module counts as revision 0, which has its own message
    // size (8 instead of 9), its own id (0,8 instead of 0,9) and a smaller map. The next test
    // covers the same kind with the row left in place.
    removeRow(s, 100); // no revision row: revision 0
    channel(s, 62, 20, 300);
    pidOn(s, 2, 400);
    const QStringList t = older();
    ASSERT_TRUE(errors.empty()) << faults().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral(" const int EXP_MSG_SIZES[] = {8};")));
    EXPECT_TRUE(t.contains(QStringLiteral("\tModulMap[0] = VORN_ALLOC(180);")));
    EXPECT_TRUE(t.join(QLatin1Char(',')).contains(QStringLiteral("{0,8,99,99")));
    // Channel entries are 4 bytes apart. Types start at offset 4, so channel 2 has 4+2*4=12, and
    // type code 20 is stored as 1. Channel 0 is not in use and gets 236 at offset 4.
    EXPECT_TRUE(t.contains(u32(0, 12, QStringLiteral("1"))));
    EXPECT_TRUE(t.contains(u32(0, 4, QStringLiteral("236"))));
    EXPECT_TRUE(t.contains(u32(0, 140, QStringLiteral("(uint32_t)&MI[300]"))));
    EXPECT_TRUE(t.contains(u32(0, 156, QStringLiteral("(uint32_t)&MB[0]"))));
    EXPECT_TRUE(t.contains(u32(0, 124, QStringLiteral("(uint32_t)&MI[407]"))));
    EXPECT_TRUE(t.contains(u32(0, 172, QStringLiteral("(uint32_t)&MB[401]"))));
    // This revision's map takes the PID settings by value: the generated line reads MF[402] or
    // MI[405] when it runs and stores the result. The later layout stores addresses for the gains
    // instead, so lines of the two layouts cannot be exchanged.
    EXPECT_TRUE(t.contains(QStringLiteral(" *(float*)&ModulMap[0][68] = MF[402];")));
    EXPECT_TRUE(t.contains(QStringLiteral(" *(int32_t*)&ModulMap[0][80] = MI[405];")));
    // Two operands share one entry: bit 0 of MB[401] becomes bit 16, and the low 16 bits of
    // MI[406] stay below it. With the bit set and MI[406] at 5 the entry is 65536+5=65541.
    EXPECT_TRUE(t.contains(QStringLiteral(" *(int32_t*)&ModulMap[0][108] = ((MB[401] & 1) << 16) | (MI[406] & 0xFFFF);")));
    EXPECT_TRUE(t.contains(QStringLiteral(" *(float*)&ModulMap[0][36] = 0;")));
    // Channel 0 has no PID: its entry at 36 is a plain 0 and its pointer at 116 leads to the
    // dummy, two places before the 124 that channel 2 uses.
    EXPECT_TRUE(t.contains(u32(0, 116, D)));
    EXPECT_TRUE(t.contains(QStringLiteral("//termokupl modulu")));
}

TEST_F(ModuleCodeTest, PidMapsOfThermocouplePtAndUniversalModules)
{
    // Each module stands for one case of the shared PID layout: a thermocouple with PID on channel
    // 1, a PT module without alarm and revision rows, a universal module with PID on its last
    // channel, and the two-channel universal module.
    const int tc = module(23);
    channel(tc, 61, 20, 200);
    adres(tc, 71, 20);
    pidOn(tc, 1, 500);
    const int pt = module(26);
    channel(pt, 60, 21, 210);
    removeRow(pt, 70);  // in use without an alarm row
    removeRow(pt, 100); // no revision row: revision 0
    const int u = module(28);
    channel(u, 63, 3, 220);
    pidOn(u, 3, 600);
    const int u2 = module(43);
    tip(u2, 60, 12);
    tip(u2, 61, 7);
    const QStringList t = older();
    ASSERT_TRUE(errors.empty()) << faults().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral(" const int EXP_MSG_SIZES[] = {9,9,9,9};")));
    EXPECT_TRUE(t.join(QLatin1Char(',')).contains(QStringLiteral("{0,9,0,11,0,14,0,17,99,99")));
    // Thermocouple, channel 1 with its PID.
    EXPECT_TRUE(t.contains(u32(0, 8, QStringLiteral("1"))));
    // Channel 1 sits 4 bytes after channel 0 in each group, so its alarm is at 212+4=216 and its
    // reading at 244+4=248. The PID operands count up from the base 500 given to pidOn: MB 501, MF
    // 502 and 504, MI 507 and 512.
    EXPECT_TRUE(t.contains(u32(0, 216, QStringLiteral("(uint32_t)&MB[20]"))));
    EXPECT_TRUE(t.contains(u32(0, 248, QStringLiteral("(uint32_t)&MI[200]"))));
    EXPECT_TRUE(t.contains(u32(0, 232, QStringLiteral("(uint32_t)&MB[501]"))));
    EXPECT_TRUE(t.contains(u32(0, 280, QStringLiteral("(uint32_t)&MI[507]"))));
    EXPECT_TRUE(t.contains(u32(0, 264, QStringLiteral("(uint32_t)&MI[512]"))));
    EXPECT_TRUE(t.contains(u32(0, 304, QStringLiteral("(uint32_t)&MF[502]"))));
    EXPECT_TRUE(t.contains(u32(0, 312, QStringLiteral("(uint32_t)&MF[504]"))));
    // These entries hold the operand's number itself and not its address, unlike the pointers
    // above. 513 is the base 500 plus 13.
    EXPECT_TRUE(t.contains(u32(0, 104, QStringLiteral("513"))));
    EXPECT_TRUE(t.contains(u32(0, 132, QStringLiteral("509"))));
    EXPECT_TRUE(t.contains(u32(0, 144, QStringLiteral("508"))));
    EXPECT_TRUE(t.contains(QStringLiteral(" *(int32_t*)&ModulMap[0][184] = ((MB[501] & 1) << 16) | (MI[506] & 0xFFFF);")));
    // PID off: the autotune status pointer leads to the dummy and nothing writes 0 over it.
    EXPECT_TRUE(t.contains(u32(0, 260, D)));
    // The pattern looks for a plain 0 written to offsets 260 to 269 of any map, which hold status
    // pointers. Such a line after the dummy pointer would replace it with a null address.
    EXPECT_EQ(t.filter(QRegularExpression(QStringLiteral("\\]\\[26[0-9]\\] = 0;"))).size(), 0);
    EXPECT_TRUE(t.contains(u32(0, 4, QStringLiteral("236"))));
    // PT, type code 21 -> 2, in use without an alarm row.
    EXPECT_TRUE(t.contains(u32(1, 4, QStringLiteral("2"))));
    // Without an alarm row the alarm pointer at 212 falls back to the dummy, while the reading at
    // 244 keeps its real operand. A missing alarm row must not switch the channel off.
    EXPECT_TRUE(t.contains(u32(1, 212, D)));
    EXPECT_TRUE(t.contains(u32(1, 244, QStringLiteral("(uint32_t)&MI[210]"))));
    // Universal: type unchanged; channel 3's row values with two blanks.
    EXPECT_TRUE(t.contains(u32(2, 16, QStringLiteral("3"))));
    // An unused channel is marked 255 in universal modules but 236 in thermocouple modules, so the
    // two marks must not be merged.
    EXPECT_TRUE(t.contains(u32(2, 4, QStringLiteral("255"))));
    EXPECT_TRUE(t.contains(QStringLiteral(" *(uint32_t*)&ModulMap[2][112] =  613;")));
    EXPECT_TRUE(t.contains(QStringLiteral(" *(uint32_t*)&ModulMap[2][176] =  608;")));
    EXPECT_TRUE(t.contains(QStringLiteral(" *(uint32_t*)&ModulMap[2][272] =  (uint32_t)&MI[612];")));
    // Two-channel universal: channels 2 and 3 fixed.
    EXPECT_TRUE(t.contains(u32(3, 4, QStringLiteral("12"))));
    EXPECT_TRUE(t.contains(u32(3, 8, QStringLiteral("7"))));
    EXPECT_TRUE(t.contains(u32(3, 12, QStringLiteral("255"))));
    EXPECT_TRUE(t.contains(u32(3, 28, QStringLiteral("10"))));
    // The two-channel module uses the four-channel layout. These are the third and fourth places
    // of the pointer groups, such as 212+8=220 and 212+12=224 for the alarms, and they have to
    // lead to the dummy because channels 2 and 3 do not exist.
    for (int off : {220, 224, 236, 240, 252, 256, 268, 272, 284, 288, 316, 336})
        EXPECT_TRUE(t.contains(u32(3, off, D))) << off;
    EXPECT_TRUE(t.contains(QStringLiteral(" *(int32_t*)&ModulMap[3][188] = 0;")));
    // The two universal modules share one run-time section, as do the thermocouple and the PT
    // module. The markers in the loop below belong to the map blocks and so appear four times,
    // once for each module.
    EXPECT_EQ(t.count(QStringLiteral("//universal giris modulu")), 1);
    EXPECT_EQ(t.count(QStringLiteral("//termokupl ve PT modulu (PID)")), 1);
    for (const char* c : {"//kp ki kd pointerlar", "//Sertlik tipleri", "//AutoTune Basarim Yuzdesi",
                          "//AutoTune ststus register atama", "//AutoTune Ayar cikis Yuzdesi", "//AutoTune Limit sicaklik",
                          "//PID YON"})
        EXPECT_EQ(t.count(QLatin1String(c)), 4) << c;
    const QString all = t.join(QLatin1Char('\n'));
    // None of these fixed registers may appear in the generated text; entries without an operand
    // go through PLC_DUMMY, as checked above.
    for (const char* fixed : {"SB[200]", "SB[201]", "SI[199]", "MF[200]"})
        EXPECT_FALSE(all.contains(QLatin1String(fixed))) << fixed;
}

// Racks and rows the build refuses, each naming the slot (and the key).
TEST_F(ModuleCodeTest, RefusedRacksAndValues)
{
    // One refused rack: what names the case in a failure message, make builds the rack, and fault
    // is the start of the first message expected. Some of the texts stop before the end of the
    // message, which is why the loop compares with startsWith.
    struct Case {
        const char* what;
        std::function<void(RackTest&)> make;
        const char* fault; // part of the English text
    };
    auto self = this;
    // The revision cases differ by kind: the thermocouple is refused at 2, the PT module at 1 and
    // the two-channel universal module at 0. The value cases each spoil one row of an otherwise
    // complete module, so the message must name that row. In the PT case a module in slot 1 shows
    // that the slot number is not fixed.
    const QList<Case> cases = {
        {"unknown kind", [&](RackTest&) { self->module(99); }, "Slot 1: this controller family has no code"},
        {"thermocouple revision 2", [&](RackTest&) { const int s = self->module(23); self->adres(s, 100, 2); },
         "Slot 1: the module's revision 2"},
        {"PT revision 1", [&](RackTest&) { self->module(29); const int s = self->module(26); self->adres(s, 100, 1); },
         "Slot 2: the module's revision 1"},
        {"two-channel universal revision 0", [&](RackTest&) { const int s = self->module(43); self->adres(s, 100, 0); },
         "Slot 1: the module's revision 0"},
        {"empty analog filter", [&](RackTest&) { const int s = self->module(20); self->poweron(s, 52, QString()); },
         "Slot 1, row 52: the value \"\" is not a whole number"},
        {"foreign filter text", [&](RackTest&) { const int s = self->module(28); self->poweron(s, 61, QStringLiteral("1e3")); },
         "Slot 1, row 61: the value \"1e3\""},
        {"address past the area", [&](RackTest&) { const int s = self->module(22); self->adres(s, 51, 1024); },
         "Slot 1, row 51: the address MI[1024]"},
        {"foreign area", [&](RackTest&) { const int s = self->module(20); self->opr(s, 54, QStringLiteral("QP")); },
         "Slot 1, row 54: \"QP\" is not an operand area"},
        {"negative scale", [&](RackTest&) { const int s = self->module(21); self->adres(s, 60, -1); },
         "Slot 1, row 60: the value \"-1\""},
        {"gap in the rack",
         [&](RackTest&) {
             // The row is inserted directly with slot number 2, since module() would take slot 1.
             // The message must name the empty slot and not the occupied one.
             self->cpu();
             self->dm->D1.insert(QStringLiteral("MODULLER"), {QStringLiteral("MODULID"), QStringLiteral("SLOTNO")}, {29, 2});
         },
         "Slot 1: the rack has no module"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Modules and their settings rows from the case before are removed, so that numbering
        // starts at slot 1 again and a spoiled row cannot cause the next case's fault. The rows of
        // CPU model 1 stay.
        dm->D1.exec(QStringLiteral("DELETE FROM MODULLER"));
        dm->D1.exec(QStringLiteral("DELETE FROM OPRDESCLISTE WHERE CPUMODEL <> '1'"));
        c.make(*this);
        dm->language.select(dm->lng, 2);
        older();
        const QStringList f = faults();
        ASSERT_FALSE(f.isEmpty());
        EXPECT_TRUE(f.first().startsWith(QLatin1String(c.fault))) << f.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(errors.entries().front().KId == 0);
    }
}

// The newer family's module map.
TEST_F(ModuleCodeTest, NewerFamilyMap)
{
    module(30);
    // This kind has inputs and outputs, 8 of each, so it adds three groups to the map: inputs,
    // outputs and input filters, together the 24 in its header.
    const int relay = module(5);
    // The skipped module still uses up its slot number. The module after it is in slot 4, and its
    // outputs begin at 4*16=64 and not at 48.
    module(23); // no layout: left out
    module(29);
    // Here an empty value and foreign text give 1, as in the older family, but a stored 0 stays 0
    // and 7 stays 7: no division and no lower limit.
    inputFilter(16, QString());
    inputFilter(17, QStringLiteral("7"));
    inputFilter(18, QStringLiteral("x"));
    inputFilter(19, QStringLiteral("0"));
    QStringList init;
    const QStringList t = newer(&init);
    ASSERT_TRUE(errors.empty()) << faults().join(QLatin1Char('\n')).toStdString();
    // Joins a module's entries into the single line the build writes, each with its comma:
    // line("QP_Addr", 32, 8) runs from QP_Addr(32), to QP_Addr(39),.
    auto line = [](const char* macro, int from, int n) {
        QString l;
        for (int i = 0; i < n; ++i)
            l += QStringLiteral("%1(%2),").arg(QLatin1String(macro)).arg(from + i);
        return l;
    };
    const QString sep = QStringLiteral("//") + QString(63, QLatin1Char('-'));
    EXPECT_EQ(t.mid(0, 13), (QStringList{QStringLiteral("static const U32 ModuleMap[]={"), QStringLiteral("KTA_TYPE_KTA31I,\t32,"),
                                         line("IP_Addr", 16, 16), line("IPFil_Addr", 16, 16), sep,
                                         QStringLiteral("KTA_TYPE_KTA52R,\t24,"), line("IP_Addr", 32, 8),
                                         line("QP_Addr", 32, 8), line("IPFil_Addr", 32, 8), sep,
                                         QStringLiteral("KTA_TYPE_KTA31T,\t16,"), line("QP_Addr", 64, 16), sep}));
    EXPECT_EQ(t[13], QStringLiteral("0};"));
    // 16 filters of slot 1 and 8 of slot 2. The output module adds none, and neither does the
    // module that was left out.
    ASSERT_EQ(init.size(), 24);
    EXPECT_EQ(init.mid(0, 4), (QStringList{QStringLiteral("IPfil[16]=1;"), QStringLiteral("IPfil[17]=7;"),
                                           QStringLiteral("IPfil[18]=1;"), QStringLiteral("IPfil[19]=0;")}));
    EXPECT_EQ(init.last(), QStringLiteral("IPfil[39]=10;")); // the new project's stored filter
    EXPECT_EQ(relay, 2);
}

TEST_F(ModuleCodeTest, NewerFamilyLoadCellUniversalAndAnalogEntries)
{
    const int two = module(25);
    adres(two, 16, 1);
    adres(two, 19, 4);
    adres(two, 20, 50);
    adres(two, 21, 51);
    const int one = module(27);
    adres(one, 10, 1);
    adres(one, 11, 500);
    adres(one, 12, 2);
    adres(one, 13, 10);
    adres(one, 14, 60);
    adres(one, 15, 61);
    const int u = module(28);
    tip(u, 62, 5);
    poweron(u, 62, QStringLiteral("20"));
    adres(u, 62, 70);
    adres(u, 72, 71);
    const int a = module(20);
    tip(a, 50, 21);
    const QStringList t = newer();
    ASSERT_TRUE(errors.empty()) << faults().join(QLatin1Char('\n')).toStdString();
    const QString dmy = QStringLiteral("DMY_Addr(),");
    // The header line is searched for and the entries are counted from it, so the test does not
    // depend on the length of the modules before. A header that is not found gives -1, which the
    // next check stops before it is used as a position.
    int at = int(t.indexOf(QStringLiteral("KTA_TYPE_KTA47L,\t11,")));
    ASSERT_GE(at, 0);
    // The 11 entries keep the order of the older family's map without its slot number: entry n
    // stands for byte offset 4*n there. Row 19's value 4 is entry 2 (offset 8), the channel mask 2
    // is entry 7 (offset 28), and MI 50 and 51 are entries 9 and 11.
    EXPECT_EQ(t.mid(at + 1, 11), (QStringList{QStringLiteral("CVal(0),"), QStringLiteral("CVal(4),"), QStringLiteral("CVal(0),"),
                                              QStringLiteral("CVal(0),"), QStringLiteral("CVal(0),"), QStringLiteral("CVal(0),"),
                                              QStringLiteral("CVal(2),"), dmy, QStringLiteral("MI_Addr(50),"), dmy,
                                              QStringLiteral("MI_Addr(51),")}));
    at = int(t.indexOf(QStringLiteral("KTA_TYPE_KTA46L,\t11,")));
    EXPECT_EQ(t.mid(at + 1, 11), (QStringList{QStringLiteral("CVal(0),"), QStringLiteral("CVal(10),"), QStringLiteral("CVal(0),"),
                                              QStringLiteral("CVal(500),"), QStringLiteral("CVal(0),"), QStringLiteral("CVal(2),"),
                                              QStringLiteral("CVal(2),"), dmy, QStringLiteral("MI_Addr(60),"), dmy,
                                              QStringLiteral("MI_Addr(61),")}));
    at = int(t.indexOf(QStringLiteral("KTA_TYPE_KTA63U,\t72,")));
    const QStringList uni = t.mid(at + 1, 72);
    for (int p = 1; p <= 72; ++p) {
        // Counted from 1, channel 2 is the third place in each group of four: type at 3, filter at
        // 7, the value 1 at 11, reading at 35 and alarm at 39. The remaining 67 entries must be
        // dummies, the types of unused channels included.
        const QString want = p == 3 ? QStringLiteral("CVal(5),") : p == 7 ? QStringLiteral("CVal(20),") : p == 11 ? QStringLiteral("CVal(1),")
                             : p == 35 ? QStringLiteral("MI_Addr(70),") : p == 39 ? QStringLiteral("MB_Addr(71),") : dmy;
        EXPECT_EQ(uni[p - 1], want) << p;
    }
    at = int(t.indexOf(QStringLiteral("KTA_TYPE_KTA75A,\t32,")));
    const QStringList an = t.mid(at + 1, 32);
    // Channels run from 3 down to 0 here too, so input 0's type code 21, stored as 1, is the
    // fourth entry. The module is in slot 4, hence the default operands MI 143 for input 3 and MI
    // 145 for an output.
    EXPECT_EQ(an[3], QStringLiteral("CVal(1),"));
    EXPECT_EQ(an[0], QStringLiteral("CVal(0),"));
    EXPECT_EQ(an[6], QStringLiteral("CVal(10),"));
    EXPECT_EQ(an[11], QStringLiteral("CVal(16383),"));
    EXPECT_EQ(an[22], QStringLiteral("MI_Addr(143),"));
    EXPECT_EQ(an[26], QStringLiteral("MB_Addr(0),"));
    EXPECT_EQ(an[30], QStringLiteral("MI_Addr(145),"));
    // The map closes right after the 32nd entry. No separator line follows the analog module,
    // unlike the digital ones in the test above.
    EXPECT_EQ(t[at + 33], QStringLiteral("0};"));
}

// The newer family's map takes settings values only as whole numbers and addresses inside
// their areas, too.
TEST_F(ModuleCodeTest, NewerFamilyRefusesForeignValues)
{
    const int u = module(28);
    tip(u, 60, 3);
    // An empty filter is an error for a universal channel, although an empty digital input filter
    // simply becomes 1.
    poweron(u, 60, QString());
    const int a = module(22);
    adres(a, 71, 2000);
    dm->language.select(dm->lng, 2);
    const QStringList t = newer();
    // The complete list is compared, so the build has to go on after the first refused value and
    // report both slots in one pass.
    EXPECT_EQ(faults(), (QStringList{QStringLiteral("Slot 1, row 60: the value \"\" is not a whole number that fits its entry."),
                                     QStringLiteral("Slot 2, row 71: the address MB[2000] lies outside its operand area.")}));
    EXPECT_FALSE(t.join(QLatin1Char('\n')).contains(QStringLiteral("CVal(),")));
}

} // namespace
