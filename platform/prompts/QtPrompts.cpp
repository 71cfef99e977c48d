/*
 * Turns each prompt into a blocking Qt dialog and its result back into the types of Prompts. The
 * enums are translated on the way in by boxIcon and boxButtons, and empty titles are replaced by
 * caption. Each call builds or opens its own dialog, so the parent widget is the one thing kept
 * between calls. A cancelled dialog comes back as Cancel, nullopt, an empty path or false,
 * depending on the prompt.
 */
#include "platform/prompts/QtPrompts.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QPrintDialog>
#include <QPrinter>

namespace platform {

namespace {

// Prompts::Icon::Error becomes Critical, the name Qt gives its error icon; the other icons keep
// their names.
QMessageBox::Icon boxIcon(Prompts::Icon icon)
{
    switch (icon) {
    case Prompts::Icon::Information: return QMessageBox::Information;
    case Prompts::Icon::Warning: return QMessageBox::Warning;
    case Prompts::Icon::Error: return QMessageBox::Critical;
    case Prompts::Icon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons boxButtons(Prompts::Buttons buttons)
{
    switch (buttons) {
    case Prompts::Buttons::Ok: return QMessageBox::Ok;
    case Prompts::Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case Prompts::Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Prompts::Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    }
    // A value outside the enum still gets an Ok button, so the box can be answered.
    return QMessageBox::Ok;
}

// Gives every dialog a caption: an empty title becomes kCaption, any other title is used
// unchanged.
QString caption(const QString& title)
{
    return title.isEmpty() ? QString::fromLatin1(Prompts::kCaption) : title;
}

} // namespace

// The parent is held in a QPointer, which becomes null when the widget is destroyed. Later dialogs
// then open without a parent instead of using a dangling pointer.
QtPrompts::QtPrompts(QWidget* parent)
    : parent_(parent)
{
}

void QtPrompts::message(const QString& text, Icon icon)
{
    QMessageBox box(boxIcon(icon), QString::fromLatin1(kCaption), text, QMessageBox::Ok,
                    parent_);
    // Texts are shown as they are: a path or a text from outside never turns into markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// The last parameter is called `title` here, not `caption` as in the header, because that name
// would hide the caption() helper called below.
Prompts::Answer QtPrompts::question(const QString& text, Buttons buttons, Icon icon, const QString& title)
{
    QMessageBox box(boxIcon(icon), caption(title), text, boxButtons(buttons), parent_);
    box.setTextFormat(Qt::PlainText);
    // Closing the box (Escape, the window's close button) answers No where there is no
    // Cancel: QMessageBox makes the one No button the escape button.
    switch (box.exec()) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    // The Cancel button lands here too: Escape on a YesNoCancel box returns QMessageBox::Cancel,
    // which gives Answer::Cancel. A box with only Ok has no Cancel to report, so any way of
    // closing it counts as Ok.
    default: return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
}

std::optional<QString> QtPrompts::inputText(const QString& title, const QString& label,
                                            const QString& initial)
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent_, caption(title), label, QLineEdit::Normal, initial, &ok);
    // `ok` alone tells a cancel from an accepted empty text: the first gives nullopt, the second
    // an empty string.
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<QString> QtPrompts::inputSecret(const QString& title, const QString& label)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parent_, caption(title), label, QLineEdit::Password, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QString QtPrompts::openFileName(const QString& title, const QString& folder,
                                const QString& filter)
{
    return QFileDialog::getOpenFileName(parent_, caption(title), folder, filter);
}

// A free function, so that the setup can be applied to a dialog without running it. saveFileName
// calls it before exec().
void setUpSaveDialog(QFileDialog& dialog, const QString& filter, Prompts::Overwrite overwrite)
{
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filter);
    // Captures the word after the first "*.": "PDF (*.pdf);;Text (*.txt)" gives "pdf". "All files
    // (*)" and "*.*" do not match, so no suffix is added for them.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
    const QRegularExpressionMatch m = pattern.match(filter);
    // The dialog adds the suffix itself, so its question sees the name that is written.
    dialog.setDefaultSuffix(m.hasMatch() ? m.captured(1) : QString());
    dialog.setOption(QFileDialog::DontConfirmOverwrite, overwrite == Prompts::Overwrite::DontConfirm);
}

QString QtPrompts::saveFileName(const QString& title, const QString& folder,
                                const QString& filter, Overwrite overwrite)
{
    // Built as an object because the static QFileDialog::getSaveFileName has no parameter for a
    // default suffix.
    QFileDialog dialog(parent_, caption(title), folder);
    setUpSaveDialog(dialog, filter, overwrite);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // value(0) gives an empty string for an empty list, which callers read as a cancel.
    return dialog.selectedFiles().value(0);
}

QString QtPrompts::folderName(const QString& title, const QString& folder)
{
    return QFileDialog::getExistingDirectory(parent_, caption(title), folder);
}

bool QtPrompts::printDialog(QPrinter& printer, const PrintOptions& options)
{
    QPrintDialog dialog(&printer, parent_);
    // "Selection" has nothing to select and "current page" no page on screen: never offered.
    QAbstractPrintDialog::PrintDialogOptions offered = QAbstractPrintDialog::PrintToFile |
                                                      QAbstractPrintDialog::PrintShowPageSize;
    // The page numbers serve both as the limits of the choice and as the range filled in at first.
    // With 1 and 12 the user can narrow the range but not leave it.
    if (options.pageRange) {
        offered |= QAbstractPrintDialog::PrintPageRange;
        dialog.setMinMax(options.firstPage, options.lastPage);
        printer.setFromTo(options.firstPage, options.lastPage);
    }
    dialog.setOptions(offered);
    // The dialog starts from all pages even when a range was filled in above; printing a part is
    // left to the user's choice.
    printer.setPrintRange(QPrinter::AllPages);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace platform
