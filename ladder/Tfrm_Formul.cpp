#include "ladder/Tfrm_Formul.h"

#include "core/TDM1.h"
#include "core/Texts.h"
#include "ladder/HelpPanel.h"
#include "ladder/InstructionTexts.h"
#include "ladder/LadderShapes.h"
#include "platform/prompts/Prompts.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace ladder {

CHighlighter::CHighlighter(QTextDocument* document) : QSyntaxHighlighter(document)
{
    keywordFormat.setForeground(Qt::darkBlue);
    keywordFormat.setFontWeight(QFont::Bold);
    numberFormat.setForeground(Qt::darkCyan);
    stringFormat.setForeground(Qt::darkRed);
    commentFormat.setForeground(Qt::darkGreen);
    commentFormat.setFontItalic(true);
    symbolFormat.setForeground(Qt::darkMagenta);
    // The word boundaries keep a keyword inside a longer name, such as "int" in "printer",
    // uncoloured.
    static const char* const keywords =
        "\\b(auto|break|case|char|const|continue|default|do|double|else|enum|extern|float|for|goto|if|inline|int|"
        "long|register|return|short|signed|sizeof|static|struct|switch|typedef|union|unsigned|void|volatile|while|"
        "int8_t|int16_t|int32_t|uint8_t|uint16_t|uint32_t)\\b";
    // The rules run in this order and a later one paints over an earlier one, so a keyword inside
    // quotes ends in the string colour. Each rule points to a format member, so a format changed
    // later is used at the next highlighting.
    rules_.emplace_back(QRegularExpression(QString::fromLatin1(keywords)), &keywordFormat);
    rules_.emplace_back(QRegularExpression(QStringLiteral("\\b(0[xX][0-9A-Fa-f]+|[0-9]+(\\.[0-9]+)?)[uUlLfF]*\\b")),
                        &numberFormat);
    rules_.emplace_back(QRegularExpression(QStringLiteral("[{}()\\[\\];,]")), &symbolFormat);
    // A backslash takes the next character with it, so an escaped quote does not end the string.
    rules_.emplace_back(QRegularExpression(QStringLiteral("\"(\\\\.|[^\"\\\\])*\"|'(\\\\.|[^'\\\\])*'")), &stringFormat);
    rules_.emplace_back(QRegularExpression(QStringLiteral("//[^\\n]*")), &commentFormat);
}

void CHighlighter::highlightBlock(const QString& text)
{
    for (const auto& [re, format] : rules_)
        for (auto it = re.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            setFormat(int(m.capturedStart()), int(m.capturedLength()), *format);
        }
    // Block comments, which may run over several lines.
    setCurrentBlockState(0);
    // A line that follows an open comment is inside it from its first character; otherwise the
    // comment starts at the first opening mark.
    int start = previousBlockState() == 1 ? 0 : int(text.indexOf(QStringLiteral("/*")));
    while (start >= 0) {
        const int end = int(text.indexOf(QStringLiteral("*/"), start + (previousBlockState() == 1 && start == 0 ? 0 : 2)));
        int length;
        if (end < 0) {
            // State 1 tells the next line that it begins inside the comment.
            setCurrentBlockState(1);
            length = int(text.size()) - start;
        } else {
            length = end - start + 2;
        }
        setFormat(start, length, commentFormat);
        start = end < 0 ? -1 : int(text.indexOf(QStringLiteral("/*"), start + length));
    }
}

// Counts characters of the stored form, not bytes. The result is negative when the text is too
// long, and 0 still fits.
int CMacroEditor::count(const QString& text) { return kInstructionTextLength - int(toStoredText(text).size()); }

void CMacroEditor::prepare()
{
    forcePlaceholderBoxes(dm_, element_);
    InstructionTextRows(dm_, element_.KId).createWhenMissing({1});
}

QString CMacroEditor::text() const { return fromStoredText(InstructionTextRows(dm_, element_.KId).firstText()); }

bool CMacroEditor::store(const QString& text)
{
    if (count(text) < 0)
        return false;
    InstructionTextRows rows(dm_, element_.KId);
    // Only the matching row with the lowest rowid is changed; further text rows of the element
    // stay as they are.
    dm_.D1.exec(QStringLiteral("UPDATE OPRDESCLISTE SET DESCRIPTION = ? WHERE rowid = (SELECT rowid FROM OPRDESCLISTE "
                               "WHERE OPR = '' AND ADRES = 99999 AND OPRTIPID = ? ORDER BY rowid LIMIT 1)"),
                {toStoredText(text), element_.KId});
    // Without a row the update above changes nothing, so the text then goes in as row 1.
    if (rows.count() == 0)
        rows.setText(1, toStoredText(text));
    dm_.state().projectModified = true;
    return true;
}

Tfrm_Formul::Tfrm_Formul(core::TDM1& dm, platform::Prompts& prompts, TForm6* help, QWidget* parent)
    : QDialog(parent), dm_(dm), prompts_(prompts), help_(help)
{
    setObjectName(QStringLiteral("frm_Formul"));
    setWindowTitle(QStringLiteral("C Macro"));
    editor_ = new QPlainTextEdit(this);
    editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The tab width is four spaces of the editor's font, so the font must be set before it is
    // measured.
    editor_->setTabStopDistance(4 * QFontMetricsF(editor_->font()).horizontalAdvance(QLatin1Char(' ')));
    editor_->installEventFilter(this);
    // The document becomes the highlighter's parent and deletes it, so no pointer is kept.
    new CHighlighter(editor_->document());
    count_ = new QLabel(this);
    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    cancel_ = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    connect(ok_, &QPushButton::clicked, this, &Tfrm_Formul::accept);
    connect(cancel_, &QPushButton::clicked, this, &Tfrm_Formul::reject);
    connect(editor_, &QPlainTextEdit::textChanged, this, &Tfrm_Formul::updateCount);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(editor_);
    layout->addWidget(count_);
    layout->addWidget(buttons);
    resize(560, 380);
}

void Tfrm_Formul::prepare(TSCDKontak& element)
{
    element_ = &element;
    ok_->setText(dm_.language.caption(core::TXT(210)));
    cancel_->setText(dm_.language.caption(core::TXT(546)));
    CMacroEditor logic(dm_, element);
    logic.prepare();
    {
        const QSignalBlocker block(editor_);
        editor_->setPlainText(logic.text());
    }
    updateCount();
    if (help_)
        help_->showBeside(dm_, this, instructionHelp(dm_.language, element.KTipID));
    editor_->setFocus();
}

void Tfrm_Formul::showFor(TSCDKontak& element)
{
    prepare(element);
    exec();
}

void Tfrm_Formul::updateCount()
{
    count_->setText(dm_.language.caption(core::TXT(776)) + QString::number(CMacroEditor::count(editor_->toPlainText())));
}

bool Tfrm_Formul::eventFilter(QObject* watched, QEvent* event)
{
    // A key press marks the project as modified before the text is stored. The event is passed on,
    // so the editor still handles the key.
    if (watched == editor_ && event->type() == QEvent::KeyPress)
        dm_.state().projectModified = true;
    return QDialog::eventFilter(watched, event);
}

void Tfrm_Formul::accept()
{
    if (!element_)
        return QDialog::reject();
    if (!CMacroEditor(dm_, *element_).store(editor_->toPlainText())) {
        prompts_.message(dm_.language.caption(core::TXT(3151)), platform::Prompts::Icon::Warning);
        return; // the dialog stays open with the code as typed
    }
    QDialog::accept();
}

} // namespace ladder
