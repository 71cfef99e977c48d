/*
 * Shows help text in a tool window next to a dialog. A caller builds rich text with
 * instructionHelp and hands it to TForm6::showBeside, which checks the setting, moves both windows
 * and ties the panel's hiding to the end of the dialog.
 */
#include "ladder/HelpPanel.h"

#include "core/TDM1.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace ladder {

HelpPanelPlacement helpPanelPlacement(QSize dialog, QSize panel, const QRect& screen)
{
    // A 400 x 300 dialog and a 260 x 320 panel on a 1920 x 1080 screen at 0,0 make a pair of 670 x
    // 320: the dialog goes to (625, 380), the panel to (1035, 380).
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
    // No row, NULL and 0 all mean off.
    const QVariant v = dm.s1.scalar(QStringLiteral("SELECT ShowHelp FROM GenelAyar ORDER BY rowid LIMIT 1"));
    return v.isValid() && !v.isNull() && v.toInt() != 0;
}

QString instructionHelp(const core::Language& language, int kind, int operandTextId)
{
    // A body equal to its title is dropped so that the same words do not appear twice. Both are
    // escaped, so a "<" in a text is shown and not read as markup.
    auto part = [](const QString& title, const QString& body) {
        QString out;
        if (!title.trimmed().isEmpty())
            out += QStringLiteral("<p><b>%1</b></p>").arg(title.toHtmlEscaped());
        if (!body.trimmed().isEmpty() && body != title)
            out += QStringLiteral("<p>%1</p>").arg(body.toHtmlEscaped());
        return out;
    };
    QString help;
    // Kinds 1 to 99 use texts 2001 to 2099; any other kind adds nothing.
    if (kind > 0 && kind < 100)
        help += part(language.caption(core::TextId{2000 + kind}), language.hint(core::TextId{2000 + kind}));
    if (operandTextId > 0)
        help += part(language.caption(core::TextId{operandTextId}), language.hint(core::TextId{operandTextId}));
    return help;
}

TForm6::TForm6(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("Form6"));
    text_ = new QTextBrowser(this);
    text_->setObjectName(QStringLiteral("helpText"));
    text_->setOpenLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(text_);
    resize(260, 320);
}

QString TForm6::helpText() const { return text_->toPlainText(); }

void TForm6::showBeside(core::TDM1& dm, QWidget* dialog, const QString& help)
{
    // Set before the checks, so helpText returns the latest text even while the panel stays
    // hidden.
    text_->setHtml(help);
    // Also hides a panel still open from an earlier call.
    if (!dialog || help.trimmed().isEmpty() || !helpPanelWanted(dm)) {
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
    if (auto* d = qobject_cast<QDialog*>(dialog))
        connect(d, &QDialog::finished, this, &QWidget::hide, Qt::UniqueConnection);
}

} // namespace ladder
