/*
 * Shows build errors as a read-only table and gives the selected one back as a complete row. The
 * cells are the only store: setErrorRows writes all the columns, hidden ones included, and
 * selectedErrorRow rebuilds the entry from their texts. Call compilemesajinit first, since it
 * empties the table.
 */
#include "compiler/BuildErrorGrid.h"

#include "core/ColumnFit.h"

#include <QHeaderView>

namespace compiler {

BuildErrorGrid::BuildErrorGrid(QWidget* parent) : QTableWidget(0, BuildErrorRow::kColumns, parent)
{
    setObjectName(QStringLiteral("AdvStringGrid1"));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(21);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    const int widths[] = {20, 85, 46, 100, 543};
    for (int c = 0; c < 5; ++c)
        setColumnWidth(c, widths[c]);
    for (int c = 5; c < BuildErrorRow::kColumns; ++c)
        setColumnHidden(c, true);
}

void BuildErrorGrid::compilemesajinit(const core::Language& language)
{
    clearContents();
    setRowCount(0);
    QStringList headers;
    for (int id : {429, 430, 431, 432, 433})
        headers << language.caption(core::TextId{id});
    // Blank captions for the three hidden columns, so the header list matches the column count.
    headers << QString() << QString() << QString();
    setHorizontalHeaderLabels(headers);
    for (int c = 5; c < BuildErrorRow::kColumns; ++c) {
        setColumnWidth(c, 0);
        setColumnHidden(c, true);
    }
    core::fitColumnsToText(this);
}

void BuildErrorGrid::setErrorRows(const QList<BuildErrorRow>& rows)
{
    // Also drops surplus rows of a longer earlier list. The table owns the items and deletes those
    // that setItem replaces.
    setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < BuildErrorRow::kColumns; ++c)
            setItem(r, c, new QTableWidgetItem(rows[r].column(c)));
    core::fitColumnsToText(this);
}

std::optional<BuildErrorRow> BuildErrorGrid::selectedErrorRow() const
{
    const int r = currentRow();
    // The current row can remain set after its selection is cleared, so both are checked;
    // otherwise a deselected error would still be returned.
    if (r < 0 || r >= rowCount() || !selectionModel()->isRowSelected(r, QModelIndex()))
        return std::nullopt;
    // A cell without an item reads as empty text.
    auto text = [&](int c) { return item(r, c) ? item(r, c)->text() : QString(); };
    BuildErrorRow row;
    row.number = text(0);
    row.subprogram = text(1);
    row.row = text(2);
    row.instruction = text(3);
    row.message = text(4);
    row.Kx = text(5);
    row.Ky = text(6);
    row.Layerindex = text(7);
    return row;
}

} // namespace compiler
