// The one jump to an element that the find-results list and the build-error grid share.

#include "core/TDM1.h"
#include "ladder/LadderEditor.h"
#include "platform/canvas/DrawingCanvas.h"

#include <QTreeWidget>

namespace ladder {

bool LadderEditor::jumpToElement(int layerIndex, int Kx, int Ky)
{
    if (!dm_.D1.isOpen() || layerIndex < 0 || layerIndex + 1 >= canvas_.layerCount())
        return false;
    const QVariant name = dm_.D1.scalar(
        QStringLiteral("SELECT LayerAd FROM Layerlist WHERE Layerindex = ? ORDER BY rowid LIMIT 1"), {layerIndex});
    if (!name.isValid())
        return false;
    switchToLayer(layerIndex, false);
    // The tree shows the subprogram jumped to (its nodes are in Layerindex order).
    if (QTreeWidgetItem* node = tree_.topLevelItem(layerIndex)) {
        tree_.setCurrentItem(node);
        tree_.scrollToItem(node);
    }
    setStatusLabel(name.toString());
    AnaScrollPozisyonla(Kx, Ky);
    canvas_.setVerticalPosition(-Ky);
    canvas_.cancelAction();
    return true;
}

} // namespace ladder
