/*
 * Measures the caption and cells of each visible column and widens the column when its present
 * width is smaller.
 */
#include "core/ColumnFit.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QTableView>

namespace core {

int columnTextWidth(const QTableView* view, int column)
{
    const QHeaderView* header = view->horizontalHeader();
    const int caption = header->isHidden() ? 0 : header->sectionSizeHint(column);
    // Called through the base class because QTableView declares its override protected; the
    // virtual call still reaches that override.
    const int cells = static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(column);
    return std::max(caption, cells);
}

void fitColumnsToText(QTableView* view, const QMap<int, int>& extra)
{
    if (!view || !view->model())
        return;
    const int columns = view->model()->columnCount();
    for (int c = 0; c < columns; ++c) {
        if (view->isColumnHidden(c))
            continue;
        // A column without an entry in `extra` adds 0.
        const int need = columnTextWidth(view, c) + extra.value(c, 0);
        if (view->columnWidth(c) < need)
            view->setColumnWidth(c, need);
    }
}

} // namespace core
