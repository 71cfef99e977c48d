/*
 * Snaps page points to ladder grid positions with stateless integer arithmetic. Talg applies no
 * column limit and can return a column past the last one.
 */
#include "ladder/LadderGrid.h"

#include <algorithm>

namespace ladder {

QPoint Talg(QPoint p, SnapKind kind)
{
    const int x = p.x();
    const int y = p.y();
    switch (kind) {
    case SnapKind::OneCell:
    case SnapKind::TwoCell:
        return QPoint(CellPitch * ((x - XOrigin) / CellPitch) + XOrigin,
                      RowPitch * ((y - LabelOffset) / RowPitch) + LabelOffset);
    case SnapKind::Link: {
        int xa = CellPitch * (x / CellPitch) - Gap;
        // Less than 35 pixels from the gap stays with it, and 35 or more moves on: x = 104 gives
        // xa = 70 and returns 102, x = 105 returns 174.
        if ((x - xa) / 35 >= 1)
            xa += CellPitch;
        if (xa < 1)
            xa = CellWidth;
        int ya = RowPitch * (y / RowPitch) - Gap;
        if ((y - ya) / 50 >= 1)
            ya += RowPitch;
        if (ya < 1)
            ya = RowHeight;
        // ya + 50 - 100 + 2 + 18: the height of the wire stubs of the row above
        return QPoint(xa + XOrigin, ya + 50 - RowHeight + Gap + LabelOffset);
    }
    case SnapKind::Label:
        return QPoint(1, RowPitch * (y / RowPitch));
    }
    return p;
}

QPoint clampClickToPage(QPointF page)
{
    return QPoint(std::max(0, qRound(page.x())), std::max(0, qRound(page.y())));
}

} // namespace ladder
