#include "ladder/Tfrm_message.h"

#include "core/TDM1.h"
#include "core/Texts.h"
#include "ladder/HelpPanel.h"
#include "ladder/LadderShapes.h"
#include "platform/prompts/Prompts.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace ladder {

namespace {

// The captions contain Turkish letters, so the literals have to be read as UTF-8.
QString S(const char* s) { return QString::fromUtf8(s); }

// The element's box indices in template order: port, line operand, column count.
QList<int> boxOrder(const TSCDKontak& e)
{
    QList<int> order;
    for (int i = 0; i < e.ParSayisi(); ++i)
        order << i;
    // Sorts indices rather than boxes, so the element itself is not touched. Boxes with the pids
    // 7, 5 and 6 give the order 1, 2, 0.
    std::sort(order.begin(), order.end(), [&](int a, int b) { return e.box(a).pid < e.box(b).pid; });
    return order;
}

TOprData operandOf(const TKontakParametre& b)
{
    TOprData d;
    d.OPS = b.OPS;
    d.Opr = b.Opr;
    d.Oprid = b.Oprid;
    d.AdresStr = b.AdresStr;
    d.Aciklama = b.Aciklama;
    d.LabelID = b.aciklama_id;
    return d;
}

} // namespace

// ---- MesPad's model ---------------------------------------------------------------------

QVariant MessageTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const QString cell = table_.cell(index.row() + 1, index.column() + 1);
    const bool variable = MessageTable::isVariableCell(cell);
    // A cell normally holds one character; a longer text that is not a variable is shown as a
    // control character in blue.
    const bool control = !variable && cell.size() > 1;
    switch (role) {
    case Qt::DisplayRole:
        return cell;
    case Qt::BackgroundRole:
        if (variable)
            return QColor(Qt::darkGreen);
        if (control)
            return QColor(Qt::blue);
        return {};
    case Qt::ForegroundRole:
        return variable || control ? QVariant(QColor(Qt::white)) : QVariant();
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return {};
    }
}

QVariant MessageTableModel::headerData(int section, Qt::Orientation, int role) const
{
    // The orientation is ignored, so rows and columns are both numbered from 1.
    return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
}

// ---- The variable dialog ------------------------------------------------------------------

Tfrm_mesdegisken::Tfrm_mesdegisken(core::TDM1& dm, platform::Prompts& prompts, OperandAsk ask, QWidget* parent)
    : QDialog(parent), dm_(dm), prompts_(prompts), ask_(std::move(ask))
{
    setObjectName(S("frm_mesdegisken"));
    setWindowTitle(S("Değişken"));
    pages_ = new QTabWidget(this);

    auto* bit = new QWidget;
    auto* bitForm = new QFormLayout(bit);
    off_ = new QLineEdit;
    on_ = new QLineEdit;
    off_->setMaxLength(kMessageMaxColumns);
    on_->setMaxLength(kMessageMaxColumns);
    bitForm->addRow(S("0"), off_);
    bitForm->addRow(S("1"), on_);
    pages_->addTab(bit, S("Binary text"));

    auto* number = new QWidget;
    auto* numberForm = new QFormLayout(number);
    format_ = new QComboBox;
    format_->addItems({S("Decimal"), S("Hex")});
    before_ = new QSpinBox;
    after_ = new QSpinBox;
    before_->setRange(0, 9);
    after_->setRange(0, 9);
    before_->setValue(1);
    fill_ = new QComboBox;
    fill_->addItems({S("-"), S("' '"), S("0")});
    sign_ = new QComboBox;
    sign_->addItems({S("+/-"), S("-"), S("yok")});
    numberForm->addRow(S("Format"), format_);
    numberForm->addRow(S("Tam"), before_);
    numberForm->addRow(S("Ondalık"), after_);
    numberForm->addRow(S("Dolgu"), fill_);
    numberForm->addRow(S("İşaret"), sign_);
    pages_->addTab(number, S("Sayı"));

    auto* list = new QWidget;
    auto* listLayout = new QVBoxLayout(list);
    list_ = new QListWidget;
    auto* listButtons = new QHBoxLayout;
    auto* insert = new QPushButton(S("+"));
    auto* remove = new QPushButton(S("-"));
    connect(insert, &QPushButton::clicked, this, &Tfrm_mesdegisken::insertEntry);
    connect(remove, &QPushButton::clicked, this, &Tfrm_mesdegisken::deleteEntry);
    listButtons->addWidget(insert);
    listButtons->addWidget(remove);
    listLayout->addWidget(list_);
    listLayout->addLayout(listButtons);
    pages_->addTab(list, S("Text listesi"));

    operandLabel_ = new QLabel;
    auto* operandButton = new QPushButton(S("..."));
    connect(operandButton, &QPushButton::clicked, this, &Tfrm_mesdegisken::chooseOperand);
    auto* operandRow = new QHBoxLayout;
    operandRow->addWidget(operandLabel_, 1);
    operandRow->addWidget(operandButton);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(S("Tamam"));
    buttons->button(QDialogButtonBox::Cancel)->setText(S("İptal"));
    connect(buttons, &QDialogButtonBox::accepted, this, &Tfrm_mesdegisken::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &Tfrm_mesdegisken::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(operandRow);
    layout->addWidget(pages_);
    layout->addWidget(buttons);
}

void Tfrm_mesdegisken::renumber()
{
    for (int i = 0; i < list_->count(); ++i) {
        QListWidgetItem* it = list_->item(i);
        // Items added from plain strings are not editable, so this has to run after each insertion
        // as well as to correct the numbers in the tool tips.
        it->setFlags(it->flags() | Qt::ItemIsEditable);
        it->setToolTip(QString::number(i + 1));
    }
}

void Tfrm_mesdegisken::prepare(int KId, int number, int line, int column)
{
    KId_ = KId;
    number_ = number;
    line_ = line;
    column_ = column;
    // The dialog is reused for one variable after another, so all fields go back to their defaults
    // before the stored ones are read.
    off_->clear();
    on_->clear();
    list_->clear();
    format_->setCurrentIndex(0);
    before_->setValue(1);
    after_->setValue(0);
    fill_->setCurrentIndex(0);
    sign_->setCurrentIndex(0);
    MessageStore store(dm_, KId);
    const std::optional<MessageVariableRow> v = store.variable(number);
    // A variable without a stored list starts with four empty entries.
    QStringList entries{QString(), QString(), QString(), QString()};
    operand_ = TOprData();
    if (v) {
        operand_.Opr = v->area;
        operand_.AdresStr = v->AdresStr;
        operand_.Oprid = v->Oprid;
        const MessageVariableFormat f = store.format(number);
        // Clamped so that a stored kind outside 0 to 2 still opens an existing tab.
        pages_->setCurrentIndex(std::clamp(v->kind, 0, 2));
        off_->setText(f.off);
        on_->setText(f.on);
        // A short code is filled up with zeros so that the five positions below can be read: "13"
        // becomes "13000", which is Hex with 3 digits before the point and 0 for the rest.
        const QString code = f.code.leftJustified(5, QLatin1Char('0'));
        format_->setCurrentIndex(code[0] == QLatin1Char('1') ? 1 : 0);
        // digitValue() gives -1 for a character that is no digit, and the lower bound turns that
        // into 0.
        before_->setValue(std::max(0, code[1].digitValue()));
        after_->setValue(std::max(0, code[2].digitValue()));
        fill_->setCurrentIndex(std::clamp(code[3].digitValue(), 0, 2));
        sign_->setCurrentIndex(std::clamp(code[4].digitValue(), 0, 2));
        if (v->kind == 2 && !f.entries.isEmpty())
            entries = f.entries;
    } else {
        // A new variable starts as MI 0 on the first tab.
        operand_.Opr = S("MI");
        operand_.AdresStr = S("0");
        operand_.Oprid = 999;
        pages_->setCurrentIndex(0);
    }
    list_->addItems(entries);
    renumber();
    operandLabel_->setText(operand_.Opr + QLatin1Char(' ') + operand_.AdresStr);
}

void Tfrm_mesdegisken::showFor(int KId, int number, int line, int column)
{
    prepare(KId, number, line, column);
    exec();
}

void Tfrm_mesdegisken::chooseOperand()
{
    // Works on a copy: the areas offered depend on the tab shown now, and operand_ itself is
    // replaced only by the answer.
    TOprData in = operand_;
    in.OPS = messageVariableOps(pages_->currentIndex());
    in.LabelID = 0;
    if (ask_)
        operand_ = ask_(in);
    operandLabel_->setText(operand_.Opr + QLatin1Char(' ') + operand_.AdresStr);
}

void Tfrm_mesdegisken::insertEntry()
{
    // The new entry goes below the current one. With nothing selected the current row is -1, so it
    // goes to the top.
    list_->insertItem(list_->currentRow() + 1, QString());
    renumber();
}

void Tfrm_mesdegisken::deleteEntry()
{
    // The last entry stays, so the list never becomes empty here.
    if (list_->count() <= 1)
        return;
    // takeItem() hands the item over to the caller, who must delete it. Without a selection the
    // first entry goes.
    delete list_->takeItem(std::max(0, list_->currentRow()));
    renumber();
}

void Tfrm_mesdegisken::accept()
{
    const int kind = pages_->currentIndex();
    MessageVariableFormat f;
    f.off = off_->text();
    f.on = on_->text();
    f.code = QString::number(format_->currentIndex()) + QString::number(before_->value()) +
             QString::number(after_->value()) + QString::number(fill_->currentIndex()) +
             QString::number(sign_->currentIndex());
    for (int i = 0; i < list_->count(); ++i)
        f.entries << list_->item(i)->text();
    if (const int why = MessageStore::refusal(kind, operand_, f)) {
        prompts_.message(dm_.language.caption(core::TXT(why)), platform::Prompts::Icon::Warning);
        return;
    }
    MessageStore store(dm_, KId_);
    // A variable that exists keeps the place it has in the project: the editor stores the
    // places of its table at OK.
    const std::optional<MessageVariableRow> before = store.variable(number_);
    store.saveVariable(number_, kind, operand_, before ? before->line : line_, before ? before->column : column_, f);
    QDialog::accept();
}

// ---- The editor ---------------------------------------------------------------------------

Tfrm_message::Tfrm_message(core::TDM1& dm, platform::Prompts& prompts, OperandAsk ask, TForm6* help, QWidget* parent)
    : QDialog(parent), dm_(dm), prompts_(prompts), ask_(std::move(ask)), help_(help)
{
    setObjectName(S("frm_message"));
    setWindowTitle(S("ASCII Protokol send"));
    tools_ = new QToolBar(this);
    auto tool = [&](const char* name, core::TextId text, void (Tfrm_message::*fn)()) {
        QAction* a = tools_->addAction(S(name));
        a->setObjectName(S(name));
        a->setProperty("textId", text.id);
        connect(a, &QAction::triggered, this, fn);
    };
    tool("Kopyala", core::TXT(3164), &Tfrm_message::copyCells);
    tool("Yapıştır", core::TXT(3165), &Tfrm_message::pasteCells);
    tool("Temizle", core::TXT(3166), &Tfrm_message::clearCells);
    tool("Değişken", core::TXT(3167), &Tfrm_message::editVariable);
    tool("Özel karakter", core::TXT(3168), &Tfrm_message::specialCharacter);
    tool("Satır ekle", core::TXT(3169), &Tfrm_message::insertLine);
    tool("Satır sil", core::TXT(3170), &Tfrm_message::deleteLine);
    tool("Sütun ekle", core::TXT(3171), &Tfrm_message::addColumn);
    tool("Sütun sil", core::TXT(3172), &Tfrm_message::removeColumn);

    model_ = new MessageTableModel(table_, this);
    pad_ = new QTableView(this);
    pad_->setObjectName(S("MesPad"));
    pad_->setModel(model_);
    pad_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pad_->horizontalHeader()->setDefaultSectionSize(34);
    pad_->installEventFilter(this);
    connect(pad_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        const int n = MessageTable::variableNumber(table_.cell(i.row() + 1, i.column() + 1));
        if (n > 0 && openVariable) {
            openVariable(n, i.row() + 1, table_.Startver(n, i.row() + 1));
            nola();
        }
    });

    port_ = new QLineEdit(this);
    lineOperand_ = new QLineEdit(this);
    port_->setReadOnly(true);
    lineOperand_->setReadOnly(true);
    auto* portButton = new QPushButton(S("..."), this);
    auto* lineButton = new QPushButton(S("..."), this);
    connect(portButton, &QPushButton::clicked, this, &Tfrm_message::choosePort);
    connect(lineButton, &QPushButton::clicked, this, &Tfrm_message::chooseLine);
    mode_ = new QLabel(this);
    auto* fields = new QHBoxLayout;
    fields->addWidget(new QLabel(S("Port"), this));
    fields->addWidget(port_);
    fields->addWidget(portButton);
    fields->addWidget(new QLabel(S("Satır No"), this));
    fields->addWidget(lineOperand_);
    fields->addWidget(lineButton);
    fields->addStretch();
    fields->addWidget(mode_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(S("Tamam"));
    buttons->button(QDialogButtonBox::Cancel)->setText(S("İptal"));
    connect(buttons, &QDialogButtonBox::accepted, this, &Tfrm_message::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &Tfrm_message::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tools_);
    layout->addLayout(fields);
    layout->addWidget(pad_);
    layout->addWidget(buttons);
    resize(760, 420);

    variables_ = new Tfrm_mesdegisken(dm_, prompts_, ask_, this);
    openVariable = [this](int number, int line, int column) {
        if (!element_)
            return;
        variables_->showFor(element_->KId, number, line, column);
    };
}

void Tfrm_message::applyTexts()
{
    for (QAction* a : tools_->actions())
        if (const int id = a->property("textId").toInt())
            a->setText(dm_.language.caption(core::TXT(id)));
}

void Tfrm_message::prepare(TSCDKontak& element)
{
    element_ = &element;
    portChoice_.reset();
    lineChoice_.reset();
    applyTexts();
    MessageStore store(dm_, element.KId);
    places_ = store.places();
    dropped_.clear();
    const QList<int> order = boxOrder(element);
    const QStringList lines = store.lines();
    const int columns = order.size() > 2 ? element.box(order[2]).AdresStr.str().toInt() : 10;
    table_.load(lines, columns > 0 ? columns : int(lines.value(0).size()));
    if (lines.isEmpty() && order.size() > 2) {
        TKontakParametre& count = element.box(order[2]);
        count.AdresStr = QString::number(table_.columnCount());
        count.Opr = QStringLiteral("#");
        count.Oprid = 999;
        dm_.DBParUpdate(element.KId, count.pid, count.AdresStr, count.Opr, count.Oprid);
    }
    port_->setText(order.size() > 0 ? QString(element.box(order[0]).AdresStr) : QString());
    lineOperand_->setText(order.size() > 1 ? element.box(order[1]).Opr + QLatin1Char(' ') + element.box(order[1]).AdresStr
                                           : QString());
    nola();
    showMode();
    if (help_)
        help_->showBeside(dm_, this, instructionHelp(dm_.language, element.KTipID));
    pad_->setFocus();
}

void Tfrm_message::showFor(TSCDKontak& element)
{
    prepare(element);
    exec();
}

void Tfrm_message::refresh()
{
    model_->reset();
    // The table's own cursor decides which cell is current after the reset; the view counts from
    // 0, hence the -1.
    pad_->setCurrentIndex(model_->index(table_.line - 1, table_.column - 1));
}

void Tfrm_message::sync()
{
    const QModelIndex i = pad_->currentIndex();
    // With no current cell in the view the table keeps its last cursor.
    if (i.isValid()) {
        table_.line = i.row() + 1;
        table_.column = i.column() + 1;
    }
}

void Tfrm_message::showMode()
{
    mode_->setText(dm_.language.caption(table_.overwrite ? core::TXT(3160) : core::TXT(3159)));
}

void Tfrm_message::nola()
{
    if (!element_)
        return;
    mergeStoredPlaces();
    table_.drawVariables(places_);
    refresh();
}

void Tfrm_message::mergeStoredPlaces()
{
    if (!element_)
        return;
    QList<MessageVariablePlace> merged;
    for (const MessageVariablePlace& stored : MessageStore(dm_, element_->KId).places()) {
        if (dropped_.contains(stored.number))
            continue;
        MessageVariablePlace p = stored;
        for (const MessageVariablePlace& held : places_)
            if (held.number == stored.number) {
                p.line = held.line;
                p.column = held.column;
            }
        merged << p;
    }
    places_ = merged;
}

void Tfrm_message::renumber(const QMap<int, int>& renumbered)
{
    QList<MessageVariablePlace> kept;
    for (MessageVariablePlace p : places_)
        if (renumbered.contains(p.number)) {
            p.number = renumbered.value(p.number);
            kept << p;
        }
    places_ = kept;
    QList<int> dropped;
    for (int n : dropped_)
        if (renumbered.contains(n))
            dropped << renumbered.value(n);
    dropped_ = dropped;
}

void Tfrm_message::DegiskenUpdateEt()
{
    const QMap<int, std::pair<int, int>> positions = table_.variablePositions();
    for (MessageVariablePlace& p : places_) {
        const auto it = positions.constFind(p.number);
        if (it != positions.constEnd()) {
            p.line = it->first;
            p.column = it->second;
        }
    }
}

void Tfrm_message::degiskensil(int column, int line)
{
    const int n = MessageTable::variableNumber(table_.cell(line, column));
    if (!element_ || n == 0)
        return;
    if (prompts_.question(S("Değişken silinecektir, devam?"), platform::Prompts::Buttons::YesNo,
                          platform::Prompts::Icon::Question, S("Sil")) != platform::Prompts::Answer::Yes)
        return;
    renumber(MessageStore(dm_, element_->KId).deleteVariable(n));
    nola();
}

std::pair<int, int> Tfrm_message::selection() const
{
    const QModelIndexList s = pad_->selectionModel() ? pad_->selectionModel()->selectedIndexes() : QModelIndexList();
    // Without a selection the command works on the one cell under the cursor.
    if (s.isEmpty())
        return {table_.column, 1};
    // Only columns count, as the commands work on the cursor's line. Selected cells in model
    // columns 2 to 4 give {3, 3}: the first column counted from 1, and the width.
    int left = s.first().column(), right = left;
    for (const QModelIndex& i : s) {
        left = std::min(left, i.column());
        right = std::max(right, i.column());
    }
    return {left + 1, right - left + 1};
}

void Tfrm_message::copyCells()
{
    // The table copies from its own cursor line, so the view's cell must be taken over first.
    sync();
    const auto [left, count] = selection();
    table_.copy(left, count);
}

void Tfrm_message::pasteCells()
{
    sync();
    table_.paste();
    // Pasting can move variables, so their places are saved along with it.
    DegiskenUpdateEt();
    refresh();
}

void Tfrm_message::clearCells()
{
    sync();
    const auto [left, count] = selection();
    table_.clear(left, count);
    DegiskenUpdateEt();
    refresh();
}

void Tfrm_message::editVariable()
{
    sync();
    if (!element_)
        return;
    const int n = MessageTable::variableNumber(table_.cell(table_.line, table_.column));
    // On a variable its stored settings are opened at its starting column; on another cell a new
    // variable is begun at the cursor.
    if (n > 0) {
        if (openVariable)
            openVariable(n, table_.line, table_.Startver(n, table_.line));
    } else {
        const int count = MessageStore(dm_, element_->KId).variableCount();
        // The limit applies only to new variables; existing ones can still be opened when it is
        // reached.
        if (count >= kMessageMaxVariables) {
            prompts_.message(dm_.language.caption(core::TXT(3158)), platform::Prompts::Icon::Warning);
            return;
        }
        // The new number follows the count: with 3 variables present it is 4.
        if (openVariable)
            openVariable(count + 1, table_.line, table_.column);
    }
    // Runs after the variable dialog closes, so a saved variable appears in the table.
    nola();
}

void Tfrm_message::specialCharacter()
{
    sync();
    // No value means the input was cancelled, and nothing changes.
    const std::optional<QString> v = prompts_.inputText(S("Özel karakter"), S("ASCII değerini giriniz"));
    if (!v)
        return;
    bool ok = false;
    const int code = v->trimmed().toInt(&ok, 10);
    // The range is tested before setSpecial(), so the table never gets a code outside 1 to 255.
    // When the table itself refuses a valid code, the function returns without a message.
    if (!ok || code < 1 || code > 255 || !table_.setSpecial(code)) {
        if (!ok || code < 1 || code > 255)
            prompts_.message(S("Değer 1..255 arasında olmalıdır!"), platform::Prompts::Icon::Warning);
        return;
    }
    refresh();
}

void Tfrm_message::insertLine()
{
    sync();
    if (!table_.insertLine())
        prompts_.message(dm_.language.caption(core::TXT(3157)), platform::Prompts::Icon::Warning);
    // The shifted places must be saved before nola(), which draws from the store.
    DegiskenUpdateEt();
    nola();
}

void Tfrm_message::deleteLine()
{
    sync();
    const int gone = table_.line;
    if (!table_.deleteLine())
        return;
    // The line's variables go with it; the lines below move up one.
    QList<MessageVariablePlace> kept;
    for (MessageVariablePlace p : places_) {
        if (p.line == gone) {
            dropped_ << p.number;
            continue;
        }
        if (p.line > gone)
            --p.line;
        kept << p;
    }
    places_ = kept;
    nola();
}

void Tfrm_message::addColumn()
{
    if (!table_.addColumn())
        prompts_.message(dm_.language.caption(core::TXT(3156)), platform::Prompts::Icon::Warning);
    refresh();
}

void Tfrm_message::removeColumn()
{
    table_.removeColumn();
    refresh();
}

void Tfrm_message::choosePort()
{
    if (!element_ || element_->ParSayisi() < 1)
        return;
    TKontakParametre& b = element_->box(boxOrder(*element_)[0]);
    // A second visit starts from the choice already made in this showing, not from the box, which
    // stays unchanged until accept(). Without a callback the box's own operand is used.
    const TOprData out = ask_ ? ask_(portChoice_.value_or(operandOf(b))) : operandOf(b);
    portChoice_ = out;
    port_->setText(out.AdresStr);
}

void Tfrm_message::chooseLine()
{
    if (!element_ || element_->ParSayisi() < 2)
        return;
    // Index 1 in template order is the line operand, wherever the box stands in the element.
    TKontakParametre& b = element_->box(boxOrder(*element_)[1]);
    const TOprData out = ask_ ? ask_(lineChoice_.value_or(operandOf(b))) : operandOf(b);
    lineChoice_ = out;
    lineOperand_->setText(out.Opr + QLatin1Char(' ') + out.AdresStr);
}

void Tfrm_message::key(int key, const QString& text)
{
    std::optional<int> remove;
    if (key == Qt::Key_Insert) {
        // Insert only switches the typing mode; no cell changes, so nothing is saved or redrawn.
        table_.overwrite = !table_.overwrite;
        showMode();
        return;
    }
    if (key == Qt::Key_Backspace) {
        // A value returned by backspace() or deleteKey() means that a variable is in the way. Only
        // its presence is used here.
        remove = table_.backspace();
    } else if (key == Qt::Key_Delete) {
        // Characters below 32 are control codes and are not typed into the table;
        // specialCharacter() takes a code from 1 to 255 instead.
        remove = table_.deleteKey();
    } else if (text.size() == 1 && text[0].unicode() >= 32) {
        // A refused character brings the warning only on ordinary cells; on a variable's cell it
        // is dropped silently.
        if (!table_.type(text[0]) && !MessageTable::isVariableCell(table_.cell(table_.line, table_.column)))
            prompts_.message(dm_.language.caption(core::TXT(3161)), platform::Prompts::Icon::Warning);
    } else {
        return;
    }
    if (remove) {
        // The variable is removed as a whole, after the question to the user, and the redraw is
        // left to degiskensil().
        degiskensil(table_.column, table_.line);
        return;
    }
    if (!MessageTable::isVariableCell(table_.cell(table_.line, table_.column)))
        DegiskenUpdateEt();
    refresh();
}

bool Tfrm_message::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == pad_ && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Text typed with Ctrl held is left to the view, so its shortcuts keep working.
        const bool ours = k->key() == Qt::Key_Insert || k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete ||
                          (k->text().size() == 1 && k->text()[0].unicode() >= 32 && !(k->modifiers() & Qt::ControlModifier));
        if (ours) {
            // The arrow keys and the mouse move only the view's cursor, so it is taken over before
            // the key acts on the table.
            sync();
            key(k->key(), k->text());
            // Reports the key as handled, so the view does not also use it, for example to search
            // for a cell by its first letter.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tfrm_message::accept()
{
    if (!element_)
        return QDialog::reject();
    MessageStore store(dm_, element_->KId);
    const QList<int> order = boxOrder(*element_);
    db::Transaction tx(dm_.D1);
    store.storeLines(table_.storedLines());
    QMap<int, std::pair<int, int>> positions;
    for (const MessageVariablePlace& p : places_)
        positions.insert(p.number, {p.line, p.column});
    store.updatePositions(positions);
    // The variables of deleted lines, from the highest number down, so that the numbers
    // still to delete stay valid while the others close up.
    QList<int> dropped = dropped_;
    std::sort(dropped.begin(), dropped.end(), std::greater<int>());
    for (int n : dropped)
        renumber(store.deleteVariable(n));
    auto storeChoice = [&](int index, const std::optional<TOprData>& choice) {
        if (!choice || index >= order.size())
            return;
        TKontakParametre& b = element_->box(order[index]);
        dm_.usedset(b.Opr, b.AdresStr, 0);
        dm_.usedset(choice->Opr, choice->AdresStr, 1);
        b.AdresStr = choice->AdresStr.left(128);
        b.Oprid = choice->Oprid;
        b.Opr = choice->Opr.left(10);
        b.Aciklama = choice->Aciklama.left(100);
        dm_.DBParUpdate(element_->KId, b.pid, b.AdresStr, b.Opr, b.Oprid);
    };
    storeChoice(0, portChoice_);
    storeChoice(1, lineChoice_);
    if (order.size() > 2) {
        TKontakParametre& count = element_->box(order[2]);
        count.Opr = QStringLiteral("#");
        count.Oprid = 999;
        count.AdresStr = QString::number(table_.columnCount());
        dm_.DBParUpdate(element_->KId, count.pid, count.AdresStr, count.Opr, count.Oprid);
    }
    tx.commit();
    element_->refresh();
    QDialog::accept();
}

} // namespace ladder
