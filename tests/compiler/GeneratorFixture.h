#pragma once
// Elements made in memory for the element code generator, with the operand texts of the
// shipped operand catalogue.

#include "ProjectFixture.h"
#include "compiler/ElementCodeGenerator.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace testsupport {

// A parameter: an operand "MI 5" or a constant "# 3".
inline compiler::TParametre par(const char* area, const char* address)
{
    struct Row { const char* area; int id; const char* on; const char* esk; };
    static const Row rows[] = {{"MI", 1, "MI[", ""},    {"MF", 2, "MF[", ""},     {"QP", 3, "QP[", "QPEsk"},
                               {"IP", 4, "IP[", "IPEsk"}, {"MB", 5, "MB[", "MBEsk"}, {"SB", 6, "SB[", "SBEsk"},
                               {"TM", 7, "Tst[", "TstEsk"}, {"TV", 8, "Tcnt[", ""}, {"SI", 9, "SI[", ""},
                               {"CN", 10, "CN[", "CNEsk"}, {"MW", 11, "MW[", ""}};
    compiler::TParametre p;
    p.Opr = QString::fromUtf8(area);
    p.AdresStr = QString::fromUtf8(address);
    for (const Row& r : rows)
        if (p.Opr == QLatin1String(r.area)) {
            p.Oprid = r.id;
            p.COnkod = QString::fromUtf8(r.on);
            p.CSonkod = QStringLiteral("]");
            p.OprEsk = QString::fromUtf8(r.esk);
            p.hasOperandType = true;
        }
    return p;
}

// A serial message variable of kind `kind` (0 bit text, 1 number, 2 text list) numbered
// `number`, on `line` from `column`, `width` cells wide.
inline compiler::MessageVariable variable(int kind, const char* area, const char* address, int line, int column,
                                          int width, int number)
{
    compiler::MessageVariable v;
    v.kind = kind;
    v.operand = par(area, address);
    v.Opr = QStringLiteral("%1%2%3%4")
                .arg(QString::fromUtf8(area))
                .arg(line, 2, 10, QLatin1Char('0'))
                .arg(column, 3, 10, QLatin1Char('0'))
                .arg(width, 3, 10, QLatin1Char('0'));
    v.KPageNo = 5000 + number;
    return v;
}

// A format row of variable `number`.
inline compiler::MessageFormatRow format(int number, int used, int oprid, const QString& text)
{
    return compiler::MessageFormatRow{QString::number(5000 + number), used, oprid, text};
}

class GeneratorTest : public ProjectTest {
protected:
    compiler::BuildLists lists;
    compiler::BuildFlags flags;
    compiler::BuildErrorList errors;
    std::unique_ptr<compiler::ElementCodeGenerator> generator;

    void SetUp() override
    {
        ProjectTest::SetUp();
        generator = std::make_unique<compiler::ElementCodeGenerator>(lists, flags, errors, &dm->language);
    }
    compiler::ElementCodeGenerator& gen() { return *generator; }
    // The generator ready for a build for controller revision `revision` (777: the simulator):
    // the build flags as at the start, no lists and no errors.
    void family(int revision)
    {
        flags = {};
        flags.revision = revision;
        flags.simulator = revision == 777;
        gen().reset();
        errors.clear();
        lists = {};
    }
    // The text of an error entry: the operand prefix and the language text.
    QString text(int id, const QString& prefix = {}) const { return prefix + dm->language.caption(core::TXT(id)); }

    // An element of kind `kind`, parameters in P order (P1 first).
    void el(int KId, int kind, QList<compiler::TParametre> params = {})
    {
        gen().addElement(KId, compiler::GeneratorElement{kind, std::move(params)});
    }
    // An element with texts (e-mail, C macro, serial message lines) and message variables.
    void textEl(int KId, int kind, QList<compiler::TParametre> params, QList<compiler::InstructionText> texts,
                QList<compiler::MessageVariable> variables = {}, QList<compiler::MessageFormatRow> formats = {})
    {
        gen().addElement(KId, compiler::GeneratorElement{kind, std::move(params), std::move(texts),
                                                         std::move(variables), std::move(formats)});
    }
    // The statement of one expression alone.
    QStringList statement(const QString& expression)
    {
        lists.statements.clear();
        gen().KosulCompile(expression);
        return lists.statements;
    }
    QString condition(int KId) { return gen().KontakCompile(KId, 0).condition; }
    QStringList errorTexts() const
    {
        QStringList out;
        for (const compiler::Thata& t : errors.entries())
            out << QStringLiteral("%1:%2:").arg(t.kind).arg(t.KId) + t.text;
        return out;
    }
};

} // namespace testsupport
