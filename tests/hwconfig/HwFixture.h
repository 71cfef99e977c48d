/*
 * Gives each test a freshly created project and checks HwConfig by reading its table directly, so
 * a test sees what was stored and not only what the logic reports. OPRDESCLISTE holds two kinds of
 * row. Operand rows have CPUMODEL '1' and are found by OPR and ADRES, with USED as a use counter.
 * Settings rows have a module class as CPUMODEL, the slot in USED and the key in MODULIDSRT.
 * Prompts must be scripted before the call that raises them.
 */
#pragma once
// A new project on the shipped catalogue with the hardware configuration's logic over it,
// scripted prompts, and helpers that read operand and settings rows back.

#include "ProjectFixture.h"
#include "core/NewProject.h"
#include "hwconfig/HwConfig.h"
#include "platform/prompts/ScriptedPrompts.h"

#include <memory>

namespace testsupport {

class HwTest : public ProjectTest {
protected:
    // Declared before hw, which is built on it, so it is destroyed after hw.
    platform::ScriptedPrompts prompts;
    std::unique_ptr<hwconfig::HwConfig> hw;

    void SetUp() override
    {
        ProjectTest::SetUp();
        prompts.setFailureHandler([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
        const core::NewProjectResult r = core::YeniProjeYap(*dm, home.file("p/Rack.vrp"));
        ASSERT_TRUE(r.created) << r.error.toStdString();
        hw = std::make_unique<hwconfig::HwConfig>(*dm, prompts);
        // Cleared so that a test sees only changes made after the set-up.
        state.projectModified = false;
    }
    // Fails a test that scripted a prompt which never appeared.
    void TearDown() override { EXPECT_EQ(prompts.remaining(), 0); }

    QString text(int id) { return dm->language.caption(core::TextId{id}); }

    int used(const QString& opr, int adres)
    {
        return count("SELECT USED FROM OPRDESCLISTE WHERE CPUMODEL = '1' AND OPR = ? AND ADRES = ?", {opr, adres});
    }
    QString label(const QString& opr, int adres)
    {
        return dm->D1.scalar("SELECT DESCRIPTION FROM OPRDESCLISTE WHERE CPUMODEL = '1' AND OPR = ? AND ADRES = ?", {opr, adres})
            .toString();
    }
    QString poweron(const QString& opr, int adres)
    {
        return dm->D1.scalar("SELECT POWERON FROM OPRDESCLISTE WHERE CPUMODEL = '1' AND OPR = ? AND ADRES = ?", {opr, adres})
            .toString();
    }
    // Writes the counters past HwConfig, both ends of the range included, to stage occupied
    // operands.
    void setUsed(const QString& opr, int from, int to, int value = 1)
    {
        dm->D1.exec("UPDATE OPRDESCLISTE SET USED = ? WHERE CPUMODEL = '1' AND OPR = ? AND ADRES BETWEEN ? AND ?",
                    {value, opr, from, to});
    }
    // ADRES of a settings row; -1 when it is missing.
    int adres(const QString& cls, int slot, const QString& key)
    {
        const QVariant v = dm->D1.scalar("SELECT ADRES FROM OPRDESCLISTE WHERE CPUMODEL = ? AND USED = ? AND MODULIDSRT = ?",
                                         {cls, slot, key});
        // A stored 0 is a valid address, so a missing row needs a value of its own.
        return v.isValid() ? v.toInt() : -1;
    }
    int tip(const QString& cls, int slot, const QString& key)
    {
        return count("SELECT OPRTIPID FROM OPRDESCLISTE WHERE CPUMODEL = ? AND USED = ? AND MODULIDSRT = ?", {cls, slot, key});
    }
    QStringList keys(const QString& cls, int slot)
    {
        db::Query q(dm->D1, "SELECT MODULIDSRT FROM OPRDESCLISTE WHERE CPUMODEL = ? AND USED = ? ORDER BY rowid");
        q.open({cls, slot});
        QStringList out;
        for (const db::Row& r : q.rows())
            out << r.asString("MODULIDSRT");
        return out;
    }
    // "model@slot" of every rack row in slot order.
    QStringList rackText()
    {
        QStringList out;
        for (const hwconfig::RackModule& m : hw->rack())
            out << QStringLiteral("%1@%2").arg(m.model).arg(m.slot);
        return out;
    }
    // A failed assertion leaves only this helper; the calling test goes on.
    void add(int model) { ASSERT_TRUE(hw->secilimoduluekle(QString::number(model))) << model; }
    // The CPU and the given expansions, slots 1, 2, ...
    void rackOf(std::initializer_list<int> expansions, int cpu = 101)
    {
        add(cpu);
        for (int m : expansions)
            add(m);
    }
};

} // namespace testsupport
