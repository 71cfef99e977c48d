#pragma once
// TForm6, the help panel: while the setting GenelAyar.ShowHelp is on, a window with the help
// text of what is being edited (the instruction, and the operand asked for) stands 10 px to
// the right of the operand dialog, the box list and the instruction text editors, the pair
// centred together on the screen, and closes with the dialog. With no help text it is not
// shown.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

class QTextBrowser;

namespace core { class Language; class TDM1; }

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

// The help text of an instruction kind (the name and description of language text
// 2000 + kind) and, with `operandTextId`, of the operand asked for (its caption and hint),
// as rich text; empty when the language has none of them.
QString instructionHelp(const core::Language& language, int kind, int operandTextId = 0);

class TForm6 : public QWidget {
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);
    // Places `dialog` and shows the panel with `help` beside it when the setting is on and
    // there is a help text; the panel hides when the dialog finishes.
    void showBeside(core::TDM1& dm, QWidget* dialog, const QString& help);
    QString helpText() const;

private:
    QTextBrowser* text_;
};

} // namespace ladder
