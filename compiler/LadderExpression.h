#pragma once
// Ladder page to boolean expression texts. The elements and vertical links of one page are
// laid into a cell grid, every output is traced back to the rail, and the series and
// parallel structure of the cells on its paths is folded into one text per output: each
// element stands as "_" + KId + "_", series parts are joined by "&&", branches by ")||(",
// and ":" + the output's KId follows. Each text goes to KosulCompile.
//
// Grid: grid column 0 is the rail, grid column c + 1 is cell column c; gap g lies left of
// cell column g (gap 0 is the rail). Node 10k + g is gap g of row k, with links left, up,
// right, down (-1 none, -2 the rail). Rows 0..4999.
//
// Every text is the circuit that power flow defines: power enters at the rail and crosses a
// cell from its left side to its right side when the cell conducts; a vertical link joins the
// cells' sides in its gap, both ways, over any number of rows; an output is on when power
// reaches its left side. The folding gives the texts of the usual shapes; its text is taken
// only when it is checked to be that circuit, otherwise the circuit is written out from the
// power flow itself (an OR, over what feeds each point, of that point's power AND the cell).

#include "compiler/BuildErrors.h"
#include "core/Language.h"
#include "platform/db/Database.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace compiler {

// An instruction as the translator sees it.
struct ExpressionInstruction {
    int KBoy = -1;   // 0 two-cell, 1 one-cell, 2 vertical link
    int OutTip = 0;  // 2: an output
};

// The visible catalogue (kntks rows whose KSection is not 999) by kid.
QHash<int, ExpressionInstruction> loadExpressionCatalogue(db::Database& catalogue);

// The KeyID of the subprogram on layer `layerIndex` (Layerlist.Layerindex); -1 when none.
int keyOfLayer(db::Database& project, int layerIndex);

class LadderExpressionBuilder {
public:
    static constexpr int kRows = 5000;      // rows 0..4999
    static constexpr int kGridColumns = 13;
    static constexpr int kGaps = 10;
    static constexpr int kWindow = 20;      // rows above and below an output that take part
    static constexpr int kPassThrough = 99999; // right half of a two-cell element
    static constexpr int kPathLimit = 4096;    // paths walked for one output before folding gives up

    // `layout` holds KontakLayout (the build's copy or the project), `errors` takes the
    // faults found while loading and translating (may be null), `language` gives their
    // texts (may be null: empty texts).
    LadderExpressionBuilder(db::Database layout, QHash<int, ExpressionInstruction> catalogue,
                            BuildErrorList* errors = nullptr, const core::Language* language = nullptr);

    // Called with every expression text, in order: rows top to bottom, left to right.
    std::function<void(const QString& expression)> KosulCompile;

    // Clears the grids and loads the elements of subprogram `keyId` (KPageNo) with
    // 0 < Kx < 700 and Ky >= 0. An element of an unknown instruction, or one below the last
    // grid row, is left out and recorded as an error.
    void laddergridload(int keyId);
    // The node table of the loaded page.
    void laddernodegraph();
    // One expression per output of the loaded page, handed to KosulCompile. An output with
    // nothing that joins it to the rail ("()") is recorded as an error instead.
    void ladderexprbuild();

    // laddergridload + laddernodegraph + ladderexprbuild; the texts, also when KosulCompile
    // is set.
    QStringList translate(int keyId);

    // For tests and the callers that need the outputs' order: the expression of the output
    // in grid column `column` (1..9) of row `row` of the loaded page.
    QString expressionAt(int row, int column);

private:
    struct Cell {
        QString work;
        QString loaded;
        int mark = 0;      // 0 none, kMarkK "K", > 0 a run width
        int key = -1;
        int outTip = -1;
        bool dirty = false;
    };
    static constexpr int kMarkK = -1;

    int cellIndex(int column, int row) const { return row * kGridColumns + column; }
    bool inRows(int row) const { return row >= 0 && row < rowsInUse_; }
    Cell* cell(int column, int row);
    bool occupied(int column, int row) const;
    bool markedK(int column, int row) const;
    bool link(int gap, int row) const;
    void clearLink(int gap, int row);
    Cell& touch(int column, int row);
    void setMark(int column, int row, int mark);
    void fold(Cell& into, Cell& from);
    void record(int KId, int textId);

    // Power flow (LadderPowerFlow.cpp). A point is a gap of a row; the points of one gap that
    // vertical links join are one point, named by its first row.
    struct Flow {
        enum Kind { False, True, Text } kind = False;
        QString text;
    };
    int pointTop(int gap, int row) const;
    int pointBottom(int gap, int row) const;
    bool loadedLink(int gap, int row) const;
    Flow flowInto(int gap, int row);
    // The text that power flow gives the output in grid column c of row k, `reduced` when it
    // is that circuit; empty when nothing joins the output to the rail; nullopt when the
    // circuit is too large to write (an error is recorded).
    std::optional<QString> powerFlowExpression(int k, int c, const QString& reduced);

    void ladderworkreset();
    void ladderpathwalk(int p, int node, int from, const std::vector<int>& soFar);
    void ladderpathmark(int outputNode);
    void ladderlinkprune(int k, int c);
    QString ladderreduce(int k, int c);

    db::Database layout_;
    QHash<int, ExpressionInstruction> catalogue_;
    BuildErrorList* errors_;
    const core::Language* language_;

    int rowsInUse_ = 0;                   // rows that can hold anything, + 1
    std::vector<Cell> cells_;             // kGridColumns x (kRows + 1)
    std::vector<unsigned char> loadedLinks_; // [row * kGridColumns + gap]
    std::vector<unsigned char> links_;
    std::vector<int> dirtyCells_;
    std::vector<int> dirtyLinks_;
    std::vector<int> nodes_;              // 4 per node: left, up, right, down
    std::vector<std::vector<int>> paths_;
    QHash<qint64, Flow> flow_;           // power of the points of the loaded page
    bool walkCapped_ = false;
};

} // namespace compiler
