#pragma once
// Columns that show their whole text: every visible column of a table view is made at least
// as wide as its header caption and its widest shown cell need, so nothing is cut or elided.
// A column that is already wider keeps its width.

#include <QMap>

class QTableView;

namespace core {

// `extra` adds pixels to what a column needs (for a button drawn over its cells).
void fitColumnsToText(QTableView* view, const QMap<int, int>& extra = {});

// The width a column of the view needs for its header caption and its shown cells.
int columnTextWidth(const QTableView* view, int column);

} // namespace core
