#pragma once
// Racks for the expansion module code: MODULLER rows and the settings rows of each module
// with the values the rack editor writes when a module is added (one helper per model), a
// setter per key, and rows the editor never makes (a row removed, a foreign value).

#include "BuildFixture.h"
#include "compiler/BuildErrors.h"
#include "compiler/ModuleCode.h"

namespace testsupport {

class RackTest : public BuildTest {
protected:
    // The class of a model's settings rows ("" for the digital kinds).
    static QString classOf(int model)
    {
        switch (model) {
        case 20: case 21: case 22: return QStringLiteral("2");
        case 23: return QStringLiteral("3");
        case 26: return QStringLiteral("4");
        case 25: return QStringLiteral("5");
        case 27: return QStringLiteral("6");
        case 28: return QStringLiteral("7");
        case 43: return QStringLiteral("8");
        default: return {};
        }
    }

    void row(const QString& cls, int slot, const QString& key, const QString& opr, const QVariant& adres, int tip,
             const QString& poweron = {}, const QString& description = {})
    {
        dm->D1.insert(QStringLiteral("OPRDESCLISTE"),
                      {QStringLiteral("CPUMODEL"), QStringLiteral("OPR"), QStringLiteral("ADRES"), QStringLiteral("DESCRIPTION"),
                       QStringLiteral("OPRTIPID"), QStringLiteral("USED"), QStringLiteral("POWERON"), QStringLiteral("MODULIDSRT")},
                      {cls, opr, adres, description, tip, slot, poweron, key});
    }

    // The CPU in slot 0, when the rack has nothing yet.
    void cpu(int model = 1)
    {
        if (count(QStringLiteral("SELECT COUNT(*) FROM MODULLER WHERE SLOTNO = 0")) == 0)
            dm->D1.insert(QStringLiteral("MODULLER"), {QStringLiteral("MODULID"), QStringLiteral("SLOTNO")}, {model, 0});
    }

    // A module in the next slot, with the rows the rack editor writes for it.
    int module(int model)
    {
        cpu();
        const int slot = count(QStringLiteral("SELECT COUNT(*) FROM MODULLER"));
        dm->D1.insert(QStringLiteral("MODULLER"), {QStringLiteral("MODULID"), QStringLiteral("SLOTNO")}, {model, slot});
        const QString cls = classOf(model);
        if (cls == QLatin1String("2")) {
            const int first = model == 21 ? 4 : 0, last = model == 22 ? 3 : 5;
            for (int n = first; n <= last; ++n)
                row(cls, slot, QString::number(50 + n), QStringLiteral("MI"), 100 + 10 * slot + n, 20, QStringLiteral("10"),
                    QStringLiteral("0-10VDC"));
            for (int n = 56; n <= 61; ++n)
                row(cls, slot, QString::number(n), QString(), 16383, 0);
            if (model != 21)
                for (int n = 70; n <= 73; ++n)
                    row(cls, slot, QString::number(n), QString(), 0, 0);
        } else if (cls == QLatin1String("3") || cls == QLatin1String("4") || cls == QLatin1String("7") ||
                   cls == QLatin1String("8")) {
            row(cls, slot, QStringLiteral("100"), QString(), cls == QLatin1String("4") ? 0 : 1, 255);
            const int channels = cls == QLatin1String("8") ? 2 : 4;
            for (int c = 0; c < channels; ++c)
                row(cls, slot, QString::number(60 + c), QStringLiteral("MI"), 0, 255, QStringLiteral("10"));
            for (int c = 0; c < channels; ++c)
                row(cls, slot, QString::number(70 + c), QString(), 0, 0);
            for (int c = 0; c < channels; ++c)
                for (int j = 0; j <= 13; ++j)
                    row(cls, slot, QString::number(100 * (6 + c) + j), QString(), 0, 255);
        } else if (cls == QLatin1String("5") || cls == QLatin1String("6")) {
            row(cls, slot, QStringLiteral("100"), QString(), 0, 255);
            for (int k = 10; k <= 21; ++k) {
                const bool mi = k == 14 || k == 15 || k == 20 || k == 21;
                row(cls, slot, QString::number(k), mi ? QStringLiteral("MI") : QStringLiteral("#"), 0, 40);
            }
        }
        return slot;
    }

    // Setters of one settings row of the module in `slot` (found by its model's class).
    QString slotClass(int slot)
    {
        return classOf(dm->D1.scalar(QStringLiteral("SELECT MODULID FROM MODULLER WHERE SLOTNO = ?"), {slot}).toInt());
    }
    void setField(int slot, int key, const char* field, const QVariant& v)
    {
        dm->D1.exec(QStringLiteral("UPDATE OPRDESCLISTE SET ") + QLatin1String(field) +
                        QStringLiteral(" = ? WHERE CPUMODEL = ? AND USED = ? AND MODULIDSRT = ?"),
                    {v, slotClass(slot), slot, QString::number(key)});
    }
    void adres(int slot, int key, const QVariant& v) { setField(slot, key, "ADRES", v); }
    void tip(int slot, int key, int v) { setField(slot, key, "OPRTIPID", v); }
    // Settings row `key` in use: its type and its operand.
    void channel(int slot, int key, int type, const QVariant& address)
    {
        tip(slot, key, type);
        adres(slot, key, address);
    }
    void poweron(int slot, int key, const QString& v) { setField(slot, key, "POWERON", v); }
    void opr(int slot, int key, const QString& v) { setField(slot, key, "OPR", v); }
    void removeRow(int slot, int key)
    {
        dm->D1.exec(QStringLiteral("DELETE FROM OPRDESCLISTE WHERE CPUMODEL = ? AND USED = ? AND MODULIDSRT = ?"),
                    {slotClass(slot), slot, QString::number(key)});
    }
    // A PID of channel c on, with its operands at base + j for rows p01..p13.
    void pidOn(int slot, int c, int base)
    {
        adres(slot, 100 * (6 + c), 1);
        for (int j = 1; j <= 13; ++j)
            adres(slot, 100 * (6 + c) + j, base + j);
    }
    // The filter value of CPU input `address`.
    void inputFilter(int address, const QString& v)
    {
        dm->D1.exec(QStringLiteral("UPDATE OPRDESCLISTE SET POWERON = ? WHERE CPUMODEL = '1' AND OPR = 'IP' AND ADRES = ?"),
                    {v, address});
    }

    // The module code of the rack.
    QStringList older()
    {
        errors.clear();
        QStringList out;
        compiler::ModulCompile4(out, dm->D1, errors, &dm->language);
        return out;
    }
    QStringList newer(QStringList* init = nullptr)
    {
        errors.clear();
        QStringList out, initCode;
        compiler::ModulCompile5_NewCPU(out, initCode, dm->D1, errors, &dm->language);
        if (init)
            *init = initCode;
        return out;
    }
    QStringList faults() const
    {
        QStringList out;
        for (const compiler::Thata& t : errors.entries())
            out << t.text;
        return out;
    }

    compiler::BuildErrorList errors;
};

// The lines of `all` from the first that equals `from` up to (without) the first after it
// that equals `to`.
inline QStringList between(const QStringList& all, const QString& from, const QString& to)
{
    const int a = int(all.indexOf(from));
    if (a < 0)
        return {};
    const int b = int(all.indexOf(to, a + 1));
    return all.mid(a, b < 0 ? -1 : b - a);
}

} // namespace testsupport
