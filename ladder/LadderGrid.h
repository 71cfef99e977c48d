#pragma once
// The ladder grid. Stored element positions (KontakLayout.Kx, Ky) are snapped page pixels,
// so these numbers are part of the project format and never change.
//
// Cell c (0..8) of row k has its top left corner at (32 + 72c, 18 + 102k); the label slot
// of row k is at y = 102k; a vertical link lies in the gap left of a cell, at x = 30 + 72c,
// from y = 70 + 102k one row pitch down.

#include <QPoint>
#include <QPointF>

namespace ladder {

inline constexpr int CellWidth = 70;    // a one-cell element; a two-cell element is 140 wide
inline constexpr int RowHeight = 100;   // an element's height
inline constexpr int Gap = 2;           // between cells and rows; a vertical link's width
inline constexpr int CellPitch = CellWidth + Gap; // 72
inline constexpr int RowPitch = RowHeight + Gap;  // 102
inline constexpr int CellsPerRow = 9;
inline constexpr int ColumnLimit = CellPitch * CellsPerRow; // 648: a snapped x above it is refused
inline constexpr int XOrigin = 32;      // x of the first cell, right of the rail and the rail bar
inline constexpr int LabelOffset = 18;  // from a row's label slot down to its cells
inline constexpr int LabelHeight = 15;  // a network label band
inline constexpr int RailWidth = 30;    // the left power rail

// The snap kinds of Talg.
enum class SnapKind {
    Link = 1,    // vertical link
    TwoCell = 2, // two-cell element
    Label = 3,   // label row
    OneCell = 4, // one-cell element
};

// Snaps a page point to the grid by kind, in integer arithmetic whose division truncates
// toward zero. Cells: x' = 72((x-32) div 72) + 32, y' = 102((y-18) div 102) + 18. Links:
// the nearest gap x' in {102, 174, ...} (a point more than 2 pixels right of a gap goes to
// the next gap) and y' in {70, 172, ...}. Labels: (1, 102(y div 102)). Any other kind gives
// the point back unchanged.
QPoint Talg(QPoint p, SnapKind kind);

// The distance from a row's label slot to its cells, the same for every y.
constexpr int NetOffsetVer(int /*y*/) { return LabelOffset; }

// A mouse position on the page as the click handling takes it: rounded, and a click left of
// (or above) the page taken as a click at its edge, so that it lands in the first column
// (row) rather than at a negative cell.
QPoint clampClickToPage(QPointF page);

// The column limit for new elements: a snapped x of 648 is accepted, anything above refused.
constexpr bool columnAccepted(int snappedX) { return snappedX <= ColumnLimit; }

} // namespace ladder
