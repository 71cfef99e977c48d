#include "ladder/TfrmFBParams.h"

#include "ladder/HelpPanel.h"

#include "core/ColumnFit.h"
#include "core/ProjectSchema.h"
#include "core/TDM1.h"
#include "core/Texts.h"
#include "ladder/LadderShapes.h"
#include "ladder/Pickers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyle>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ladder {

using core::TXT;

BoxParameterList::BoxParameterList(core::TDM1& dm, OperandAsk ask, SubprogramPicker& subprograms)
    : dm_(dm), ask_(std::move(ask)), subprograms_(subprograms)
{
}

// The element is borrowed and must stay alive while edits can arrive. The rows are a copy owned by
// the list and must be in box order.
void BoxParameterList::setElement(TSCDKontak* element, std::vector<FBParamRow> rows)
{
    element_ = element;
    rows_ = std::move(rows);
}

// Splits at the first row that is not "In". In, In, Out gives (0,2) and (2,1); In, Out, In gives
// (0,1) and (1,2), as a later In stays in the second block. An empty block yields no span, so no
// rows yield no spans.
std::vector<std::pair<int, int>> BoxParameterList::directionSpans(const std::vector<FBParamRow>& rows)
{
    const int n = int(rows.size());
    int firstOut = 0;
    while (firstOut < n && rows[size_t(firstOut)].direction == QStringLiteral("In"))
        ++firstOut;
    std::vector<std::pair<int, int>> spans;
    if (firstOut > 0)
        spans.emplace_back(0, firstOut);
    if (firstOut < n)
        spans.emplace_back(firstOut, n - firstOut);
    return spans;
}

void BoxParameterList::editRow(int i, Trigger trigger)
{
    // The index must exist both among the element's boxes and among the rows, because an edit
    // writes to both.
    if (!element_ || i < 0 || i >= element_->ParSayisi() || i >= int(rows_.size()))
        return;
    if (element_->KTipID == kSubprogramCallKid)
        pickSubprogram(i);
    else
        editOperand(i, trigger);
}

void BoxParameterList::editOperand(int i, Trigger trigger)
{
    // This reference is held while the callback runs, so the callback must not replace the
    // element's boxes.
    TKontakParametre& b = element_->box(i);
    TOprData in;
    in.OPS = b.OPS;
    in.Opr = b.Opr;
    in.Oprid = b.Oprid;
    in.AdresStr = b.AdresStr;
    in.Aciklama = b.Aciklama;
    in.LabelID = b.aciklama_id;
    b.Secili = true;
    element_->refresh();
    // Without a callback the input counts as the answer, so the same operand is stored again.
    const TOprData out = ask_ ? ask_(in) : in;
    // A double click that leaves an operand never entered stores nothing.
    const bool store = !(trigger == Trigger::DoubleClick && out.AdresStr == core::schema::kNotEntered);
    if (store) {
        try {
            // The counts and the parameter row belong to one transaction, and the box is assigned
            // only after the commit, so an exception skips the assignments. The old operand is
            // released before the new one is counted; when both are the same, the second call
            // leaves it counted.
            db::Transaction tx(dm_.D1);
            dm_.usedset(in.Opr, in.AdresStr, 0);
            dm_.usedset(out.Opr, out.AdresStr, 1);
            dm_.DBParUpdate(element_->KId, b.pid, out.AdresStr, out.Opr, out.Oprid);
            tx.commit();
            b.AdresStr = out.AdresStr;
            b.Oprid = out.Oprid;
            b.Opr = out.Opr;
            b.Aciklama = out.Aciklama;
        } catch (const db::Error&) {
            // the box keeps what its row holds
        }
    }
    // Reached after a store, a skipped store and a failed one alike. The row is then copied from
    // the box, so it shows the new operand only if that was stored.
    b.Secili = false;
    element_->refresh();
    rows_[size_t(i)].Opr = b.Opr;
    rows_[size_t(i)].AdresStr = b.AdresStr;
}

void BoxParameterList::pickSubprogram(int i)
{
    // In Layerindex order, so that a row number is the subprogram's number.
    std::vector<std::pair<int, QString>> layers;
    // The rowid settles the order of layers that share a Layerindex.
    db::Query q(dm_.D1, QStringLiteral("SELECT Layerindex, LayerAd FROM Layerlist ORDER BY Layerindex, rowid"));
    q.open();
    for (const db::Row& r : q.rows())
        layers.emplace_back(r.asInteger(QStringLiteral("Layerindex")), r.asString(QStringLiteral("LayerAd")));
    const QString answer = subprograms_.pickSubprogram(layers);
    bool ok = false;
    const int row = answer.toInt(&ok, 10);
    // An answer that is not a decimal number, such as an empty one, or is negative leaves the box
    // as it was; "0" is a valid choice.
    if (!ok || row < 0)
        return;
    TKontakParametre& b = element_->box(i);
    // Converting back from the number normalises the text: an answer of "07" is stored as "7".
    const QString number = QString::number(row);
    try {
        db::Transaction tx(dm_.D1);
        dm_.usedset(b.Opr, b.AdresStr, 0); // an operand stored before gives up its count
        dm_.DBParUpdate(element_->KId, b.pid, number, core::schema::kConstantOpr, core::schema::kConstantOprid);
        tx.commit();
    } catch (const db::Error&) {
        return;
    }
    // The box changes only after the commit; the failure path has returned already, leaving box
    // and row as they were.
    b.AdresStr = number;
    b.Oprid = core::schema::kConstantOprid;
    b.Opr = core::schema::kConstantOpr;
    b.Aciklama = QString();
    element_->refresh();
    rows_[size_t(i)].Opr = b.Opr;
    rows_[size_t(i)].AdresStr = b.AdresStr;
}

// ---- Dialog ------------------------------------------------------------------------------

TfrmFBParams::TfrmFBParams(core::TDM1& dm, BoxParameterList::OperandAsk ask, SubprogramPicker& subprograms,
                           QWidget* parent)
    : QDialog(parent), dm_(dm), list_(dm, std::move(ask), subprograms), grid_(new QTableWidget(this))
{
    setObjectName(QStringLiteral("frmFBParams"));
    grid_->setObjectName(QStringLiteral("AdvStringGrid1"));
    grid_->setColumnCount(4);
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers); // typed text would not be stored
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    const int widths[4] = {44, 51, 48, 221};
    for (int c = 0; c < 4; ++c)
        grid_->setColumnWidth(c, widths[c]);
    // The filter sees Enter and Escape before the table does.
    grid_->installEventFilter(this);
    auto* ok = new QPushButton(this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(grid_, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { editGridRow(row + 1, BoxParameterList::Trigger::DoubleClick); });
}

void TfrmFBParams::prepare(TSCDKontak& element, const std::vector<FBParamRow>& rows)
{
    // Must come before fill, which draws the list's copy of the rows and not the argument.
    list_.setElement(&element, rows);
    setWindowTitle(dm_.language.caption(TXT(264)));
    if (auto* ok = findChild<QPushButton*>(QStringLiteral("BitBtn1")))
        ok->setText(dm_.language.caption(TXT(210)));
    grid_->setHorizontalHeaderLabels({dm_.language.caption(TXT(260)), dm_.language.caption(TXT(261)),
                                      dm_.language.caption(TXT(262)), dm_.language.caption(TXT(263))});
    fill();
}

void TfrmFBParams::showFor(TSCDKontak& element, const std::vector<FBParamRow>& rows)
{
    prepare(element, rows);
    if (helpPanel_)
        helpPanel_->showBeside(dm_, this, instructionHelp(dm_.language, element.KTipID));
    exec();
}

void TfrmFBParams::fill()
{
    const std::vector<FBParamRow>& rows = list_.rows();
    grid_->clearSpans();
    grid_->clearContents();
    grid_->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const FBParamRow& row = rows[size_t(r)];
        auto centred = [](const QString& t) {
            auto* item = new QTableWidgetItem(t);
            item->setTextAlignment(Qt::AlignCenter);
            return item;
        };
        grid_->setItem(r, 0, centred(row.direction));
        grid_->setItem(r, 1, centred(row.Opr));
        grid_->setItem(r, 2, centred(row.AdresStr));
        grid_->setItem(r, 3, new QTableWidgetItem(row.caption));
        // The ellipsis of the operand cell.
        auto* cell = new QWidget;
        auto* h = new QHBoxLayout(cell);
        h->setContentsMargins(0, 0, 0, 0);
        h->addStretch();
        auto* button = new QToolButton(cell);
        button->setObjectName(QStringLiteral("ellipsis%1").arg(r + 1));
        button->setText(QStringLiteral("…"));
        h->addWidget(button);
        connect(button, &QToolButton::clicked, this,
                [this, r] { editGridRow(r + 1, BoxParameterList::Trigger::Ellipsis); });
        grid_->setCellWidget(r, 1, cell);
    }
    for (const auto& [first, count] : BoxParameterList::directionSpans(rows))
        if (count > 1)
            grid_->setSpan(first, 0, count, 1);
    fitColumns();
}

void TfrmFBParams::fitColumns()
{
    // The ellipsis stands over the right end of the operand cell, beside its text.
    int ellipsis = 0;
    for (int r = 0; r < grid_->rowCount(); ++r)
        if (QWidget* w = grid_->cellWidget(r, 1))
            ellipsis = std::max(ellipsis, w->sizeHint().width());
    int operand = 0;
    const QFontMetrics fm(grid_->font());
    for (int r = 0; r < grid_->rowCount(); ++r)
        if (const QTableWidgetItem* it = grid_->item(r, 1))
            operand = std::max(operand, fm.horizontalAdvance(it->text()));
    core::fitColumnsToText(grid_);
    const int need = operand + ellipsis + 2 * grid_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid_) + 4;
    if (grid_->columnWidth(1) < need)
        grid_->setColumnWidth(1, need);
    // The dialog grows with its columns, so they are seen whole.
    int total = 2 * grid_->frameWidth() + grid_->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < grid_->columnCount(); ++c)
        total += grid_->columnWidth(c);
    grid_->setMinimumWidth(total);
}

void TfrmFBParams::editGridRow(int gridRow, BoxParameterList::Trigger trigger)
{
    const int i = gridRow - 1;
    list_.editRow(i, trigger);
    if (i < 0 || i >= int(list_.rows().size()))
        return;
    grid_->item(i, 1)->setText(list_.rows()[size_t(i)].Opr);
    grid_->item(i, 2)->setText(list_.rows()[size_t(i)].AdresStr);
    fitColumns();
    grid_->setCurrentCell(i, 2);
}

bool TfrmFBParams::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            editGridRow(grid_->currentRow() + 1, BoxParameterList::Trigger::Enter);
            // Consuming the key keeps Enter from also pressing the dialog's default button.
            return true;
        }
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace ladder
