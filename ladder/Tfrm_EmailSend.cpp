#include "ladder/Tfrm_EmailSend.h"

#include "core/TDM1.h"
#include "core/Texts.h"
#include "ladder/HelpPanel.h"
#include "ladder/InstructionTexts.h"
#include "ladder/LadderShapes.h"
#include "platform/prompts/Prompts.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace ladder {

namespace {

constexpr int kMessageRoom = 255;
// One less than the room the counter starts from, so a message that can be stored shows at least 1
// left.
constexpr int kMessageBytes = 254;

// Every code has two characters; editorboya() relies on that for the length of its spans.
const char* const kCodes[] = {"MI", "MF", "QP", "IP", "MB", "SB", "TM", "TV", "SI", "MW"};

} // namespace

int EmailEditor::karhesapla(const QString& message)
{
    // The row keeps 250 characters: the count reaches 0 where either limit is passed, so a
    // count of at least 1 is exactly a message that OK stores.
    const QString stored = toStoredText(message);
    const int bytesLeft = kMessageRoom - int(stored.toUtf8().size());
    const int charactersLeft = kInstructionTextLength + 1 - int(stored.size());
    return std::min(bytesLeft, charactersLeft);
}

bool EmailEditor::messageFits(const QString& message)
{
    const QString stored = toStoredText(message);
    // Both limits are needed: 130 letters of two bytes each stay within the character limit but
    // take at least 260 bytes.
    return stored.size() <= kInstructionTextLength && stored.toUtf8().size() <= kMessageBytes;
}

std::vector<TextSpan> EmailEditor::editorsiyaboya(const QString& message)
{
    return {TextSpan{0, int(message.size()), false, QColor(Qt::black)}};
}

std::vector<TextSpan> EmailEditor::editorboya(const QString& message)
{
    std::vector<TextSpan> out;
    // In "xMI[12]" the code MI is found at index 1 and gives the span {1, 2}.
    for (const char* code : kCodes)
        for (qsizetype p = message.indexOf(QLatin1String(code), 1); p >= 0; p = message.indexOf(QLatin1String(code), p + 1))
            out.push_back(TextSpan{int(p), 2, true, QColor(Qt::black)});
    return out;
}

std::vector<TextSpan> EmailEditor::paranteziciboya(const QString& message)
{
    std::vector<TextSpan> out;
    // The search goes on just after the opening bracket, not after the closing one. "x[[5]"
    // therefore gives first "[5" in red (start 2, length 2) and then "5" in green (start 3, length
    // 1), which is painted over it.
    for (qsizetype a = message.indexOf(QLatin1Char('['), 1); a >= 0; a = message.indexOf(QLatin1Char('['), a + 1)) {
        const qsizetype b = message.indexOf(QLatin1Char(']'), a + 1);
        // When no closing bracket follows this one, none follows a later one either, so the scan
        // can end.
        if (b < 0)
            break;
        const QString inside = message.mid(a + 1, b - a - 1);
        if (inside.isEmpty())
            continue;
        bool number = true;
        for (QChar c : inside)
            number = number && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        out.push_back(TextSpan{int(a + 1), int(inside.size()), true, number ? QColor(Qt::darkGreen) : QColor(Qt::red)});
    }
    return out;
}

std::vector<TextSpan> EmailEditor::spans(const QString& message)
{
    // The order matters because a later span replaces the format of an earlier one. The black run
    // comes first and wipes the colours left from the previous text.
    std::vector<TextSpan> out = editorsiyaboya(message);
    for (const TextSpan& s : editorboya(message))
        out.push_back(s);
    for (const TextSpan& s : paranteziciboya(message))
        out.push_back(s);
    return out;
}

void EmailEditor::prepare()
{
    forcePlaceholderBoxes(dm_, element_);
    InstructionTextRows(dm_, element_.KId).createWhenMissing({1, 2, 3});
}

QString EmailEditor::recipient() const { return InstructionTextRows(dm_, element_.KId).text(1); }
QString EmailEditor::subject() const { return InstructionTextRows(dm_, element_.KId).text(2); }
QString EmailEditor::message() const { return fromStoredText(InstructionTextRows(dm_, element_.KId).text(3)); }

bool EmailEditor::store(const QString& recipient, const QString& subject, const QString& message)
{
    // All three texts are checked before the first write, so a refusal leaves the rows as they
    // were.
    if (!messageFits(message) || recipient.size() > kInstructionTextLength || subject.size() > kInstructionTextLength)
        return false;
    InstructionTextRows rows(dm_, element_.KId);
    // One transaction for the three rows, so that they change together.
    db::Transaction tx(dm_.D1);
    rows.setText(1, recipient);
    rows.setText(2, subject);
    rows.setText(3, toStoredText(message));
    tx.commit();
    dm_.state().projectModified = true;
    return true;
}

Tfrm_EmailSend::Tfrm_EmailSend(core::TDM1& dm, platform::Prompts& prompts, TForm6* help, QWidget* parent)
    : QDialog(parent), dm_(dm), prompts_(prompts), help_(help)
{
    setObjectName(QStringLiteral("frm_EmailSend"));
    auto* grid = new QGridLayout;
    recipientLabel_ = new QLabel(this);
    subjectLabel_ = new QLabel(this);
    messageLabel_ = new QLabel(this);
    count_ = new QLabel(this);
    recipient_ = new QLineEdit(this);
    subject_ = new QLineEdit(this);
    recipient_->setMaxLength(kInstructionTextLength);
    subject_->setMaxLength(kInstructionTextLength);
    message_ = new QTextEdit(this);
    message_->setAcceptRichText(false);
    grid->addWidget(recipientLabel_, 0, 0);
    grid->addWidget(recipient_, 0, 1);
    grid->addWidget(subjectLabel_, 1, 0);
    grid->addWidget(subject_, 1, 1);
    grid->addWidget(messageLabel_, 2, 0);
    grid->addWidget(count_, 2, 1);
    grid->addWidget(message_, 3, 0, 1, 2);
    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    cancel_ = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    connect(ok_, &QPushButton::clicked, this, &Tfrm_EmailSend::accept);
    connect(cancel_, &QPushButton::clicked, this, &Tfrm_EmailSend::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    resize(520, 360);
    connect(message_, &QTextEdit::textChanged, this, [this] {
        // Above the room only the counter is refreshed; the text keeps the formats it has.
        if (EmailEditor::karhesapla(message_->toPlainText()) >= 0)
            recolour();
        updateCount();
    });
}

void Tfrm_EmailSend::prepare(TSCDKontak& element)
{
    element_ = &element;
    setWindowTitle(dm_.language.caption(core::TXT(573)));
    recipientLabel_->setText(dm_.language.caption(core::TXT(574)));
    subjectLabel_->setText(dm_.language.caption(core::TXT(575)));
    messageLabel_->setText(dm_.language.caption(core::TXT(576)));
    ok_->setText(dm_.language.caption(core::TXT(210)));
    cancel_->setText(dm_.language.caption(core::TXT(546)));
    EmailEditor logic(dm_, element);
    logic.prepare();
    recipient_->setText(logic.recipient());
    subject_->setText(logic.subject());
    {
        const QSignalBlocker block(message_);
        message_->setPlainText(logic.message());
    }
    recolour();
    updateCount();
    if (help_)
        help_->showBeside(dm_, this, instructionHelp(dm_.language, element.KTipID));
    recipient_->setFocus();
}

void Tfrm_EmailSend::showFor(TSCDKontak& element)
{
    prepare(element);
    exec();
}

void Tfrm_EmailSend::updateCount()
{
    count_->setText(dm_.language.caption(core::TXT(777)) + QString::number(EmailEditor::karhesapla(message_->toPlainText()))
                    + QLatin1Char(')'));
}

void Tfrm_EmailSend::recolour()
{
    const QString text = message_->toPlainText();
    // Applying a format also counts as a change of the document, so without the blocker recolour()
    // would call itself through textChanged.
    const QSignalBlocker block(message_);
    QTextCursor keep = message_->textCursor();
    const int position = keep.position(), anchor = keep.anchor();
    QTextCursor c(message_->document());
    for (const TextSpan& s : EmailEditor::spans(text)) {
        // Offsets in the plain text serve as cursor positions, since a line break is one character
        // in both.
        c.setPosition(s.start);
        c.setPosition(s.start + s.length, QTextCursor::KeepAnchor);
        QTextCharFormat f;
        f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
        f.setForeground(s.colour);
        c.setCharFormat(f);
    }
    // Anchor first, then position: this restores the selection with its direction, so typing goes
    // on where it was.
    keep.setPosition(anchor);
    keep.setPosition(position, QTextCursor::KeepAnchor);
    message_->setTextCursor(keep);
}

void Tfrm_EmailSend::accept()
{
    if (!element_)
        return QDialog::reject();
    EmailEditor logic(dm_, *element_);
    if (!logic.store(recipient_->text(), subject_->text(), message_->toPlainText())) {
        prompts_.message(dm_.language.caption(core::TXT(3150)), platform::Prompts::Icon::Warning);
        return; // the dialog stays open with the text as typed
    }
    QDialog::accept();
}

} // namespace ladder
