#pragma once
// The build error list and what is made of it: the rows of the build-error grid and the jump
// from a row to its element. Also the two small services of a build, programduzelt and
// CompareBosluksuz.

#include "core/Language.h"
#include "platform/db/Database.h"

#include <QList>
#include <QString>

#include <functional>
#include <vector>

namespace compiler {

// One build error: kind (1 counters, 2 every other check; never read), the element, the text.
struct Thata {
    int kind = 2;
    int KId = 0;
    QString text;
};

// The errors of one build, in the order they were found. Holds at most kCapacity entries:
// further adds are dropped, so the first faults are the ones shown.
class BuildErrorList {
public:
    static constexpr int kCapacity = 201;

    void clear() { entries_.clear(); }
    // False when the list is full and the entry was dropped.
    bool add(int kind, int KId, const QString& text);
    int count() const { return int(entries_.size()); }
    bool empty() const { return entries_.empty(); }
    const std::vector<Thata>& entries() const { return entries_; }

private:
    std::vector<Thata> entries_;
};

// "Delete from KontakLayout where KTipID=0" on the project database. Goes past the data
// module's row operations, so the modified flag stays as it is.
void programduzelt(db::Database& project);

// Equal once every blank (character 32, nothing else) is removed from both; case-sensitive.
bool CompareBosluksuz(const QString& a, const QString& b);

// The ladder row of an element's Ky, counted from 1 (rows are 102 apart, cells 18 below the
// row's top).
int ladderRowOf(int Ky);

// One row of the build-error grid: columns 0 to 7 as texts. The last three are the jump's
// data (Kx, Ky, Layerindex) and are never shown; they stay empty when the element or its
// subprogram is gone.
struct BuildErrorRow {
    QString number;
    QString subprogram;
    QString row;
    QString instruction;
    QString message;
    QString Kx;
    QString Ky;
    QString Layerindex;

    QString column(int c) const;
    static constexpr int kColumns = 8;
};

// The grid rows of the list (compilerhatagoster): the element from KontakLayout of the
// project, its subprogram from Layerlist, the instruction's hint (the language text whose
// id is kntks.Adid of its KTipID) from the catalogue and the language. Private look-ups:
// no shared dataset moves.
QList<BuildErrorRow> compilerhatagoster(db::Database& project, db::Database& catalogue, const core::Language& language,
                                        const BuildErrorList& errors);

// A click on a row jumps to its element through the ladder editor (LadderEditor::jumpToElement).

} // namespace compiler
