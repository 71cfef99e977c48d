// Every drawing is translated into the circuit that power flow defines. A reference evaluator
// computes, for small drawings, whether power reaches each output: power enters at the left
// rail and crosses a cell from its left side to its right side only, when the cell conducts
// (a closed contact, a horizontal link); a vertical link joins the sides of the two cells it
// stands between, both ways. The translated expression of each output is evaluated for every
// combination of the contacts and compared with it.

#include "DriverFixture.h"
#include "compiler/LadderExpression.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <map>
#include <set>

using namespace testsupport;
using compiler::LadderExpressionBuilder;

namespace {

// A box is a two-cell condition: it conducts from its left side to its right side, through
// its right half (BoxRight), when it is closed.
enum class Cell { Empty, Contact, HLine, Box, BoxRight };

// A drawing: `columns` cells before the output column in each of `rows` rows; link[r][g] is a
// vertical link in gap g (left of cell column g, 1..columns) from row r down to row r + 1; an
// output stands in cell column `columns` of every row whose `output` is set.
struct Drawing {
    int columns = 1;
    int rows = 1;
    Cell cell[4][5] = {};
    bool link[3][6] = {};
    bool output[4] = {};

    int contactKId(int r, int c) const { return 100 + 10 * r + c; }
    int outputKId(int r) const { return 900 + r; }

    QString describe() const
    {
        QString s;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c <= columns; ++c) {
                if (c > 0 || true)
                    s += (r < rows - 1 && c >= 1 && link[r][c]) ? QLatin1Char('+') : QLatin1Char('|');
                if (c == columns)
                    s += output[r] ? QStringLiteral("( )") : QStringLiteral("   ");
                else
                    s += cell[r][c] == Cell::Contact || cell[r][c] == Cell::Box ? QStringLiteral("%1").arg(contactKId(r, c), 3)
                         : cell[r][c] == Cell::BoxRight ? QStringLiteral("===")
                         : cell[r][c] == Cell::HLine ? QStringLiteral("---")
                                                     : QStringLiteral("   ");
            }
            s += QLatin1Char('\n');
        }
        return s;
    }
};

// A drawing as describe() writes it: per row, for every gap a separator ("|", or "+" when a
// link goes down to the next row) and a cell of three characters (a contact's KId, "---" a
// horizontal link, blanks empty), then "( )" for an output. Contacts are renumbered by place.
Drawing drawingOf(const QStringList& lines)
{
    Drawing d;
    d.rows = int(lines.size());
    d.columns = int(lines[0].size()) / 4 - 1;
    for (int r = 0; r < d.rows; ++r) {
        const QString& l = lines[r];
        for (int c = 0; c <= d.columns; ++c) {
            if (c >= 1 && l.mid(4 * c, 1) == QLatin1String("+"))
                d.link[r][c] = true;
            const QString cell = l.mid(4 * c + 1, 3);
            if (c == d.columns)
                d.output[r] = cell == QLatin1String("( )");
            else
                d.cell[r][c] = cell == QLatin1String("---") ? Cell::HLine
                               : cell.trimmed().isEmpty()   ? Cell::Empty
                                                            : Cell::Contact;
        }
    }
    return d;
}

// Power flow over the drawing: the sides of the cells that power reaches, by fixpoint.
bool referencePower(const Drawing& d, int outputRow, const std::set<int>& closed)
{
    // powered[r][g]: the point in gap g of row r (gap 0 the rail).
    bool powered[4][6] = {};
    for (int r = 0; r < d.rows; ++r)
        powered[r][0] = true;
    for (bool changed = true; changed;) {
        changed = false;
        auto set = [&](int r, int g) {
            if (!powered[r][g]) {
                powered[r][g] = true;
                changed = true;
            }
        };
        for (int r = 0; r < d.rows; ++r)
            for (int c = 0; c < d.columns; ++c) {
                const Cell x = d.cell[r][c];
                const bool conducts = x == Cell::HLine || x == Cell::BoxRight
                                      || ((x == Cell::Contact || x == Cell::Box) && closed.count(d.contactKId(r, c)));
                if (conducts && powered[r][c])
                    set(r, c + 1);
            }
        for (int r = 0; r + 1 < d.rows; ++r)
            for (int g = 1; g <= d.columns; ++g)
                if (d.link[r][g]) {
                    if (powered[r][g])
                        set(r + 1, g);
                    if (powered[r + 1][g])
                        set(r, g);
                }
    }
    return powered[outputRow][d.columns];
}

// The expression texts as boolean functions: "_K_" placeholders, "&&", "||", parentheses.
// Placeholders of closed contacts, horizontal links, outputs and 99999 are true.
class ExpressionValue {
public:
    ExpressionValue(const QString& text, const std::set<int>& trueKIds) : t_(text), true_(trueKIds) {}

    // The value, or nullopt when the text is not an expression of that form.
    std::optional<bool> value()
    {
        i_ = 0;
        const std::optional<bool> v = orExpr();
        if (!v || i_ != t_.size())
            return std::nullopt;
        return v;
    }

private:
    std::optional<bool> orExpr()
    {
        std::optional<bool> v = andExpr();
        while (v && t_.mid(i_, 2) == QLatin1String("||")) {
            i_ += 2;
            const std::optional<bool> w = andExpr();
            if (!w)
                return std::nullopt;
            v = *v || *w;
        }
        return v;
    }
    std::optional<bool> andExpr()
    {
        std::optional<bool> v = primary();
        while (v && t_.mid(i_, 2) == QLatin1String("&&")) {
            i_ += 2;
            const std::optional<bool> w = primary();
            if (!w)
                return std::nullopt;
            v = *v && *w;
        }
        return v;
    }
    std::optional<bool> primary()
    {
        if (i_ < t_.size() && t_[i_] == QLatin1Char('(')) {
            ++i_;
            const std::optional<bool> v = orExpr();
            if (!v || i_ >= t_.size() || t_[i_] != QLatin1Char(')'))
                return std::nullopt;
            ++i_;
            return v;
        }
        if (i_ < t_.size() && t_[i_] == QLatin1Char('_')) {
            const qsizetype close = t_.indexOf(QLatin1Char('_'), i_ + 1);
            if (close < 0)
                return std::nullopt;
            bool ok = false;
            const int KId = t_.mid(i_ + 1, close - i_ - 1).toInt(&ok);
            i_ = close + 1;
            if (!ok)
                return std::nullopt;
            return KId == 99999 || true_.count(KId) > 0;
        }
        return std::nullopt;
    }

    QString t_;
    const std::set<int>& true_;
    qsizetype i_ = 0;
};

class PowerFlowTest : public DriverFixture {
protected:
    compiler::BuildErrorList errors;

    void draw(const Drawing& d)
    {
        dm->D1.exec(QStringLiteral("DELETE FROM KontakLayout"));
        db::Transaction t(dm->D1);
        int linkKId = 5000;
        for (int r = 0; r < d.rows; ++r) {
            for (int c = 0; c < d.columns; ++c)
                if (d.cell[r][c] == Cell::Contact || d.cell[r][c] == Cell::HLine)
                    put(d.contactKId(r, c), d.cell[r][c] == Cell::Contact ? NO : HLINE, c, r);
                else if (d.cell[r][c] == Cell::Box)
                    put(d.contactKId(r, c), RANGE, c, r);
            if (d.output[r])
                put(d.outputKId(r), OUT, d.columns, r);
        }
        for (int r = 0; r + 1 < d.rows; ++r)
            for (int g = 1; g <= d.columns; ++g)
                if (d.link[r][g])
                    link(linkKId++, g, r);
        t.commit();
    }

    // The drawing translated and compared with power flow; "" when they agree, else what
    // differs.
    QString check(const Drawing& d)
    {
        draw(d);
        errors.clear();
        QStringList texts;
        LadderExpressionBuilder b(dm->D1, compiler::loadExpressionCatalogue(dm->s1), &errors, &dm->language);
        b.KosulCompile = [&](const QString& e) { texts << e; };
        b.laddergridload(mainKey);
        b.laddernodegraph();
        b.ladderexprbuild();

        std::map<int, QString> byOutput;
        for (const QString& t : texts) {
            const qsizetype colon = t.lastIndexOf(QLatin1Char(':'));
            if (colon < 0)
                return QStringLiteral("no output in ") + t;
            byOutput[t.mid(colon + 1).toInt()] = t.left(colon);
        }
        std::set<int> refused;
        for (const compiler::Thata& e : errors.entries())
            refused.insert(e.KId);

        std::vector<int> contacts;
        std::set<int> always;
        for (int r = 0; r < d.rows; ++r) {
            for (int c = 0; c < d.columns; ++c) {
                if (d.cell[r][c] == Cell::Contact || d.cell[r][c] == Cell::Box)
                    contacts.push_back(d.contactKId(r, c));
                else if (d.cell[r][c] == Cell::HLine)
                    always.insert(d.contactKId(r, c));
            }
            always.insert(d.outputKId(r));
        }
        for (int r = 0; r < d.rows; ++r) {
            if (!d.output[r])
                continue;
            const int out = d.outputKId(r);
            const auto found = byOutput.find(out);
            bool everOn = false;
            for (quint32 bits = 0; bits < (1u << contacts.size()); ++bits) {
                std::set<int> closed = always;
                for (size_t i = 0; i < contacts.size(); ++i)
                    if (bits & (1u << i))
                        closed.insert(contacts[i]);
                const bool expected = referencePower(d, r, closed);
                everOn = everOn || expected;
                if (found == byOutput.end())
                    continue;
                const std::optional<bool> got = ExpressionValue(found->second, closed).value();
                if (!got)
                    return QStringLiteral("output %1: not an expression: %2").arg(out).arg(found->second);
                if (*got != expected) {
                    QString closedText;
                    for (int k : contacts)
                        if (closed.count(k))
                            closedText += QString::number(k) + QLatin1Char(' ');
                    return QStringLiteral("output %1: %2 gives %3 with closed {%4}, power flow %5")
                        .arg(out).arg(found->second).arg(*got).arg(closedText).arg(expected);
                }
            }
            if (found == byOutput.end()) {
                if (everOn)
                    return QStringLiteral("output %1 has no expression but power reaches it").arg(out);
                if (!refused.count(out))
                    return QStringLiteral("output %1 has no expression and no error").arg(out);
            }
        }
        return {};
    }
};

// Shapes that were translated into another circuit, kept as fixed cases.
TEST_F(PowerFlowTest, FixedShapes)
{
    struct Shape {
        const char* name;
        Drawing d;
    };
    std::vector<Shape> shapes;
    {
        // Contacts a, b in row 1, c under b in row 2, e, f in row 3; links join rows 1 and 2
        // left and right of b, rows 2 and 3 right of b: a&(b|c) | e&f.
        Drawing d;
        d.columns = 2;
        d.rows = 3;
        d.cell[0][0] = d.cell[0][1] = d.cell[1][1] = d.cell[2][0] = d.cell[2][1] = Cell::Contact;
        d.link[0][1] = d.link[0][2] = d.link[1][2] = true;
        d.output[0] = true;
        shapes.push_back({"branch_through_two_stacked_links", d});
    }
    {
        // The same with a horizontal link in front of c.
        Drawing d;
        d.columns = 2;
        d.rows = 3;
        d.cell[0][0] = d.cell[0][1] = d.cell[1][1] = d.cell[2][0] = d.cell[2][1] = Cell::Contact;
        d.cell[1][0] = Cell::HLine;
        d.link[0][2] = d.link[1][2] = true;
        d.output[0] = d.output[2] = true;
        shapes.push_back({"three_rows_joined_right", d});
    }
    {
        // A row that is not joined to the rail: the output is never on.
        Drawing d;
        d.columns = 3;
        d.rows = 1;
        d.cell[0][0] = d.cell[0][2] = Cell::Contact;
        d.output[0] = true;
        shapes.push_back({"empty_cell_breaks_the_row", d});
    }
    {
        // A branch that rises: the lower row feeds the output of the upper one.
        Drawing d;
        d.columns = 3;
        d.rows = 2;
        d.cell[0][2] = Cell::Contact;
        d.cell[1][0] = d.cell[1][1] = Cell::Contact;
        d.link[0][2] = true;
        d.output[0] = true;
        shapes.push_back({"rising_branch_into_a_broken_row", d});
    }
    // Found by the generated drawings below.
    const std::pair<const char*, QStringList> found[] = {
        {"sneak_through_three_gaps", {"|100|---+102+---|( )", "|   +---|112+113+( )", "|120|---|122+123|( )", "|130|131|132|133|   "}},
        {"broken_row_beside_a_branch", {"|100|---|   |103|( )", "|110|   |112|---|( )", "|---|---|122|123|( )"}},
        {"branch_from_the_last_row", {"|100|101+   +---|( )", "|110+111|112|113+( )", "|---+---+122|   +( )", "|130|---|---|133|( )"}},
        {"rows_joined_past_an_output", {"|---|101|102|103|---|( )", "|110|---|---+113+114|( )", "|---|---|   |123+---|( )", "|---|131|132|   |134|( )"}},
        {"empty_cell_before_the_last_contact", {"|100|101|102|103+104|( )", "|   |---+112+113|114|( )", "|---|---+---|   |124|( )", "|130|131|132|---|   |( )"}},
    };
    for (const auto& f : found)
        shapes.push_back({f.first, drawingOf(f.second)});
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        const QString fault = check(s.d);
        EXPECT_TRUE(fault.isEmpty()) << fault.toStdString() << "\n" << s.d.describe().toStdString();
    }
}

// Drawings by the hundred: contacts, two-cell boxes, horizontal links and empty cells on up
// to 5 columns by 4 rows, vertical links anywhere but inside a box, one output per row.
TEST_F(PowerFlowTest, GeneratedDrawingsMatchPowerFlow)
{
    QRandomGenerator random(20261226);
    int failures = 0;
    for (int n = 0; n < 600 && failures < 5; ++n) {
        Drawing d;
        d.columns = 1 + int(random.bounded(5));
        d.rows = 1 + int(random.bounded(4));
        int contacts = 0;
        for (int r = 0; r < d.rows; ++r) {
            for (int c = 0; c < d.columns; ++c) {
                const quint32 x = random.bounded(12);
                if (x >= 10 && c + 1 < d.columns && contacts < 12) {
                    d.cell[r][c] = Cell::Box;
                    d.cell[r][++c] = Cell::BoxRight;
                    ++contacts;
                    continue;
                }
                d.cell[r][c] = x < 6 && contacts < 12 ? Cell::Contact : x < 9 ? Cell::HLine : Cell::Empty;
                contacts += d.cell[r][c] == Cell::Contact;
            }
            d.output[r] = random.bounded(4) != 0;
        }
        // No link into the middle of a box.
        for (int r = 0; r + 1 < d.rows; ++r)
            for (int g = 1; g <= d.columns; ++g)
                d.link[r][g] = random.bounded(3) == 0 && (g == d.columns || (d.cell[r][g] != Cell::BoxRight
                                                                            && d.cell[r + 1][g] != Cell::BoxRight));
        const QString fault = check(d);
        if (!fault.isEmpty()) {
            ++failures;
            ADD_FAILURE() << "drawing " << n << ": " << fault.toStdString() << "\n" << d.describe().toStdString();
        }
    }
}

} // namespace

namespace {

// A mesh of contacts joined by links in every gap: the written circuit is power flow's, and it
// is translated in reasonable time.
TEST_F(PowerFlowTest, AMeshOfContactsIsTranslatedAsPowerFlow)
{
    constexpr int kColumns = 8, kRowsOfMesh = 20; // the whole width of a page
    db::Transaction t(dm->D1);
    int linkKId = 5000;
    for (int r = 0; r < kRowsOfMesh; ++r)
        for (int c = 0; c < kColumns; ++c)
            put(100 + 10 * r + c, NO, c, r);
    put(900, OUT, kColumns, 0);
    for (int r = 0; r + 1 < kRowsOfMesh; ++r)
        for (int g = 1; g <= kColumns; ++g)
            link(linkKId++, g, r);
    t.commit();
    QElapsedTimer clock;
    clock.start();
    LadderExpressionBuilder b(dm->D1, compiler::loadExpressionCatalogue(dm->s1), &errors, &dm->language);
    const QStringList texts = b.translate(mainKey);
    EXPECT_LT(clock.elapsed(), 5000);
    ASSERT_EQ(texts.size(), 1);
    // Each gap is one point: the output needs one closed contact in every column.
    const QString text = texts[0].left(texts[0].lastIndexOf(QLatin1Char(':')));
    std::set<int> closed{900};
    for (int c = 0; c < kColumns; ++c)
        closed.insert(100 + 10 * (c % kRowsOfMesh) + c);
    EXPECT_EQ(ExpressionValue(text, closed).value(), std::optional<bool>(true));
    closed.erase(100 + 10 * (3 % kRowsOfMesh) + 3);
    EXPECT_EQ(ExpressionValue(text, closed).value(), std::optional<bool>(false));
}

} // namespace

namespace {

// The drawing of a&(b|c) | e&f, built for the simulator: the output follows power flow for
// every combination of the five inputs.
TEST_F(PowerFlowTest, TheSimulatorRunsTheCircuitAsDrawn)
{
    if (!haveGcc())
        GTEST_SKIP() << "no host compiler";
    element(NO, 0, 0, {ip("1")});   // a
    element(NO, 1, 0, {ip("2")});   // b
    element(NO, 1, 1, {ip("3")});   // c
    element(NO, 0, 2, {ip("4")});   // e
    element(NO, 1, 2, {ip("5")});   // f
    link(5000, 1, 0);
    link(5001, 2, 0);
    link(5002, 2, 1);
    element(OUT, 2, 0, {qp("1")});
    if (HasFatalFailure())
        return;
    const compiler::BuildOutcome r = build(1, 0);
    ASSERT_EQ(r.result, 1) << describe(r).toStdString();
    RunningSimulator sim(simFile("demo"));
    ASSERT_TRUE(sim.started());
    for (int bits = 0; bits < 32; ++bits) {
        const bool a = bits & 1, b = bits & 2, c = bits & 4, e = bits & 8, f = bits & 16;
        for (int i = 0; i < 5; ++i)
            sim.byte(RunningSimulator::kIP + 1 + i) = (bits >> i) & 1;
        const unsigned char expected = ((a && (b || c)) || (e && f)) ? 1 : 0;
        EXPECT_TRUE(waitFor([&] { return sim.byte(RunningSimulator::kQP + 1) == expected; }, 1000)) << bits;
        QThread::msleep(5);
        EXPECT_EQ(sim.byte(RunningSimulator::kQP + 1), expected) << bits;
    }
}

} // namespace
