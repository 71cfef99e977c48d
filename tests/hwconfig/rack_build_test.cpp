// Racks made only through the hardware configuration's own steps (the CPU chosen, modules
// added, their pages edited), then built for a controller of each family with the cross
// toolchain: the build takes every rack the window makes, names its modules in slot order
// and reads each value from the row the page wrote.

#include "ControllerBuild.h"
#include "HwFixture.h"

#include <QTemporaryDir>

#include <functional>

using testsupport::HwTest;

namespace {

QString u16(int n, int k, qint64 v) { return QStringLiteral(" *(uint16_t*)&ModulMap[%1][%2] = %3;").arg(n).arg(k).arg(v); }
QString u32(int n, int k, qint64 v) { return QStringLiteral(" *(uint32_t*)&ModulMap[%1][%2] = %3;").arg(n).arg(k).arg(v); }
QString ptr(int n, int k, const char* area, int a)
{
    return QStringLiteral(" *(uint32_t*)&ModulMap[%1][%2] = (uint32_t)&%3[%4];").arg(n).arg(k).arg(QLatin1String(area)).arg(a);
}
const QString kDmy = QStringLiteral("DMY_Addr(),");
QString cval(qint64 v) { return QStringLiteral("CVal(%1),").arg(v); }
QString addr(const char* macro, int a) { return QStringLiteral("%1_Addr(%2),").arg(QLatin1String(macro)).arg(a); }

class RackBuildTest : public HwTest {
public: // the rack table's page steps use them
    using HwTest::adres;
    using HwTest::hw;
    using HwTest::text;

    void remove(int slot)
    {
        prompts.expectQuestion(text(318), platform::Prompts::Answer::Ok);
        const std::vector<hwconfig::RackModule> r = hw->rack();
        ASSERT_LT(size_t(slot), r.size());
        ASSERT_TRUE(hw->secilimodulsil(QString::number(r[slot].model), QString::number(slot)));
    }

    // What a rack's build must hold: lines anywhere in the text for the older family, and
    // runs of lines of the newer family's map (the first line of a run found, the rest after it).
    struct Expected {
        QStringList older;
        std::vector<QStringList> newer;
    };

    void ok(const hwconfig::Edit& e, const char* what) { EXPECT_TRUE(e.accepted) << what << " refused with " << e.refusedWith; }
    void type(int model, int slot, int row, int textId)
    {
        ok(hw->channelEdit(model, slot, row, 1, text(textId)), "channel type");
    }
    void pid(int model, int slot, int row) { EXPECT_TRUE(hw->channelPidSwitch(model, slot, row, true)) << model << "@" << slot; }

    compiler::BuildOutcome build(int revision, compiler::BuildErrorList& errors)
    {
        return testsupport::runBuild(*dm, prompts, testsupport::buildSetup(product, programFolder.path(), revision), 0, &errors);
    }

    QTemporaryDir programFolder;
};

struct Rack {
    const char* name;
    int cpu;
    std::vector<int> modules;                                   // slots 1, 2, ... when the pages are done
    const char* olderIds;                                       // the identifier pairs; nullptr: not built for 280
    std::vector<const char*> newerTypes;                        // the map's module types; empty: not built for 550
    std::vector<int> added;                                     // the modules added; empty: `modules`
    std::function<RackBuildTest::Expected(RackBuildTest&)> pages; // the page edits, and what the build then holds
};

const Rack kRacks[] = {
    {"digital and analog", 101, {29, 30, 5, 24, 20, 21, 22},
     "0,15,0,16,0,1,0,3,0,5,0,6,0,7",
     {"KTA_TYPE_KTA31T", "KTA_TYPE_KTA31I", "KTA_TYPE_KTA52R", "KTA_TYPE_KTA52T", "KTA_TYPE_KTA75A", "KTA_TYPE_KTA73A",
      "KTA_TYPE_KTA74A"},
     {}, [](RackBuildTest& t) {
         // Module 20 in slot 5: input 1 a current loop (its alarm bit is taken), input 0
         // filtered 100, input 2 scaled 100..60000; module 22 in slot 7: input 3 0-20mA.
         t.ok(t.hw->analogEdit(20, 5, 0, 2, 1, QStringLiteral("4-20mA")), "type");
         t.ok(t.hw->analogEdit(20, 5, 0, 1, 5, QStringLiteral("0100")), "filter");
         t.ok(t.hw->analogEdit(20, 5, 0, 3, 6, QStringLiteral("100")), "scale low");
         t.ok(t.hw->analogEdit(20, 5, 0, 3, 7, QStringLiteral("60000")), "scale high");
         t.ok(t.hw->analogEdit(20, 5, 0, 1, 3, QStringLiteral("700")), "address");
         t.ok(t.hw->analogEdit(22, 7, 0, 4, 1, QStringLiteral("0-20mA")), "type");
         const int alarm = t.adres("2", 5, "71");
         const int out0 = t.adres("2", 5, "54");
         RackBuildTest::Expected e;
         e.older = {u16(4, 6, 2), u16(4, 20, 100), u16(4, 26, 100), u16(4, 28, 60000), ptr(4, 62, "MI", 700),
                    ptr(4, 82, "MB", alarm), ptr(4, 70, "MI", out0), u16(6, 2, 1)};
         e.newer = {{"KTA_TYPE_KTA75A,\t32,", cval(0), cval(0), cval(2), cval(0), cval(0), cval(0), cval(10), cval(10),
                     cval(10), cval(100)},
                    {"KTA_TYPE_KTA74A,\t32,", cval(1), cval(0), cval(0), cval(0)}};
         return e;
     }},
    {"measuring modules", 107, {25, 27, 28, 43, 5},
     "0,10,0,12,0,14,0,17,0,1",
     {"KTA_TYPE_KTA47L", "KTA_TYPE_KTA46L", "KTA_TYPE_KTA63U", "KTA_TYPE_KTA62U", "KTA_TYPE_KTA52R"},
     {}, [](RackBuildTest& t) {
         // Load cells: channel 0 of both on, the two-channel one with a full load of 5000;
         // universal 28: PT100 with its PID, PT1000, and a labelled current input filtered 250;
         // universal 43: a thermocouple, and a second one with its PID.
         t.ok(t.hw->loadCellEdit(25, 1, 1, 1, t.text(781)), "load cell on");
         t.ok(t.hw->loadCellEdit(25, 1, 1, 2, QStringLiteral("5000")), "full load");
         t.ok(t.hw->loadCellEdit(27, 2, 1, 1, t.text(781)), "load cell on");
         t.type(28, 3, 1, 768);
         t.pid(28, 3, 1);
         t.ok(t.hw->PIDGridCellsChanged(QStringLiteral("7"), 3, 600, 8, 2, QStringLiteral("3")), "PID constant");
         t.ok(t.hw->PIDGridCellsChanged(QStringLiteral("7"), 3, 600, 13, 2, QStringLiteral("1")), "PID constant");
         t.ok(t.hw->PIDGridCellsChanged(QStringLiteral("7"), 3, 600, 5, 2, QStringLiteral("900")), "PID operand");
         t.type(28, 3, 2, 769);
         t.type(28, 3, 3, 818);
         t.ok(t.hw->channelEdit(28, 3, 3, 5, QStringLiteral("250")), "filter");
         t.type(43, 4, 1, 709);
         t.type(43, 4, 2, 711);
         t.pid(43, 4, 2);
         RackBuildTest::Expected e;
         const int reading = t.adres("5", 1, "14"), single = t.adres("6", 2, "14");
         const int u0 = t.adres("7", 3, "60"), u2 = t.adres("7", 3, "62"), pidBit = t.adres("7", 3, "601");
         const int v1 = t.adres("8", 4, "61"), pidBit1 = t.adres("8", 4, "701");
         e.older = {u32(0, 12, 5000), ptr(0, 32, "MI", reading), ptr(1, 36, "MI", single),
                    u32(2, 4, 1), u32(2, 8, 2), u32(2, 12, 12), u32(2, 28, 250), ptr(2, 244, "MI", u0),
                    ptr(2, 252, "MI", u2), ptr(2, 228, "MB", pidBit), u32(2, 128, 3), u32(2, 100, 1),
                    QStringLiteral(" *(int32_t*)&ModulMap[2][48] = MI[900];"),
                    u32(3, 4, 3), u32(3, 8, 4), u32(3, 16, 255), ptr(3, 248, "MI", v1), ptr(3, 232, "MB", pidBit1)};
         e.newer = {{"KTA_TYPE_KTA47L,\t11,", cval(1), cval(0), cval(5000), cval(0), cval(2), cval(0), cval(1),
                     addr("MI", reading)},
                    {"KTA_TYPE_KTA46L,\t11,", cval(0), cval(1), cval(0), cval(1000), cval(0), cval(2), cval(2),
                     kDmy, addr("MI", single)},
                    {"KTA_TYPE_KTA63U,\t72,", cval(1), cval(2), cval(12), kDmy, cval(10), cval(10), cval(250), kDmy,
                     cval(1), cval(1), cval(1), kDmy, cval(1), kDmy, kDmy, kDmy, cval(0), cval(0), cval(0), cval(3)},
                    {"KTA_TYPE_KTA62U,\t72,", cval(3), cval(4), kDmy}};
         return e;
     }},
    {"thermocouple and PT with PID", 103, {23, 23, 26, 30},
     "0,9,0,8,0,11,0,16", {},
     {}, [](RackBuildTest& t) {
         // Thermocouple in slot 1 (second revision): channel 0 type J with its PID, filter 35.
         // Thermocouple in slot 2 set to the first revision: channel 1 on. PT in slot 3:
         // channel 1 PT1000 with its PID.
         t.type(23, 1, 1, 711);
         t.pid(23, 1, 1);
         t.ok(t.hw->channelEdit(23, 1, 1, 5, QStringLiteral("35")), "filter");
         EXPECT_TRUE(t.hw->AdvComboBox1DropUp(2, 0));
         t.type(23, 2, 2, 709);
         t.type(26, 3, 2, 769);
         t.pid(26, 3, 2);
         RackBuildTest::Expected e;
         const int tc = t.adres("3", 1, "60"), pidBit = t.adres("3", 1, "601"), tc1 = t.adres("3", 2, "61");
         const int pt = t.adres("4", 3, "61"), ptPid = t.adres("4", 3, "701");
         e.older = {u32(0, 4, 2), u32(0, 20, 35), ptr(0, 244, "MI", tc), ptr(0, 228, "MB", pidBit), u32(0, 8, 236),
                    u32(1, 8, 1), ptr(1, 136, "MI", tc1),
                    u32(2, 8, 2), ptr(2, 248, "MI", pt), ptr(2, 232, "MB", ptPid)};
         return e;
     }},
    {"the newer family's digital modules", 109, {42, 41, 40, 30, 28},
     nullptr,
     {"LPR_TYPE_93T", "LPR_TYPE_94R", "LPR_TYPE_95I", "KTA_TYPE_KTA31I", "KTA_TYPE_KTA63U"},
     {}, [](RackBuildTest& t) {
         t.type(28, 5, 4, 801);
         RackBuildTest::Expected e;
         e.newer = {{"KTA_TYPE_KTA63U,\t72,", kDmy, kDmy,
                     kDmy, cval(11)}};
         return e;
     }},
    {"a module removed in front", 105, {28, 25, 20},
     "0,14,0,10,0,5",
     {"KTA_TYPE_KTA63U", "KTA_TYPE_KTA47L", "KTA_TYPE_KTA75A"},
     {30, 28, 25, 20}, [](RackBuildTest& t) {
         // The pages are done with the modules in slots 2 to 4; the module in slot 1 then goes
         // and the build finds every setting with its module in the slot below.
         t.type(28, 2, 1, 709);
         t.pid(28, 2, 1);
         t.ok(t.hw->loadCellEdit(25, 3, 1, 1, t.text(781)), "load cell on");
         t.ok(t.hw->analogEdit(20, 4, 0, 1, 1, QStringLiteral("4-20mA")), "type");
         t.remove(1);
         const int u = t.adres("7", 1, "60"), pidBit = t.adres("7", 1, "601"), reading = t.adres("5", 2, "14");
         const int alarm = t.adres("2", 3, "70");
         EXPECT_GE(u, 0);
         RackBuildTest::Expected e;
         e.older = {u32(0, 4, 3), ptr(0, 244, "MI", u), ptr(0, 228, "MB", pidBit), ptr(1, 32, "MI", reading),
                    u16(2, 8, 2), ptr(2, 86, "MB", alarm)};
         e.newer = {{"KTA_TYPE_KTA63U,\t72,", cval(3), kDmy, kDmy, kDmy},
                    {"KTA_TYPE_KTA47L,\t11,", cval(1), cval(0), cval(1000), cval(0), cval(2), cval(0), cval(1),
                     addr("MI", reading)}};
         return e;
     }},
    {"sixteen modules", 109, {5, 24, 29, 30, 20, 21, 22, 25, 27, 28, 43, 23, 26, 5, 24, 30},
     "0,1,0,3,0,15,0,16,0,5,0,6,0,7,0,10,0,12,0,14,0,17,0,9,0,11,0,1,0,3,0,16", {},
     {}, [](RackBuildTest&) { return RackBuildTest::Expected{}; }},
};

// The module types of the newer family's map, in the order the map lists them.
QStringList newerTypes(const QStringList& text)
{
    QStringList out;
    const int from = int(text.indexOf(QStringLiteral("static const U32 ModuleMap[]={")));
    for (int i = from + 1; from >= 0 && i < text.size() && text[i] != QLatin1String("0};"); ++i)
        if (text[i].contains(QLatin1String("_TYPE_")))
            out << text[i].section(QLatin1Char(','), 0, 0);
    return out;
}

TEST_F(RackBuildTest, RacksMadeByTheWindowBuildForBothFamilies)
{
    if (!testsupport::haveCrossCompiler())
        GTEST_SKIP() << "arm-none-eabi-gcc is missing";
    for (const Rack& rack : kRacks) {
        SCOPED_TRACE(rack.name);
        // A fresh rack: every module of the previous one removed, last first.
        while (hw->rack().size() > 1)
            remove(int(hw->rack().size()) - 1);
        ASSERT_TRUE(hw->secilimoduluekle(QString::number(rack.cpu)));
        for (int m : rack.added.empty() ? rack.modules : rack.added)
            ASSERT_TRUE(hw->secilimoduluekle(QString::number(m))) << m;
        const Expected expected = rack.pages(*this);
        ASSERT_EQ(hw->rack().size(), rack.modules.size() + 1);

        for (int revision : {280, 550}) {
            const bool served = revision == 280 ? rack.olderIds != nullptr : !rack.newerTypes.empty();
            if (!served)
                continue;
            SCOPED_TRACE(revision);
            compiler::BuildErrorList errors;
            const compiler::BuildOutcome r = build(revision, errors);
            const QString all = r.programText.join(QLatin1Char('\n'));
            EXPECT_EQ(errors.count(), 0) << testsupport::errorTexts(errors).toStdString();
            ASSERT_EQ(r.result, 1) << r.messages.join(QLatin1Char('\n')).toStdString() << "\n" << all.toStdString();
            EXPECT_FALSE(r.programImage.isEmpty());
            if (revision == 280) {
                QString ids = QString::fromLatin1(rack.olderIds);
                for (size_t p = rack.modules.size(); p < 16; ++p)
                    ids += QStringLiteral(",99,99");
                EXPECT_TRUE(r.programText.contains(QStringLiteral(" #define EXPANSION_COUNT\t\t\t%1").arg(rack.modules.size())));
                EXPECT_TRUE(r.programText.contains(QStringLiteral("\tconst uint8_t ids[] = {") + ids + QStringLiteral("};")))
                    << r.programText.filter(QStringLiteral("ids[]")).join(QLatin1Char('\n')).toStdString();
                for (const QString& line : expected.older)
                    EXPECT_TRUE(r.programText.contains(line)) << line.toStdString();
            } else {
                QStringList types;
                for (const char* t : rack.newerTypes)
                    types << QString::fromLatin1(t);
                EXPECT_EQ(newerTypes(r.programText).join(QLatin1Char(' ')).toStdString(), types.join(QLatin1Char(' ')).toStdString());
                for (const QStringList& run : expected.newer) {
                    const int at = int(r.programText.indexOf(run.first()));
                    ASSERT_GE(at, 0) << run.first().toStdString();
                    EXPECT_EQ(r.programText.mid(at, run.size()).join(QLatin1Char(' ')).toStdString(),
                              run.join(QLatin1Char(' ')).toStdString());
                }
            }
        }
    }
}

} // namespace
