#pragma once
// TForm6, the help panel: while the setting GenelAyar.ShowHelp is on, an empty window stands
// 10 px to the right of the operand dialog, the box list and the instruction text editors,
// the pair centred together on the screen, and closes with the dialog.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

namespace core { class TDM1; }

namespace ladder {

inline constexpr int kHelpPanelGap = 10;

struct HelpPanelPlacement {
    QPoint dialog;
    QPoint panel;
};

// Where the dialog and the panel go: side by side with the gap, centred together in `screen`.
HelpPanelPlacement helpPanelPlacement(QSize dialog, QSize panel, const QRect& screen);

// Whether the setting is on (the first GenelAyar row of the system catalogue).
bool helpPanelWanted(core::TDM1& dm);

class TForm6 : public QWidget {
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);
    // Places `dialog` and shows the panel beside it when the setting is on; the panel hides
    // when the dialog finishes.
    void showBeside(core::TDM1& dm, QWidget* dialog);
};

} // namespace ladder
