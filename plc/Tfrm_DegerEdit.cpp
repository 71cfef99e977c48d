/*
 * Edits one operand value in a reusable tool window that is hidden rather than destroyed. The
 * opener fills the public fields, then formtazele() turns them into a caption, a panel and a
 * window size. Button, keypad and Enter all end in write(), which checks the text and passes it to
 * the simulator or the online link through the hooks. open() and release() move the window between
 * a temporary owner and its default parent.
 */
#include "plc/Tfrm_DegerEdit.h"

#include "plc/OperandValues.h"

#include "core/Language.h"
#include "platform/prompts/Prompts.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using core::TXT;

namespace plc {

namespace {

// Kept as one constant because setParent() replaces the window flags: open() and release() must
// pass the same set again, or the editor would lose its tool-window look.
const Qt::WindowFlags kFlags = Qt::Tool | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint |
                               Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

} // namespace

TfrmDegerEdit::TfrmDegerEdit(const core::Language& language, platform::Prompts& prompts, QWidget* parent)
    : QDialog(parent, kFlags), language_(language), prompts_(prompts), defaultParent_(parent)
{
    setObjectName(QStringLiteral("frmDegerEdit"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    label_ = new QLabel(this);
    label_->setAlignment(Qt::AlignCenter);
    QFont f = label_->font();
    f.setBold(true);
    label_->setFont(f);
    layout->addWidget(label_);

    bitPanel_ = new QWidget(this);
    auto* bitLayout = new QVBoxLayout(bitPanel_);
    bitLayout->setContentsMargins(0, 0, 0, 0);
    bitButton_ = new QPushButton(bitPanel_);
    bitButton_->setObjectName(QStringLiteral("bitButton"));
    // In a dialog, Enter clicks an auto-default button. With this off here and on the keypad keys,
    // Enter in the edit only writes the value.
    bitButton_->setAutoDefault(false);
    bitLayout->addWidget(bitButton_);
    connect(bitButton_, &QPushButton::clicked, this, [this] { bitClick(); });
    layout->addWidget(bitPanel_);

    numberPanel_ = new QWidget(this);
    auto* numberLayout = new QVBoxLayout(numberPanel_);
    numberLayout->setContentsMargins(0, 0, 0, 0);
    edit_ = new QLineEdit(numberPanel_);
    edit_->setObjectName(QStringLiteral("valueEdit"));
    edit_->setAlignment(Qt::AlignRight);
    connect(edit_, &QLineEdit::returnPressed, this, [this] { enterPressed(); });
    numberLayout->addWidget(edit_);
    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    const char* const keys[] = {"7", "8", "9", "4", "5", "6", "1", "2", "3", "0", "-", ".", "<", "Enter"};
    int n = 0;
    for (const char* k : keys) {
        auto* b = new QPushButton(QString::fromLatin1(k), numberPanel_);
        b->setFocusPolicy(Qt::NoFocus);   // the edit keeps the focus the keys type into
        b->setAutoDefault(false);
        const QString text = QString::fromLatin1(k);
        connect(b, &QPushButton::clicked, this, [this, text] { keypad(text); });
        // Only the single-cell keys advance n. "<" is number 12 and lands in row 4, column 0;
        // Enter then sees n = 13, so it takes row 4 too and spans columns 1 and 2.
        if (text == QLatin1String("Enter")) {
            grid->addWidget(b, n / 3, 1, 1, 2);
        } else {
            grid->addWidget(b, n / 3, n % 3);
            ++n;
        }
        keys_ << b;
    }
    numberLayout->addLayout(grid);
    layout->addWidget(numberPanel_);
    formtazele();
}

QPushButton* TfrmDegerEdit::key(const QString& text) const
{
    for (QPushButton* b : keys_)
        if (b->text() == text)
            return b;
    return nullptr;
}

// The opener's EditTip wins when ElemandanAcildi is set; otherwise the operand table decides, with
// EditTip as the fallback while no hook is installed.
int TfrmDegerEdit::kind() const
{
    if (ElemandanAcildi)
        return EditTip;
    return hooks.operandTableKind ? hooks.operandTableKind() : EditTip;
}

void TfrmDegerEdit::formtazele()
{
    const QString caption = OperandAdi + QLatin1Char(' ') + QString::number(EditEleman);
    label_->setText(caption);
    setWindowTitle(caption);
    // Any kind other than 1 gets the numeric panel, including the initial 0 the constructor meets.
    const bool bit = kind() == 1;
    bitPanel_->setVisible(bit);
    numberPanel_->setVisible(!bit);
    QPalette p = label_->palette();
    if (bit) {
        // Only the exact text "1" counts as on: it gives a green label and offers Reset. Anything
        // else, an empty text included, gives a red label and offers Set.
        const bool on = DegerMetni == QLatin1String("1");
        bitButton_->setText(on ? QStringLiteral("Reset") : QStringLiteral("Set"));
        p.setColor(QPalette::WindowText, on ? QColor(0, 128, 0) : QColor(255, 0, 0));
        setFixedSize(kBitWidth, kBitHeight);
    } else {
        p.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
        edit_->setText(DegerMetni);
        setFixedSize(kNumberWidth, kNumberHeight);
    }
    label_->setPalette(p);
}

void TfrmDegerEdit::open(QWidget* owner)
{
    QWidget* want = owner ? owner : defaultParent_;
    // Reparenting hides a window, so it is done only when the owner really changes, and show()
    // follows below.
    if (parentWidget() != want)
        setParent(want, kFlags);
    // Must run before the centring, which uses the width and height that the chosen panel fixes
    // here.
    formtazele();
    if (!placed_) {
        // Centred on the screen the first time; afterwards where the user left it.
        placed_ = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    activateWindow();
    if (numberPanel_->isVisible())
        edit_->setFocus();
}

// Qt deletes children with their parent, so an owner that is about to be destroyed must release
// the editor first.
void TfrmDegerEdit::release()
{
    hide();
    if (parentWidget() != defaultParent_)
        setParent(defaultParent_, kFlags);
}

void TfrmDegerEdit::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    formtazele();
}

// A running simulation takes the value even when PLCYaz is set. The target is checked before the
// text, so with nowhere to write no message appears. True means the value was passed on, not that
// a controller has confirmed it.
bool TfrmDegerEdit::write(const QString& text)
{
    const bool sim = hooks.simulationRunning && hooks.simulationRunning();
    if (!sim && !PLCYaz)
        return false;   // nowhere to write
    if (!isValueText(EditAlanNo, text)) {
        prompts_.message(language_.caption(TXT(4161)), platform::Prompts::Icon::Warning);
        return false;
    }
    if (sim) {
        if (hooks.SimDegerYaz)
            hooks.SimDegerYaz(EditAlanNo, EditEleman, text);
    } else if (hooks.DegerYaz) {
        hooks.DegerYaz(EditAlanNo, EditEleman, text);
    }
    return true;
}

void TfrmDegerEdit::bitClick()
{
    bool ok = false;
    const int current = DegerMetni.toInt(&ok, 10);
    // Flips the lowest bit and keeps eight bits: "0" gives 1, "1" gives 0, "5" gives 4. Text that
    // is no decimal number counts as 0 and gives 1.
    const int value = ((ok ? current : 0) ^ 1) & 0xFF;
    const QString text = QString::number(value);
    if (!write(text))
        return;
    // Updated only after an accepted write, so the next click toggles from the value last sent.
    DegerMetni = text;
    formtazele();
}

void TfrmDegerEdit::enterPressed()
{
    // The selection makes the next typed character replace the whole value: after "12" and Enter,
    // the key 7 leaves "7".
    edit_->selectAll();
    write(edit_->text());
}

void TfrmDegerEdit::keypad(const QString& key)
{
    if (key == QLatin1String("Enter")) {
        enterPressed();
        return;
    }
    // The keypad buttons take no focus, so the line edit in use is still the focus widget here;
    // edit_ serves when there is none.
    QLineEdit* target = qobject_cast<QLineEdit*>(focusWidget());
    if (!target)
        target = edit_;
    if (key == QLatin1String("<"))
        target->backspace();
    else
        target->insert(key);   // "." types the program's decimal point
}

} // namespace plc
