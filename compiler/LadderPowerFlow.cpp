// The power flow of a loaded ladder page, and the check of the folded texts against it.
//
// The points of one gap that vertical links join are one point (links are wires). Power
// crosses a cell from the point on its left to the point on its right, so each point's power
// is an OR, over the cells that end in it, of the power of the cell's left point AND the cell.
// Going from gap to gap only rightwards, this ends at the rail and is exact.
//
// The folded text of an output is kept when it is the same function of the cells: both are
// ORs of ANDs of cells, so they are equal exactly when every way power can take (a path from
// the rail) makes the folded text true, and every AND-term of the folded text lets power
// through. When there are too many of either to check, the power flow text is written.

#include "compiler/LadderExpression.h"

#include <QSet>

#include <set>

namespace compiler {

namespace {

constexpr int kCheckLimit = 256;        // paths and terms checked before the power flow text is taken
constexpr int kLongestText = 200000;    // characters of one output's condition

// The folded texts as trees: placeholders "_K_", "&&", "||" and parentheses.
struct Term {
    enum Kind { Var, And, Or } kind = Var;
    int KId = 0;
    std::vector<int> parts;
};

class TermParser {
public:
    explicit TermParser(QString text) : t_(std::move(text)) {}

    // The root, or -1 when the text is not of that form.
    int parse()
    {
        const int root = orTerm();
        return root >= 0 && i_ == t_.size() ? root : -1;
    }
    const std::vector<Term>& terms() const { return terms_; }

private:
    int orTerm() { return chain(Term::Or, QStringLiteral("||"), [this] { return andTerm(); }); }
    int andTerm() { return chain(Term::And, QStringLiteral("&&"), [this] { return primary(); }); }
    template <typename Next>
    int chain(Term::Kind kind, const QString& op, Next next)
    {
        int first = next();
        if (first < 0 || t_.mid(i_, 2) != op)
            return first;
        Term t;
        t.kind = kind;
        t.parts.push_back(first);
        while (t_.mid(i_, 2) == op) {
            i_ += 2;
            const int n = next();
            if (n < 0)
                return -1;
            t.parts.push_back(n);
        }
        terms_.push_back(std::move(t));
        return int(terms_.size()) - 1;
    }
    int primary()
    {
        if (i_ < t_.size() && t_[i_] == QLatin1Char('(')) {
            ++i_;
            const int n = orTerm();
            if (n < 0 || i_ >= t_.size() || t_[i_] != QLatin1Char(')'))
                return -1;
            ++i_;
            return n;
        }
        if (i_ < t_.size() && t_[i_] == QLatin1Char('_')) {
            const qsizetype close = t_.indexOf(QLatin1Char('_'), i_ + 1);
            if (close < 0)
                return -1;
            bool ok = false;
            Term t;
            t.KId = t_.mid(i_ + 1, close - i_ - 1).toInt(&ok, 10);
            if (!ok)
                return -1;
            i_ = close + 1;
            terms_.push_back(t);
            return int(terms_.size()) - 1;
        }
        return -1;
    }

    QString t_;
    qsizetype i_ = 0;
    std::vector<Term> terms_;
};

bool evaluate(const std::vector<Term>& terms, int n, const std::set<int>& on)
{
    const Term& t = terms[size_t(n)];
    switch (t.kind) {
    case Term::Var:
        return t.KId == LadderExpressionBuilder::kPassThrough || on.count(t.KId) > 0;
    case Term::And:
        for (int p : t.parts)
            if (!evaluate(terms, p, on))
                return false;
        return true;
    case Term::Or:
        for (int p : t.parts)
            if (evaluate(terms, p, on))
                return true;
        return false;
    }
    return false;
}

using Sets = std::vector<std::set<int>>;

// The AND-terms of a tree, false when there are more than the limit.
bool expand(const std::vector<Term>& terms, int n, Sets& out)
{
    const Term& t = terms[size_t(n)];
    out.clear();
    if (t.kind == Term::Var) {
        out.push_back(t.KId == LadderExpressionBuilder::kPassThrough ? std::set<int>{} : std::set<int>{t.KId});
        return true;
    }
    if (t.kind == Term::Or) {
        for (int p : t.parts) {
            Sets part;
            if (!expand(terms, p, part))
                return false;
            out.insert(out.end(), part.begin(), part.end());
            if (int(out.size()) > kCheckLimit)
                return false;
        }
        return true;
    }
    out.push_back({});
    for (int p : t.parts) {
        Sets part;
        if (!expand(terms, p, part))
            return false;
        Sets product;
        for (const auto& a : out)
            for (const auto& b : part) {
                std::set<int> s = a;
                s.insert(b.begin(), b.end());
                product.push_back(std::move(s));
                if (int(product.size()) > kCheckLimit)
                    return false;
            }
        out = std::move(product);
    }
    return true;
}

QString andText(const QString& a, const QString& b) { return QLatin1Char('(') + a + QStringLiteral(")&&(") + b + QLatin1Char(')'); }

} // namespace

bool LadderExpressionBuilder::loadedLink(int gap, int row) const
{
    if (gap <= 0 || gap >= kGridColumns || row < 0 || row + 1 >= rowsInUse_)
        return false;
    return loadedLinks_[size_t(cellIndex(gap, row))] != 0;
}

int LadderExpressionBuilder::pointTop(int gap, int row) const
{
    while (row > 0 && loadedLink(gap, row - 1))
        --row;
    return row;
}

int LadderExpressionBuilder::pointBottom(int gap, int row) const
{
    while (loadedLink(gap, row))
        ++row;
    return row;
}

LadderExpressionBuilder::Flow LadderExpressionBuilder::flowInto(int gap, int row)
{
    if (gap == 0)
        return {Flow::True, {}};
    const int top = pointTop(gap, row);
    const qint64 key = qint64(gap) * (kRows + 1) + top;
    const auto known = flow_.constFind(key);
    if (known != flow_.constEnd())
        return *known;

    // The cells of grid column `gap` end in this point; group them by their left point.
    struct Feed {
        Flow power;
        QStringList cells;
        bool conducts = false; // a cell that always conducts (the right half of a box)
    };
    QList<int> order;
    QHash<int, Feed> feeds;
    const int bottom = pointBottom(gap, top);
    for (int r = top; r <= bottom; ++r) {
        const Cell& x = cells_[size_t(cellIndex(gap, r))];
        if (x.key == -1)
            continue;
        const int from = gap - 1 == 0 ? 0 : pointTop(gap - 1, r);
        auto f = feeds.find(from);
        if (f == feeds.end()) {
            const Flow power = flowInto(gap - 1, r);
            if (power.kind == Flow::False)
                continue;
            order << from;
            f = feeds.insert(from, Feed{power, {}, false});
        }
        if (x.loaded.isEmpty())
            f->conducts = true;
        else if (!f->cells.contains(x.loaded))
            f->cells << x.loaded;
    }

    Flow out;
    QStringList alternatives;
    for (int from : order) {
        const Feed& f = feeds[from];
        Flow cell;
        if (f.conducts)
            cell = {Flow::True, {}};
        else
            cell = {Flow::Text, f.cells.size() == 1 ? f.cells[0] : QLatin1Char('(') + f.cells.join(QStringLiteral(")||(")) + QLatin1Char(')')};
        Flow both;
        if (f.power.kind == Flow::True)
            both = cell;
        else if (cell.kind == Flow::True)
            both = f.power;
        else
            both = {Flow::Text, andText(f.power.text, cell.text)};
        if (both.kind == Flow::True) {
            out = {Flow::True, {}};
            break;
        }
        alternatives << both.text;
    }
    if (out.kind != Flow::True && !alternatives.isEmpty())
        out = {Flow::Text, alternatives.size() == 1 ? alternatives[0]
                                                    : QLatin1Char('(') + alternatives.join(QStringLiteral(")||(")) + QLatin1Char(')')};
    // A text beyond any sensible size stands for "too large" (checked by the caller).
    if (out.kind == Flow::Text && out.text.size() > kLongestText)
        out.text = out.text.left(kLongestText + 1);
    flow_.insert(key, out);
    return out;
}

std::optional<QString> LadderExpressionBuilder::powerFlowExpression(int k, int c, const QString& reduced)
{
    const int outputKId = cells_[size_t(cellIndex(c, k))].key;
    const Flow flow = flowInto(c - 1, k);
    if (flow.kind == Flow::False)
        return QStringLiteral("()");
    if (flow.kind == Flow::Text && flow.text.size() > kLongestText) {
        record(outputKId, 3145);
        return std::nullopt;
    }
    const QString own = QLatin1Char(':') + QString::number(outputKId);
    const QString exact = QLatin1Char('(') + (flow.kind == Flow::True ? QStringLiteral("_99999_") : flow.text)
                          + QLatin1Char(')') + own;

    // The folded text, when it is the same circuit.
    const qsizetype colon = reduced.lastIndexOf(QLatin1Char(':'));
    if (colon < 0 || reduced.mid(colon) != own)
        return exact;
    TermParser parser(reduced.left(colon));
    const int root = parser.parse();
    if (root < 0)
        return exact;
    const std::vector<Term>& terms = parser.terms();

    // Every path from the rail makes the folded text true. A path is followed backwards
    // from the output, cell by cell.
    int paths = 0;
    bool covered = true;
    std::set<int> on;
    std::function<void(int, int)> walk = [&](int gap, int row) {
        if (!covered || paths > kCheckLimit)
            return;
        if (gap == 0) {
            ++paths;
            if (!evaluate(terms, root, on))
                covered = false;
            return;
        }
        const int top = pointTop(gap, row);
        const int bottom = pointBottom(gap, top);
        for (int r = top; r <= bottom && covered && paths <= kCheckLimit; ++r) {
            const Cell& x = cells_[size_t(cellIndex(gap, r))];
            if (x.key == -1 || flowInto(gap - 1, r).kind == Flow::False)
                continue;
            const bool added = x.key != kPassThrough && on.insert(x.key).second;
            walk(gap - 1, r);
            if (added)
                on.erase(x.key);
        }
    };
    walk(c - 1, k);
    if (!covered || paths > kCheckLimit)
        return exact;

    // Every AND-term of the folded text lets power through.
    Sets products;
    if (!expand(terms, root, products))
        return exact;
    for (const std::set<int>& product : products) {
        QHash<qint64, bool> reached;
        std::function<bool(int, int)> reaches = [&](int gap, int row) -> bool {
            if (gap == 0)
                return true;
            const int top = pointTop(gap, row);
            const qint64 key = qint64(gap) * (kRows + 1) + top;
            const auto known = reached.constFind(key);
            if (known != reached.constEnd())
                return *known;
            reached.insert(key, false);
            bool yes = false;
            const int bottom = pointBottom(gap, top);
            for (int r = top; r <= bottom && !yes; ++r) {
                const Cell& x = cells_[size_t(cellIndex(gap, r))];
                if (x.key == -1 || (x.key != kPassThrough && !product.count(x.key)))
                    continue;
                yes = reaches(gap - 1, r);
            }
            reached.insert(key, yes);
            return yes;
        };
        if (!reaches(c - 1, k))
            return exact;
    }
    return reduced;
}

} // namespace compiler
