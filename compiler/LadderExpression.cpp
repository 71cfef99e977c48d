/*
 * Translates a ladder page into one condition text per output, in which the elements stand as
 * _KId_ placeholders. The page is loaded into a grid of cells and vertical links, turned into a
 * graph of nodes between the cells, and each output is then worked on alone: walk the paths back
 * to the rail, mark the cells they cross, prune links that lead nowhere, and fold parallel and
 * series parts together. That work changes texts, marks and links in place, so changes go through
 * touch and clearLink, which note what ladderworkreset must restore before the next output.
 * Loading, graph and translation have to run in that order.
 */
#include "compiler/LadderExpression.h"

#include "ladder/LadderGrid.h"

#include <algorithm>

namespace compiler {

// Maps an element type to its size class and output type. A null KBoy becomes -1, which
// laddergridload skips silently, and a null OutTip becomes 0, which is no output. Types the query
// leaves out are reported as unknown when a page uses them.
QHash<int, ExpressionInstruction> loadExpressionCatalogue(db::Database& catalogue)
{
    QHash<int, ExpressionInstruction> out;
    db::Query q(catalogue, QStringLiteral("select kid, KBoy, OutTip from kntks where KSection<>999"));
    q.open();
    for (const db::Row& r : q.rows()) {
        ExpressionInstruction i;
        i.KBoy = r.isNull(QStringLiteral("KBoy")) ? -1 : r.asInteger(QStringLiteral("KBoy"));
        i.OutTip = r.isNull(QStringLiteral("OutTip")) ? 0 : r.asInteger(QStringLiteral("OutTip"));
        out.insert(r.asInteger(QStringLiteral("kid")), i);
    }
    return out;
}

// If several keys share the layer index, the lowest wins; -1 means there is no such layer.
int keyOfLayer(db::Database& project, int layerIndex)
{
    db::Query q(project, QStringLiteral("select KeyID from Layerlist where Layerindex=? order by KeyID"));
    q.open({layerIndex});
    return q.eof() ? -1 : q.row().asInteger(QStringLiteral("KeyID"));
}

// The arrays have one row more than the grid, so that looking at the row below the last one stays
// inside them. They are not resized later, which keeps references to cells valid while others are
// touched.
LadderExpressionBuilder::LadderExpressionBuilder(db::Database layout, QHash<int, ExpressionInstruction> catalogue,
                                                 BuildErrorList* errors, const core::Language* language)
    : layout_(std::move(layout)), catalogue_(std::move(catalogue)), errors_(errors), language_(language),
      cells_(size_t(kGridColumns) * (kRows + 1)), loadedLinks_(size_t(kGridColumns) * (kRows + 1), 0),
      links_(size_t(kGridColumns) * (kRows + 1), 0)
{
}

// Gives null outside the grid but accepts the spare row kRows. touch dereferences the result
// unchecked, so its callers must stay in range.
LadderExpressionBuilder::Cell* LadderExpressionBuilder::cell(int column, int row)
{
    if (column < 0 || column >= kGridColumns || row < 0 || row > kRows)
        return nullptr;
    return &cells_[size_t(cellIndex(column, row))];
}

bool LadderExpressionBuilder::occupied(int column, int row) const
{
    if (column < 0 || column >= kGridColumns || !inRows(row))
        return false;
    return cells_[size_t(cellIndex(column, row))].key != -1;
}

bool LadderExpressionBuilder::markedK(int column, int row) const
{
    if (column < 0 || column >= kGridColumns || !inRows(row))
        return false;
    return cells_[size_t(cellIndex(column, row))].mark == kMarkK;
}

// Tells whether row and row + 1 are joined at this gap. Gap g lies between columns g and g + 1.
// Gap 0 is joined in every grid row, so a branch that starts in column 1 needs no drawn link on
// its left.
bool LadderExpressionBuilder::link(int gap, int row) const
{
    if (row < 0 || row >= kRows || gap < 0 || gap >= kGridColumns)
        return false;
    if (gap == 0)
        return true; // the rail
    if (row >= rowsInUse_)
        return false;
    return links_[size_t(cellIndex(gap, row))] != 0;
}

// Gap 0 is refused, as the rail cannot be cut. Only a link that was set is noted for restoring.
void LadderExpressionBuilder::clearLink(int gap, int row)
{
    if (gap <= 0 || gap >= kGridColumns || !inRows(row))
        return;
    unsigned char& l = links_[size_t(cellIndex(gap, row))];
    if (l) {
        l = 0;
        dirtyLinks_.push_back(cellIndex(gap, row));
    }
}

// Every change of a cell's text or mark must go through here; a cell missing from dirtyCells_
// would carry its changed text into the next output's expression.
LadderExpressionBuilder::Cell& LadderExpressionBuilder::touch(int column, int row)
{
    Cell& c = *cell(column, row);
    if (!c.dirty) {
        c.dirty = true;
        dirtyCells_.push_back(cellIndex(column, row));
    }
    return c;
}

void LadderExpressionBuilder::setMark(int column, int row, int mark)
{
    touch(column, row).mark = mark;
}

// Joins two neighbouring cells in series and empties the second: "_5_" and "_7_" become
// "(_5_)&&(_7_)". The two must be different cells, or the text would be lost.
void LadderExpressionBuilder::fold(Cell& into, Cell& from)
{
    if (from.work.isEmpty())
        return;
    // A pass-through start (the right half of a two-cell element) is true: the run is
    // the other part alone, never "()&&(...)".
    if (into.work.isEmpty())
        into.work = from.work;
    else
        into.work = QLatin1Char('(') + into.work + QStringLiteral(")&&(") + from.work + QLatin1Char(')');
    from.work.clear();
}

// Does nothing without an error list; without a language the entry is kept with an empty text.
void LadderExpressionBuilder::record(int KId, int textId)
{
    if (errors_)
        errors_->add(2, KId, language_ ? language_->caption(core::TextId{textId}) : QString());
}

// Only the rows used by the previous page are emptied, so rowsInUse_ must keep its old value until
// that loop is done.
void LadderExpressionBuilder::laddergridload(int keyId)
{
    // Empty what the previous page left.
    for (int r = 0; r < rowsInUse_ && r <= kRows; ++r) {
        for (int c = 0; c < kGridColumns; ++c) {
            Cell& x = cells_[size_t(cellIndex(c, r))];
            x = Cell();
            loadedLinks_[size_t(cellIndex(c, r))] = 0;
            links_[size_t(cellIndex(c, r))] = 0;
        }
    }
    dirtyCells_.clear();
    dirtyLinks_.clear();
    flow_.clear();
    rowsInUse_ = 0;

    // Read in row order, so when two elements land on the same cell, the later one replaces the
    // earlier.
    db::Query q(layout_, QStringLiteral("select KId, KTipID, Kx, Ky from KontakLayout "
                                        "where KPageNo=? and Kx>0 and Kx<700 order by rowid"));
    q.open({keyId});
    int lastRow = -1;
    for (const db::Row& r : q.rows()) {
        const int KId = r.asInteger(QStringLiteral("KId"));
        const int Ky = r.asInteger(QStringLiteral("Ky"));
        const auto found = catalogue_.constFind(r.asInteger(QStringLiteral("KTipID")));
        if (found == catalogue_.constEnd()) {
            record(KId, 3102);
            continue;
        }
        if (Ky < 0)
            continue;
        const ExpressionInstruction& ins = *found;
        ladder::SnapKind kind;
        switch (ins.KBoy) {
        case 0: kind = ladder::SnapKind::TwoCell; break;
        case 1: kind = ladder::SnapKind::OneCell; break;
        case 2: kind = ladder::SnapKind::Link; break;
        default: continue;
        }
        const QPoint p = ladder::Talg(QPoint(r.asInteger(QStringLiteral("Kx")), Ky), kind);
        const int column = p.x() / ladder::CellPitch;
        const int row = p.y() / ladder::RowPitch;
        // An element goes one column to the right of its position and a two-cell one takes the
        // next column as well, hence column + 2. Links and one-cell elements have to meet the same
        // limit.
        if (row < 0 || row >= kRows || column < 0 || column + 2 >= kGridColumns) {
            record(KId, 3103);
            continue;
        }
        // Links count as well. If the lowest thing on the page is in row 3, five rows (0..4) are
        // in use; an empty page leaves -1 and one row.
        lastRow = std::max(lastRow, row);
        if (ins.KBoy == 2) {
            loadedLinks_[size_t(cellIndex(column, row))] = 1;
            links_[size_t(cellIndex(column, row))] = 1;
            continue;
        }
        // Shifting by one column puts the element between gap column and gap column + 1, while a
        // link keeps its column as the gap number. Both loaded and work are set, since loaded is
        // what ladderworkreset copies back.
        Cell& c = cells_[size_t(cellIndex(column + 1, row))];
        c.loaded = c.work = QLatin1Char('_') + QString::number(KId) + QLatin1Char('_');
        c.key = KId;
        c.outTip = ins.OutTip;
        if (ins.KBoy == 0) {
            Cell& right = cells_[size_t(cellIndex(column + 2, row))];
            right.loaded.clear();
            right.work.clear();
            right.key = kPassThrough;
            right.outTip = kPassThrough;
        }
    }
    // One row below the last element, so that a link of the last row has somewhere to go.
    rowsInUse_ = std::min(lastRow + 2, int(kRows));
}

// Node 10*row + gap is the point right of the cell in that column, so 23 is row 2, gap 3. Its four
// entries are the neighbours left, up, right and down; -1 is none and -2 the rail. The numbering
// fits the size of nodes_ only with ten gaps to a row. It is built before any link is pruned and
// serves all outputs of the page.
void LadderExpressionBuilder::laddernodegraph()
{
    nodes_.assign(size_t(rowsInUse_) * kGaps * 4, -1);
    for (int k = 0; k < rowsInUse_; ++k) {
        for (int g = 0; g < kGaps; ++g) {
            const int n = 10 * k + g;
            int* l = &nodes_[size_t(n) * 4];
            if (g == 0) {
                if (occupied(1, k))
                    l[0] = -2;
            } else if (occupied(g, k)) {
                l[0] = n - 1;
            }
            if (occupied(g + 1, k))
                l[2] = n + 1;
            if (k > 0 && g > 0 && link(g, k - 1))
                l[1] = n - 10;
            // The last grid row has no row below it.
            if (g > 0 && k + 1 < rowsInUse_ && link(g, k))
                l[3] = n + 10;
        }
    }
}

// Restores only what the last output changed, from the copies made at loading, instead of going
// through the whole grid.
void LadderExpressionBuilder::ladderworkreset()
{
    for (int i : dirtyCells_) {
        Cell& c = cells_[size_t(i)];
        c.work = c.loaded;
        c.mark = 0;
        c.dirty = false;
    }
    dirtyCells_.clear();
    for (int i : dirtyLinks_)
        links_[size_t(i)] = loadedLinks_[size_t(i)];
    dirtyLinks_.clear();
}

// Extends path p from node; soFar is the path up to and including node. The first way out
// continues p itself, and each further one starts a new path from a copy of soFar. Ways to the
// right are not followed, and the node just left is excluded, so a path only goes left or straight
// on up or down and cannot circle. Paths are addressed by index because paths_ may move in memory
// during the recursion.
void LadderExpressionBuilder::ladderpathwalk(int p, int node, int from, const std::vector<int>& soFar)
{
    // A mesh has more paths than anyone could fold; power flow writes its circuit instead.
    if (walkCapped_ || paths_.size() > size_t(kPathLimit)) {
        walkCapped_ = true;
        return;
    }
    const int* l = &nodes_[size_t(node) * 4];
    bool taken = false;
    const int L = l[0];
    if (L >= 0 && L != from) {
        paths_[size_t(p)].push_back(L);
        const std::vector<int> now = paths_[size_t(p)];
        ladderpathwalk(p, L, node, now);
        taken = true;
    } else if (L == -2) {
        paths_[size_t(p)].push_back(-2);
        return;
    }
    for (int dir : {1, 3}) {
        const int V = l[dir];
        if (V >= 0 && V != from) {
            if (taken) {
                std::vector<int> branch = soFar;
                branch.push_back(V);
                paths_.push_back(branch);
                const int index = int(paths_.size()) - 1;
                ladderpathwalk(index, V, node, branch);
            } else {
                paths_[size_t(p)].push_back(V);
                const std::vector<int> now = paths_[size_t(p)];
                ladderpathwalk(p, V, node, now);
            }
            taken = true;
        } else if (V == -2) {
            paths_[size_t(p)].push_back(-2);
            return;
        }
    }
}

namespace {

// The n-th node number of a path (n from 1); -100 when there is none.
int pathfield(const std::vector<int>& path, size_t n) { return n >= 1 && n <= path.size() ? path[n - 1] : -100; }

} // namespace

// Only paths that start at the output and end at the rail count; dead ends are passed over. A step
// of 1 is a move to the left through a cell: from node 23 to 22 it crosses column 3 of row 2.
// Vertical steps differ by 10 and cross none.
void LadderExpressionBuilder::ladderpathmark(int outputNode)
{
    for (const std::vector<int>& path : paths_) {
        if (path.empty() || path.back() != -2 || path.front() != outputNode)
            continue;
        for (size_t b = 0; b + 1 < path.size(); ++b) {
            const int a = pathfield(path, b + 1);
            const int d = pathfield(path, b + 2);
            if (a - d == 1 && d >= 0 && occupied(d % 10 + 1, d / 10))
                setMark(d % 10 + 1, d / 10, kMarkK);
        }
    }
}

// Drops links that lead to no marked cell, since ladderreduce takes the links at both ends of a
// run as proof of a parallel branch. A link stays if a marked cell touches its far end or an
// unbroken chain of further links reaches one. The first sweep handles links below the output row,
// the second those above, each from the farthest row inwards.
void LadderExpressionBuilder::ladderlinkprune(int k, int c)
{
    const int lo = std::max(k - kWindow, 0);
    const int hi = k + kWindow;
    for (int r = hi; r >= k; --r) {
        for (int g = 1; g <= c - 1; ++g) {
            if (!link(g, r) || markedK(g, r + 1) || markedK(g + 1, r + 1))
                continue;
            bool found = false;
            for (int t = r + 1; t <= hi; ++t) {
                if (!link(g, t))
                    break;
                if (markedK(g, t + 1) || markedK(g + 1, t + 1)) {
                    found = true;
                    break;
                }
            }
            if (!found)
                clearLink(g, r);
        }
    }
    for (int r = lo; r <= k; ++r) {
        for (int g = 1; g <= c - 1; ++g) {
            if (!link(g, r) || markedK(g, r) || markedK(g + 1, r))
                continue;
            bool found = false;
            for (int t = r - 1; t >= lo; --t) {
                if (!link(g, t))
                    break;
                if (markedK(g, t) || markedK(g + 1, t)) {
                    found = true;
                    break;
                }
            }
            if (!found)
                clearLink(g, r);
        }
    }
}

// Folds the marked circuit into row k and returns it. With contact 1 above contact 2, both in
// column 1 and linked at gap 1, and output 3 in row 0, column 2, the branch gives "(_1_)||(_2_)"
// and the result is "(((_1_)||(_2_))):3".
QString LadderExpressionBuilder::ladderreduce(int k, int c)
{
    const int lo = std::max(k - kWindow, 0);
    const int hi = std::min(k + kWindow, rowsInUse_ - 1);
    // The branch of row `from` joins the cell above or below it in `to`.
    auto joinBranch = [this](int j, int to, const QString& branch) {
        Cell& target = touch(j, to);
        // A branch that is only a pass-through is true; it stands as the always-true
        // placeholder so that the text stays a valid condition.
        const QString b = branch.isEmpty() ? QStringLiteral("_99999_") : branch;
        if (target.work.isEmpty())
            target.work = branch;
        else
            target.work = QLatin1Char('(') + target.work + QStringLiteral(")||(") + b + QLatin1Char(')');
    };
    auto runMarked = [this](int j, int w, int r) {
        for (int x = j; x < j + w; ++x)
            if (!markedK(x, r))
                return false;
        return true;
    };
    // Narrow runs go first, so that a small branch inside a wider one is already a single text
    // when the wider one is joined.
    for (int w = 1; w <= c - 1; ++w) {
        // Pass A: runs hanging below.
        for (int r = hi; r >= k; --r) {
            for (int j = 1; j <= c - 1; ++j) {
                if (!markedK(j, r))
                    continue;
                const int p = std::max(r - 1, 0);
                if (!(link(j - 1, p) && link(j + w - 1, p) && j + w - 1 < c))
                    continue;
                if (!runMarked(j, w, r))
                    continue;
                if (w > 1) {
                    for (int x = j; x < j + w; ++x)
                        setMark(x, r, w);
                    for (int x = j + 1; x < j + w; ++x)
                        fold(touch(j, r), touch(x, r));
                }
                if (r > k) {
                    // The cells of the row above that the branch spans are folded into column j
                    // first, so that the OR covers all of them. The emptied cells are marked
                    // again, or a wider run across them would look broken.
                    const int q = r - 1;
                    for (int x = j + 1; x < j + w; ++x) {
                        fold(touch(j, q), touch(x, q));
                        setMark(x, q, kMarkK);
                    }
                    Cell& lower = touch(j, r);
                    joinBranch(j, q, lower.work);
                    lower.work.clear();
                    lower.mark = 0;
                    setMark(j, q, kMarkK);
                    // Cutting the right-hand link keeps the same branch from being joined a second
                    // time.
                    clearLink(j + w - 1, r - 1);
                }
            }
        }
        // Pass B: runs standing above.
        for (int r = lo; r <= k; ++r) {
            for (int j = 1; j <= c - 1; ++j) {
                if (!markedK(j, r))
                    continue;
                // The left end is good if a link leads down there, or if the run simply begins
                // there, with neither a link from above nor a marked cell before it. The right end
                // always needs its link.
                const bool left = link(j - 1, r)
                                  || (!link(j - 1, std::max(r - 1, 0)) && !markedK(j - 1, r));
                const bool right = link(j + w - 1, r) && j + w - 1 < c;
                if (!left || !right || !runMarked(j, w, r))
                    continue;
                for (int x = j; x < j + w; ++x)
                    setMark(x, r, w);
                for (int x = j + 1; x < j + w; ++x)
                    fold(touch(j, r), touch(x, r));
                if (r < k) {
                    const int q = r + 1;
                    for (int x = j + 1; x < j + w; ++x) {
                        fold(touch(j, q), touch(x, q));
                        setMark(x, q, kMarkK);
                    }
                    joinBranch(j, q, cell(j, r)->work);
                    setMark(j, q, kMarkK);
                    clearLink(j + w - 1, r);
                }
            }
        }
    }
    // The parts of row k are in series and joined with &&. The loops above stay left of column c,
    // so the output's own cell still holds "_KId_", and cutting its first and last character
    // leaves the number. With nothing before the output the result is "()", without a number.
    QString out = QStringLiteral("(");
    bool first = true;
    for (int j = 0; j <= c - 1; ++j) {
        const QString& t = cell(j, k)->work;
        if (t.isEmpty())
            continue;
        if (!first)
            out += QStringLiteral("&&");
        out += QLatin1Char('(') + t + QLatin1Char(')');
        first = false;
    }
    out += QLatin1Char(')');
    if (out != QStringLiteral("()")) {
        const QString& own = cell(c, k)->work;
        out += QLatin1Char(':') + own.mid(1, own.size() - 2);
    }
    return out;
}

// The order matters: pruning needs the marks, and folding needs the pruned links.
QString LadderExpressionBuilder::expressionAt(int k, int c)
{
    ladderworkreset();
    const int n = 10 * k + c;
    paths_.clear();
    paths_.push_back({n});
    walkCapped_ = false;
    // -5 matches no node, so no way out of the start is excluded. soFar is empty, so branches that
    // leave the start vertically, to the right of the output, do not begin with n and
    // ladderpathmark ignores them.
    ladderpathwalk(0, n, -5, {});
    // Once the walk has hit its limit the collected paths are incomplete, so they are dropped and
    // no folded text is passed on.
    if (walkCapped_ && c > 1) {
        paths_.clear();
        return powerFlowExpression(k, c, QString()).value_or(QString());
    }
    ladderpathmark(n);
    ladderlinkprune(k, c);
    const QString reduced = ladderreduce(k, c);
    // An output at the rail has nothing to translate ("()"), whatever power does.
    if (c <= 1)
        return reduced;
    return powerFlowExpression(k, c, reduced).value_or(QString());
}

// Goes row by row and left to right, which fixes the order in which the expressions reach
// KosulCompile.
void LadderExpressionBuilder::ladderexprbuild()
{
    for (int k = 0; k < rowsInUse_; ++k) {
        for (int c = 0; c < kGaps; ++c) {
            const Cell& x = cells_[size_t(cellIndex(c, k))];
            if (x.outTip != 2)
                continue;
            const int KId = x.key;
            const QString text = expressionAt(k, c);
            if (text.isEmpty())
                continue; // too large a circuit: recorded
            if (text == QStringLiteral("()")) {
                record(KId, 3101);
                continue;
            }
            if (KosulCompile)
                KosulCompile(text);
        }
    }
}

// Collects the expressions by putting its own callback in place of KosulCompile for the duration
// of the run. A callback that was set before still receives each text and is put back at the end.
QStringList LadderExpressionBuilder::translate(int keyId)
{
    QStringList out;
    auto previous = KosulCompile;
    KosulCompile = [&out, &previous](const QString& e) {
        out << e;
        if (previous)
            previous(e);
    };
    laddergridload(keyId);
    laddernodegraph();
    ladderexprbuild();
    KosulCompile = previous;
    return out;
}

} // namespace compiler
