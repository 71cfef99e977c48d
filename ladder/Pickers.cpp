/*
 * Runs three modal pick lists, two of which share a grid with type-ahead. In each, prepare()
 * resets result, exec() blocks until a key, a button or a double click closes the dialog, and the
 * pick function returns result. In the shared grid the event filter gives a key first to handleKey
 * and then to the type-ahead, whose number selects a row. The kid travels as text in a hidden
 * column, from setRows to selectedKid. TfrmKomutSec needs setPickerRows before it is shown, while
 * the other two fill their rows in prepare().
 */
#include "ladder/Pickers.h"

#include "core/TDM1.h"
#include "core/Texts.h"
#include "ladder/ImageLists.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ladder {

using core::TXT;

// ---- Type-ahead --------------------------------------------------------------------------

PickerTypeAhead::PickerTypeAhead(Clock clock) : clock_(std::move(clock))
{
    // The lambda shares ownership of the timer, so copies of the clock count from the same start
    // and the timer lives as long as they do.
    if (!clock_) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        clock_ = [timer] { return timer->elapsed(); };
    }
}

// The 400 ms count from the first key of a burst, not from the latest one. "1" at 0 ms gives row
// 1, "2" at 300 ms gives row 12, and "5" at 450 ms starts a new buffer and gives row 5.
int PickerTypeAhead::key(const QString& character)
{
    const qint64 now = clock_();
    // The burst's timer clears the typing state 400 ms after its first key.
    if (typing_ && now - burstStart_ >= kBurstMs)
        typing_ = false;
    if (typing_) {
        buffer_ += character;
    } else {
        buffer_ = character;
        burstStart_ = now;
    }
    typing_ = true;
    // Digits only: Enter, Esc, blanks and letters make the buffer no number.
    for (const QChar c : buffer_)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    // The conversion still fails for an empty buffer or a number too large for an int; both ask
    // for row 0.
    bool ok = false;
    const int row = buffer_.toInt(&ok, 10);
    return ok ? row : 0;
}

// "12:x:7:9" gives 12 and 7: "x" is no number and "9" has no colon after it. An empty text splits
// into one piece and so gives an empty list.
std::vector<int> parseAlternatives(const QString& text)
{
    std::vector<int> out;
    const QStringList pieces = text.split(QLatin1Char(':'));
    for (int i = 0; i + 1 < pieces.size(); ++i) { // the last piece has no ":" after it
        bool ok = false;
        const int kid = pieces[i].toInt(&ok, 10);
        if (ok)
            out.push_back(kid);
    }
    return out;
}

InstructionPicker::~InstructionPicker() = default;
SubprogramPicker::~SubprogramPicker() = default;

// ---- Instruction grid --------------------------------------------------------------------

InstructionGridDialog::InstructionGridDialog(QWidget* parent) : QDialog(parent), grid_(new QTableWidget(this))
{
    grid_->setObjectName(QStringLiteral("AdvStringGrid1"));
    grid_->setColumnCount(4);
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int c = 0; c < 4; ++c)
        grid_->setColumnWidth(c, kPickerColumnWidths[size_t(c)]);
    // Column 3 holds the kid that selectedKid reads back; it is hidden but must stay filled.
    grid_->setColumnHidden(3, true);
    grid_->setFixedWidth(kPickerWidth);
    // The filter sees the keys before the grid acts on them, which lets the type-ahead replace the
    // grid's own keyboard search.
    grid_->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_);
    // The call is virtual: a picker that does not override doubleClicked ignores the double click.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { doubleClicked(); });
}

bool InstructionGridDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // This must come before the type-ahead: Enter reads the selected row here, and the
        // type-ahead below then turns the same key into row 0 and moves the selection. The dialog
        // may already be accepted or rejected when the code goes on.
        handleKey(key->key());
        // Enter and Esc get a fixed character, so they reach the type-ahead even if the event
        // carries no text, and make its buffer no number.
        QString text = key->text();
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            text = QStringLiteral("\r");
        else if (key->key() == Qt::Key_Escape)
            text = QStringLiteral("\x1b");
        if (text.isEmpty())
            return false; // arrows and paging move the selection as usual
        const int row = typeAhead_.key(text);
        // In an empty grid even row 0 fails this test, so no missing row is selected.
        if (row < grid_->rowCount()) { // a row beyond the last keeps the selection
            grid_->selectRow(row);
            grid_->setCurrentCell(row, 0);
            grid_->scrollToItem(grid_->item(row, 0), QAbstractItemView::PositionAtTop);
        }
        return true; // no keyboard search of the grid's own
    }
    return QDialog::eventFilter(watched, event);
}

void InstructionGridDialog::setRows(const std::vector<PickerRow>& rows, const ImageLists* pictures)
{
    grid_->clearContents();
    int n = 0;
    // Empty entries are counted out first, so the grid gets exactly as many rows as the loop below
    // fills.
    for (const PickerRow& r : rows)
        if (!r.isEmpty())
            ++n;
    grid_->setRowCount(n);
    // Rows are numbered anew without the empty entries, so the number shown in column 0 is the one
    // to type for that row. If the second of three entries is empty, the third is shown as 1.
    int i = 0;
    for (const PickerRow& r : rows) {
        if (r.isEmpty())
            continue;
        grid_->setItem(i, 0, new QTableWidgetItem(QString::number(i)));
        auto* name = new QTableWidgetItem(r.name);
        // An index outside the list, such as -1 for no picture, leaves the name without an icon.
        if (pictures && r.iconIndex >= 0 && r.iconIndex < int(pictures->Image_Icons.size()))
            name->setIcon(QIcon(pictures->Image_Icons[size_t(r.iconIndex)]));
        grid_->setItem(i, 1, name);
        grid_->setItem(i, 2, new QTableWidgetItem(r.hint));
        grid_->setItem(i, 3, new QTableWidgetItem(r.kid));
        ++i;
    }
    if (n > 0)
        grid_->selectRow(0);
    fitNames();
}

void InstructionGridDialog::fitNames()
{
    // The name column is as wide as the longest name of the current language with its
    // icon, never narrower than its standard width; the list widens with it.
    const QFontMetrics metrics(grid_->font());
    // Room on both sides of the text: a focus margin of 2 pixels gives 2 * (2 + 1) + 6 = 12.
    const int margins = 2 * (grid_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid_) + 1) + 6;
    int widest = kPickerColumnWidths[1];
    for (int row = 0; row < grid_->rowCount(); ++row) {
        const QTableWidgetItem* item = grid_->item(row, 1);
        if (!item)
            continue;
        int width = metrics.horizontalAdvance(item->text()) + margins;
        if (!item->icon().isNull())
            width += grid_->iconSize().width() + 4;
        widest = qMax(widest, width);
    }
    grid_->setColumnWidth(1, widest);
    // The list grows by exactly what the name column gained: a column 50 pixels over its standard
    // width makes the list kPickerWidth + 50. As widest starts at the standard width, the list
    // never gets narrower than kPickerWidth.
    grid_->setFixedWidth(kPickerWidth + widest - kPickerColumnWidths[1]);
    adjustSize();
}

// A row without a kid item, or with a text that is no number, counts as no choice, so callers need
// to test for -1 alone.
int InstructionGridDialog::selectedKid() const
{
    const int row = grid_->currentRow();
    const QTableWidgetItem* item = row >= 0 ? grid_->item(row, 3) : nullptr;
    bool ok = false;
    const int kid = item ? item->text().toInt(&ok, 10) : 0;
    return ok ? kid : -1;
}

// ---- TfrmKomutSec ------------------------------------------------------------------------

TfrmKomutSec::TfrmKomutSec(core::TDM1& dm, QWidget* parent) : InstructionGridDialog(parent), dm_(dm)
{
    setObjectName(QStringLiteral("frmKomutSec"));
}

void TfrmKomutSec::setPickerRows(const std::vector<PickerRow>& rows, const ImageLists* pictures)
{
    setRows(rows, pictures);
}

void TfrmKomutSec::prepare()
{
    // Reset before each show, so closing the window without a pick returns -1 and not the previous
    // choice. The rows are left as setPickerRows made them.
    result = -1;
    setWindowTitle(dm_.language.caption(TXT(268)));
}

int TfrmKomutSec::pickInstruction()
{
    prepare();
    exec();
    return result;
}

void TfrmKomutSec::handleKey(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        const int kid = selectedKid();
        if (kid == -1)
            return; // nothing to pick
        result = kid;
        accept();
    } else if (key == Qt::Key_Escape) {
        result = -1;
        reject();
    }
}

// ---- TfrmAltKomutSec ---------------------------------------------------------------------

TfrmAltKomutSec::TfrmAltKomutSec(core::TDM1& dm, const ImageLists* pictures, QWidget* parent)
    : InstructionGridDialog(parent), dm_(dm), pictures_(pictures)
{
    setObjectName(QStringLiteral("frmAltKomutSec"));
}

void TfrmAltKomutSec::komutekle(const QString& kidText)
{
    bool ok = false;
    const int kid = kidText.toInt(&ok, 10);
    if (!ok)
        return;
    // If several rows carry the same kid, the one with the lowest rowid supplies the texts.
    db::Query q(dm_.s1, QStringLiteral("SELECT kid, Adid FROM kntks WHERE kid = ? ORDER BY rowid LIMIT 1"));
    q.open({kid});
    if (q.eof())
        return;
    const core::LangFade text = dm_.language.LangVer(q.row().asInteger(QStringLiteral("Adid")));
    // Without pictures the index is -1, which setRows shows as a name without an icon.
    const int icon = pictures_ ? ImageLists::mapped(pictures_->iconMap, kid) : -1;
    rows_.push_back(PickerRow{QString::number(rows_.size()), text.Caption, icon, text.Hint, QString::number(kid)});
}

void TfrmAltKomutSec::prepare(int kid)
{
    result = -1;
    setWindowTitle(dm_.language.caption(TXT(268)));
    // The dialog is reused, so the rows and the text of the previous instruction must go first;
    // with the catalogue closed the list then stays empty.
    rows_.clear();
    alternatives_.clear();
    if (dm_.s1.isOpen())
        alternatives_ = dm_.s1
                            .scalar(QStringLiteral("SELECT AlternatifK FROM kntks WHERE kid = ? AND KSection <> 999 "
                                                   "ORDER BY rowid LIMIT 1"),
                                    {kid})
                            .toString();
    // The rows keep the order of the alternatives text; komutekle drops kids that have no
    // catalogue row.
    for (int alternative : parseAlternatives(alternatives_))
        komutekle(QString::number(alternative));
    setRows(rows_, pictures_);
    // This has to follow setRows, which sets the row count to 0 for an empty list. The added row
    // has no items, so selectedKid returns -1 for it.
    if (rows_.empty()) // one empty row, nothing to pick
        grid()->setRowCount(1);
}

int TfrmAltKomutSec::pickAlternative(int kid)
{
    prepare(kid);
    exec();
    return result;
}

void TfrmAltKomutSec::handleKey(int key)
{
    // Esc is handled before the test for an empty list, so a picker without alternatives can still
    // be cancelled.
    if (key == Qt::Key_Escape) {
        result = -1;
        reject();
        return;
    }
    if (alternatives_.isEmpty() || rows_.empty())
        return;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        const int kid = selectedKid();
        if (kid == -1)
            return;
        result = kid;
        accept();
    }
}

void TfrmAltKomutSec::doubleClicked()
{
    // The same conditions as for Enter: the placeholder row of an empty list cannot be picked.
    if (alternatives_.isEmpty() || rows_.empty())
        return;
    const int kid = selectedKid();
    if (kid == -1)
        return;
    result = kid;
    accept();
}

// ---- TForm3 ------------------------------------------------------------------------------

TForm3::TForm3(QWidget* parent) : QDialog(parent), grid_(new QTableWidget(this))
{
    setObjectName(QStringLiteral("Form3"));
    // Without a close button the dialog is left by its buttons, a double click or Esc; Esc goes
    // through QDialog's own reject and leaves the "-1" set by prepare().
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
    grid_->setObjectName(QStringLiteral("StringGrid1"));
    grid_->setColumnCount(2);
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Button2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TForm3::okClicked);
    connect(cancel, &QPushButton::clicked, this, &TForm3::cancelClicked);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { rowDoubleClicked(row); });
}

void TForm3::prepare(const std::vector<std::pair<int, QString>>& rows)
{
    // The dialog is reused, so the last choice must not survive into a show that ends without one.
    result = QStringLiteral("-1");
    grid_->clearContents();
    grid_->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        grid_->setItem(i, 0, new QTableWidgetItem(QString::number(rows[size_t(i)].first)));
        grid_->setItem(i, 1, new QTableWidgetItem(rows[size_t(i)].second));
    }
    if (!rows.empty())
        grid_->selectRow(0);
}

QString TForm3::pickSubprogram(const std::vector<std::pair<int, QString>>& rows)
{
    prepare(rows);
    exec();
    return result;
}

void TForm3::okClicked()
{
    const int row = grid_->currentRow();
    // The result is the row's position, not the number shown in column 0: with rows (3, A) and (7,
    // B), choosing B gives "1". An empty list has no current row and gives "-1".
    result = row >= 0 ? QString::number(row) : QStringLiteral("-1");
    accept();
}

void TForm3::cancelClicked()
{
    result = QStringLiteral("-1");
    reject();
}

void TForm3::rowDoubleClicked(int row)
{
    if (row <= 0) // the first row answers only to OK
        return;
    result = QString::number(row);
    accept();
}

} // namespace ladder
