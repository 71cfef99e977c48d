/*
 * Centres a dialog and a tool window side by side when a catalogue setting asks for it. showBeside
 * reads the setting at each call, hides the panel if it is off or there is no dialog, and
 * otherwise takes both positions from helpPanelPlacement.
 */
#include "ladder/HelpPanel.h"

#include "core/TDM1.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>

namespace ladder {

HelpPanelPlacement helpPanelPlacement(QSize dialog, QSize panel, const QRect& screen)
{
    // On a screen 1000 wide at x 0, a dialog of 400 and a panel of 260 take 670, so they start at
    // 165 and 575.
    const int width = dialog.width() + kHelpPanelGap + panel.width();
    const int height = std::max(dialog.height(), panel.height());
    const int left = screen.left() + (screen.width() - width) / 2;
    const int top = screen.top() + (screen.height() - height) / 2;
    return {QPoint(left, top), QPoint(left + dialog.width() + kHelpPanelGap, top)};
}

bool helpPanelWanted(core::TDM1& dm)
{
    if (!dm.s1.isOpen() || !dm.s1.hasTable(QStringLiteral("GenelAyar")))
        return false;
    const QVariant v = dm.s1.scalar(QStringLiteral("SELECT ShowHelp FROM GenelAyar ORDER BY rowid LIMIT 1"));
    // A missing row or a NULL counts as off.
    return v.isValid() && !v.isNull() && v.toInt() != 0;
}

TForm6::TForm6(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("Form6"));
    resize(260, 320);
}

void TForm6::showBeside(core::TDM1& dm, QWidget* dialog)
{
    if (!dialog || !helpPanelWanted(dm)) {
        hide();
        return;
    }
    const QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const HelpPanelPlacement p = helpPanelPlacement(dialog->frameSize(), frameSize(), area);
    dialog->move(p.dialog);
    move(p.panel);
    resize(width(), dialog->height());
    show();
    // UniqueConnection keeps repeated shows beside one dialog from stacking connections.
    if (auto* d = qobject_cast<QDialog*>(dialog))
        connect(d, &QDialog::finished, this, &QWidget::hide, Qt::UniqueConnection);
}

} // namespace ladder
