/*
 * Rewrites the section of a generated program between two marker lines so that neighbouring
 * if/else statements with equal conditions become one. Coptimize walks the section by index:
 * headAt spots a possible statement, statementAt parses it whole and records the names its bodies
 * use, and the result either joins the open group or closes it. emitGroup then writes the group
 * merged or statement by statement. Condition lines pass through ayikla while they are parsed, so
 * the comparison between statements sees the cleaned text.
 */
#include "compiler/ConditionOptimizer.h"

#include "compiler/BuildErrors.h"

#include <QRegularExpression>
#include <QSet>

#include <array>
#include <optional>
#include <vector>

namespace compiler {

namespace {

// Both limits bound the table in ParantezTemizle. Depth counts from 1, so levels 1 to 19 have a
// record; a pair nested deeper, or lying after the twentieth top-level pair, has none and stays in
// the line.
constexpr int kGroups = 20;
constexpr int kLevels = 20;

bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

struct PairRecord {
    int open = -1;
    int close = -1;
    bool opened = false;
    bool content = false;
};

// One rung statement found in the text.
struct Statement {
    int begin = 0;          // the " " line
    int end = 0;            // the "};" line
    QString condition;      // the cleaned condition line
    QStringList thenLines;
    QStringList elseLines;
    bool mergeable = false; // may join a group
    QSet<QString> names;    // names in the body lines
};

bool indented(const QString& line)
{
    return line.isEmpty() || line.at(0) == QLatin1Char(' ') || line.at(0) == QLatin1Char('\t');
}

QSet<QString> namesIn(const QString& text)
{
    static const QRegularExpression name(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    QSet<QString> out;
    for (auto it = name.globalMatch(text); it.hasNext();)
        out.insert(it.next().captured(0));
    return out;
}

bool declares(const QString& trimmed)
{
    static const QRegularExpression declaration(
        QStringLiteral("^(int|char|unsigned|signed|short|long|float|double|static|const|volatile|struct|union|enum|"
                       "void|register|typedef|auto|bool|_Bool|jmp_buf|[A-Za-z_][A-Za-z0-9_]*_t)\\b"));
    return declaration.match(trimmed).hasMatch();
}

// Checks the body lines: no declaration at the body's top level, and whether they jump or
// run a subprogram (the older family's goto into its section, the newer family's call), which
// may change any operand a condition reads.
void examineBody(const QStringList& body, bool& declaresAtTop, bool& jumps)
{
    // The jump test sees every line at any depth, while the declaration test applies only at depth
    // 0: a declaration inside a nested block has its own scope and cannot clash after a merge.
    static const QRegularExpression jump(QStringLiteral("\\b(goto|setjmp|longjmp)\\b|\\bFBNUM\\d+\\s*\\("));
    int depth = 0;
    for (const QString& line : body) {
        const QString t = line.trimmed();
        if (depth == 0 && declares(t))
            declaresAtTop = true;
        if (jump.match(line).hasMatch())
            jumps = true;
        depth += int(line.count(QLatin1Char('{'))) - int(line.count(QLatin1Char('}')));
        if (depth < 0)
            depth = 0;
    }
}

// A statement head: " ", "if ...", "{".
bool headAt(const QStringList& text, int i, int end)
{
    return i + 2 < end && text[i] == QStringLiteral(" ") && text[i + 1].startsWith(QStringLiteral("if "))
           && text[i + 2] == QStringLiteral("{");
}

// The whole statement at a head, when it has the generator's shape.
std::optional<Statement> statementAt(const QStringList& text, int i, int end)
{
    Statement s;
    s.begin = i;
    s.condition = ayikla(text[i + 1]);
    int j = i + 3;
    while (j < end && text[j] != QStringLiteral("}")) {
        // The section's own braces stand at column 0 and body lines do not, so an unindented line
        // here means that the text is not a plain statement and must not be regrouped.
        if (!indented(text[j]))
            return std::nullopt;
        s.thenLines << text[j++];
    }
    if (j + 2 >= end || text[j + 1] != QStringLiteral("else") || text[j + 2] != QStringLiteral("{"))
        return std::nullopt;
    j += 3;
    while (j < end && text[j] != QStringLiteral("};")) {
        if (!indented(text[j]))
            return std::nullopt;
        s.elseLines << text[j++];
    }
    if (j >= end)
        return std::nullopt;
    s.end = j;
    bool declaresAtTop = false;
    bool jumps = false;
    examineBody(s.thenLines, declaresAtTop, jumps);
    examineBody(s.elseLines, declaresAtTop, jumps);
    // A statement that runs a subprogram is never merged, before or after another one.
    s.mergeable = !declaresAtTop && !jumps && !(s.thenLines.size() > 0 && s.thenLines.first() == kCMacroOpen);
    for (const QString& l : s.thenLines)
        s.names.unite(namesIn(l));
    for (const QString& l : s.elseLines)
        s.names.unite(namesIn(l));
    return s;
}

void emitGroup(QStringList& out, const std::vector<Statement>& group, const QStringList& text, bool merge)
{
    // Unmerged statements are copied line by line from the source text; only the second line, the
    // condition, is replaced by its cleaned form.
    if (!merge) {
        for (const Statement& s : group) {
            for (int i = s.begin; i <= s.end; ++i)
                out << (i == s.begin + 1 ? s.condition : text[i]);
        }
        return;
    }
    out << text[group.front().begin] << group.front().condition << QStringLiteral("{");
    for (const Statement& s : group)
        out << s.thenLines;
    out << QStringLiteral("}") << QStringLiteral("else") << QStringLiteral("{");
    for (const Statement& s : group)
        out << s.elseLines;
    out << QStringLiteral("}");
    // The merged statement closes with "}" instead of "};". When the following line is not the
    // blank line that opens another statement, one is added as a separator.
    const int next = group.back().end + 1;
    if (next < text.size() && text[next] != QStringLiteral(" "))
        out << QStringLiteral(" ");
}

} // namespace

QString ParantezTemizle(const QString& line)
{
    std::array<std::array<PairRecord, kLevels>, kGroups> records{};
    int depth = 0;
    int group = 0;
    auto at = [&](int g, int d) -> PairRecord* {
        if (g < 0 || g >= kGroups || d < 0 || d >= kLevels)
            return nullptr;
        return &records[size_t(g)][size_t(d)];
    };
    for (int i = 0; i < line.size(); ++i) {
        const QChar ch = line.at(i);
        if (ch == QLatin1Char('(')) {
            ++depth;
            if (PairRecord* r = at(group, depth)) {
                r->open = i;
                r->opened = true;
                // A call's argument list is never empty parentheses to remove.
                if (i > 0 && (isNameChar(line.at(i - 1)) || line.at(i - 1) == QLatin1Char(']')))
                    r->content = true;
            }
        } else if (ch == QLatin1Char(')')) {
            if (PairRecord* r = at(group, depth))
                r->close = i;
            --depth;
            // Closing a top-level pair moves on to the next group, so that pairs of a later
            // top-level expression get fresh records instead of overwriting these.
            if (depth == 0)
                ++group;
            if (depth < 0)
                depth = 0;
        } else if (ch != QLatin1Char(' ')) {
            if (PairRecord* r = at(group, depth))
                r->content = true;
        }
    }
    QString out = line;
    for (auto& g : records) {
        for (const PairRecord& r : g) {
            // In "((x))" the x counts as content of the inner pair only, so positions 0 and 4 are
            // blanked and " (x) " remains. Writing blanks instead of removing characters keeps the
            // other recorded positions valid.
            if (r.opened && !r.content && r.close > r.open) {
                out[r.open] = QLatin1Char(' ');
                out[r.close] = QLatin1Char(' ');
            }
        }
    }
    return out;
}

QString ayikla(const QString& line)
{
    static const QString term = QStringLiteral("&&( 1 )");
    QString out = line;
    // The search restarts from the beginning after each removal, because closing the gap can form
    // a new occurrence. Each pass shortens the line, so the loop ends.
    for (qsizetype p = out.indexOf(term); p >= 0; p = out.indexOf(term))
        out.remove(p, term.size());
    return ParantezTemizle(out);
}

QStringList Coptimize(const QStringList& program)
{
    const int start = int(program.indexOf(kOptimizeStart));
    if (start < 0)
        return program;
    // Without the closing marker the section runs to the end of the text.
    int end = int(program.indexOf(kConstantSection, start + 1));
    if (end < 0)
        end = int(program.size());

    QStringList out;
    out.reserve(program.size());
    for (int i = 0; i <= start; ++i)
        out << program[i];

    std::vector<Statement> group;
    auto closeGroup = [&] {
        if (group.empty())
            return;
        // A group that reaches the last line of the text is left as it is.
        const bool merge = group.size() > 1 && group.back().end + 1 < program.size();
        emitGroup(out, group, program, merge);
        group.clear();
    };

    int i = start + 1;
    while (i < end) {
        if (!headAt(program, i, end)) {
            closeGroup();
            out << program[i++];
            continue;
        }
        std::optional<Statement> s = statementAt(program, i, end);
        if (!s) {
            // Not the generator's shape: only its condition line is cleaned.
            closeGroup();
            out << program[i] << ayikla(program[i + 1]);
            i += 2;
            continue;
        }
        // Only directly adjacent statements can join: a single line between them breaks the group,
        // since its effect would otherwise move relative to the bodies.
        bool joins = !group.empty() && s->mergeable && group.back().end + 1 == s->begin
                     && CompareBosluksuz(s->condition, group.front().condition);
        if (joins) {
            // The test is by whole name, not by index: an earlier body with "MB[5]=1;" blocks a
            // merge under "if (MB[3])", because both contain MB. Dropping the first two characters
            // keeps "if" out of the operands.
            const QSet<QString> operands = namesIn(group.front().condition.mid(2));
            for (const Statement& earlier : group) {
                if (earlier.names.intersects(operands)) {
                    joins = false;
                    break;
                }
            }
        }
        if (!joins)
            closeGroup();
        i = s->end + 1;
        // A mergeable statement waits in the group in case the next one matches. Any other is
        // written at once, and the group before it has already been closed, so the order of the
        // text is kept.
        if (s->mergeable || !group.empty())
            group.push_back(std::move(*s));
        else
            emitGroup(out, {std::move(*s)}, program, false);
    }
    closeGroup();
    for (int j = end; j < program.size(); ++j)
        out << program[j];
    return out;
}

} // namespace compiler
