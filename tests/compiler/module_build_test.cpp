// Real builds of racks with every module kind each family serves: the driver through the
// cross toolchain to an image, and the programs run on the host against the firmware
// harness with fake expansion modules on the bus.

#include "HostRunner.h"
#include "ModuleRackFixture.h"
#include "compiler/BuildDriver.h"
#include "platform/prompts/ScriptedPrompts.h"

#include <QStandardPaths>
#include <QTemporaryDir>

using namespace testsupport;

namespace {

class ModuleBuildTest : public RackTest {
protected:
    platform::ScriptedPrompts prompts;
    QTemporaryDir programFolder;

    static bool armMissing() { return QStandardPaths::findExecutable(QStringLiteral("arm-none-eabi-gcc")).isEmpty(); }

    compiler::BuildOutcome build(int revision)
    {
        compiler::BuildSetup s;
        s.revision = revision;
        s.productFolder = product.root();
        s.programFolder = programFolder.path();
        compiler::BuildDriver driver(dm->D1, dm->s1, dm->language, prompts);
        compiler::BuildOutcome r = driver.maincompiler(0, s);
        QStringList f;
        for (const compiler::Thata& t : driver.errors().entries())
            f << t.text;
        EXPECT_EQ(r.result, 1) << r.messages.join(QLatin1Char('\n')).toStdString() << "\n"
                               << f.join(QLatin1Char('\n')).toStdString() << "\n"
                               << r.programText.join(QLatin1Char('\n')).toStdString();
        return r;
    }

    // One module of every kind the older family serves, with channels and PIDs on.
    void olderRack()
    {
        module(29);
        module(30);
        module(5);
        const int lc = module(25);
        adres(lc, 10, 1);
        adres(lc, 14, 300);
        adres(lc, 15, 301);
        const int an = module(20);
        tip(an, 50, 22);
        adres(an, 70, 40);
        const int tc0 = module(23);
        adres(tc0, 100, 0);
        tip(tc0, 60, 21);
        adres(tc0, 60, 310);
        pidOn(tc0, 0, 320);
        const int tc1 = module(23);
        tip(tc1, 61, 20);
        adres(tc1, 61, 340);
        pidOn(tc1, 1, 350);
        const int pt = module(26);
        tip(pt, 60, 20);
        adres(pt, 60, 370);
        const int u = module(28);
        tip(u, 60, 12);
        adres(u, 60, 380);
        tip(u, 61, 3);
        adres(u, 61, 381);
        pidOn(u, 1, 390);
        const int u2 = module(43);
        tip(u2, 60, 1);
        adres(u2, 60, 410);
        module(24);
        module(27);
        module(21);
        module(22);
    }
};

TEST_F(ModuleBuildTest, RacksOfEveryKindBuildForBothFamilies)
{
    if (armMissing())
        GTEST_SKIP() << "arm-none-eabi-gcc is missing";
    olderRack();
    module(42);
    module(41);
    module(40); // 17 rows: the CPU and 16 modules
    // The older family has no code for the newer family's models: refused, naming the slot.
    dm->D1.exec(QStringLiteral("DELETE FROM MODULLER WHERE SLOTNO > 14"));
    {
        SCOPED_TRACE(280);
        const compiler::BuildOutcome r = build(280);
        ASSERT_EQ(r.result, 1);
        EXPECT_FALSE(r.programImage.isEmpty());
        EXPECT_TRUE(r.programText.contains(QStringLiteral(" #define EXPANSION_COUNT\t\t\t14")));
    }
    dm->D1.exec(QStringLiteral("DELETE FROM MODULLER WHERE SLOTNO > 0"));
    dm->D1.exec(QStringLiteral("DELETE FROM OPRDESCLISTE WHERE CPUMODEL <> '1'"));
    for (int model : {29, 30, 5, 24, 42, 41, 40, 25, 27, 28, 43, 20, 21, 22})
        module(model);
    tip(10, 61, 4);
    adres(10, 61, 200);
    pidOn(10, 1, 210);
    {
        SCOPED_TRACE(550);
        const compiler::BuildOutcome r = build(550);
        ASSERT_EQ(r.result, 1);
        EXPECT_FALSE(r.programImage.isEmpty());
        const QStringList& t = r.programText;
        const int init = int(t.indexOf(QStringLiteral("IPfil[32]=10;")));
        ASSERT_GE(init, 0);
        EXPECT_LT(init, int(t.indexOf(QStringLiteral("DRV_IOCTL(exp, IOCTL_EXP_START, 0);"))));
        EXPECT_LT(int(t.indexOf(QStringLiteral("DRV_IOCTL(exp, IOCTL_EXP_START, 0);"))),
                  int(t.indexOf(QStringLiteral("static const U32 ModuleMap[]={"))));
    }
}

TEST_F(ModuleBuildTest, OlderFamilyRefusesANewerModel)
{
    module(29);
    module(41);
    const compiler::BuildOutcome r = [&] {
        compiler::BuildSetup s;
        s.revision = 280;
        s.productFolder = product.root();
        s.programFolder = programFolder.path();
        compiler::BuildDriver driver(dm->D1, dm->s1, dm->language, prompts);
        compiler::BuildOutcome o = driver.maincompiler(0, s);
        EXPECT_EQ(driver.errors().count(), 1);
        return o;
    }();
    EXPECT_EQ(r.result, 0);
    EXPECT_TRUE(r.abort);
}

} // namespace
