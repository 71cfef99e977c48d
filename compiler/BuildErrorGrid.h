#pragma once
// The build-error grid AdvStringGrid1: eight columns (number, subprogram, row, instruction,
// message, and the hidden Kx, Ky, Layerindex that the jump reads), whole rows selected, no
// editing.

#include "compiler/BuildErrors.h"

#include <QTableWidget>

#include <optional>

namespace compiler {

class BuildErrorGrid : public QTableWidget {
public:
    explicit BuildErrorGrid(QWidget* parent = nullptr);

    // Header only, captions of texts 429 to 433 in the current language, columns 5 to 7
    // hidden (compilemesajinit).
    void compilemesajinit(const core::Language& language);
    // One row per entry, in list order.
    void setErrorRows(const QList<BuildErrorRow>& rows);
    // The row of the current selection; nullopt when no data row is selected.
    std::optional<BuildErrorRow> selectedErrorRow() const;
};

} // namespace compiler
