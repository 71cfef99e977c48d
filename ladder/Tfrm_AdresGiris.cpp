#include "ladder/Tfrm_AdresGiris.h"

#include "ladder/HelpPanel.h"

#include "core/ProjectSchema.h"
#include "core/TDM1.h"
#include "platform/prompts/Prompts.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using core::TXT;

namespace ladder {

namespace {

// The values are grid positions and must match the order of the header labels in formLngInit.
enum Column { OprColumn = 0, AdresColumn = 1, DescriptionColumn = 2, UsedColumn = 3 };

} // namespace

// These window flags give a title bar without a close button.
Tfrm_AdresGiris::Tfrm_AdresGiris(core::TDM1& dm, platform::Prompts& prompts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), dm_(dm), prompts_(prompts)
{
    setObjectName(QStringLiteral("frm_AdresGiris"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    areaLabel_ = new QLabel(this);
    addressLabel_ = new QLabel(this);
    descriptionLabel_ = new QLabel(this);
    AreaBox = new QComboBox(this);
    AreaBox->setObjectName(QStringLiteral("AreaBox"));
    AreaBox->setEditable(true);
    // Typed text is not added to the offered areas, so the list stays as prepare filled it.
    AreaBox->setInsertPolicy(QComboBox::NoInsert);
    AddressEdit = new QLineEdit(this);
    AddressEdit->setObjectName(QStringLiteral("AddressEdit"));
    DescriptionEdit = new QLineEdit(this);
    DescriptionEdit->setObjectName(QStringLiteral("DescriptionEdit"));
    fields->addWidget(areaLabel_, 0, 0);
    fields->addWidget(addressLabel_, 0, 1);
    fields->addWidget(descriptionLabel_, 0, 2);
    fields->addWidget(AreaBox, 1, 0);
    fields->addWidget(AddressEdit, 1, 1);
    fields->addWidget(DescriptionEdit, 1, 2);
    fields->setColumnStretch(2, 1);
    layout->addLayout(fields);

    OperandGrid = new QTableWidget(0, 4, this);
    OperandGrid->setObjectName(QStringLiteral("OperandGrid"));
    OperandGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    OperandGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    OperandGrid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    OperandGrid->verticalHeader()->hide();
    OperandGrid->setColumnHidden(UsedColumn, true);
    OperandGrid->horizontalHeader()->setStretchLastSection(false);
    OperandGrid->horizontalHeader()->setSectionResizeMode(DescriptionColumn, QHeaderView::Stretch);
    OperandGrid->setMinimumHeight(220);
    layout->addWidget(OperandGrid, 1);

    auto* buttons = new QHBoxLayout;
    OkButton = new QPushButton(this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    CancelButton = new QPushButton(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // With autoDefault off, Enter in a field does not press a button by itself; eventFilter
    // decides what Enter does in each place.
    OkButton->setAutoDefault(false);
    CancelButton->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    resize(520, 380);

    // An editable combo box has a line edit of its own that receives the typing, so both are
    // watched and eventFilter treats them as one.
    AreaBox->lineEdit()->installEventFilter(this);
    AreaBox->installEventFilter(this);
    AddressEdit->installEventFilter(this);
    DescriptionEdit->installEventFilter(this);
    OperandGrid->installEventFilter(this);
    OkButton->installEventFilter(this);
    CancelButton->installEventFilter(this);

    connect(OkButton, &QPushButton::clicked, this, [this] { girisyap(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });
    // activated fires only for a choice by the user. Code that calls setCurrentIndex, as prepare
    // and rowPicked do, does not filter the grid again.
    connect(AreaBox, &QComboBox::activated, this, [this](int) { areaChosen(); });
    connect(OperandGrid, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (!filling_)
            rowPicked(row);
    });
    // The first click of the pair has already made the row current and so filled the fields that
    // girisyap reads.
    connect(OperandGrid, &QTableWidget::cellDoubleClicked, this, [this](int, int) { girisyap(); });
    connect(OperandGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // An edited description is stored in its row at once.
        if (filling_ || item->column() != DescriptionColumn || item->row() >= int(rows_.size()))
            return;
        OperandRow& r = rows_[size_t(item->row())];
        if (r.DESCRIPTION == item->text())
            return;
        r.DESCRIPTION = item->text();
        storeDescription(dm_, r.rowid, r.DESCRIPTION);
    });
    formLngInit();
}

// Runs in the constructor and again in each prepare, so a change of language shows at the next
// opening.
void Tfrm_AdresGiris::formLngInit()
{
    const core::Language& l = dm_.language;
    auto caption = [&](int id) { return l.LangVer(id).Caption; };
    OperandGrid->setHorizontalHeaderLabels(
        {caption(TXT(206).id), caption(TXT(207).id), caption(TXT(208).id), QString()});
    areaLabel_->setText(caption(TXT(206).id));
    addressLabel_->setText(caption(TXT(207).id));
    descriptionLabel_->setText(caption(TXT(208).id));
    OkButton->setText(caption(TXT(210).id));
    CancelButton->setText(caption(TXT(183).id));
    // ask sets its caption before prepare gets here, and this check keeps that caption from being
    // overwritten.
    if (windowTitle().isEmpty())
        setWindowTitle(caption(TXT(206).id));
}

// The comparison is case sensitive; leaving the area field puts its text in upper case before
// asking this.
bool Tfrm_AdresGiris::isConstant() const { return AreaBox->currentText().trimmed() == core::schema::kConstantOpr; }

void Tfrm_AdresGiris::setConstantMode(bool constant)
{
    DescriptionEdit->setEnabled(!constant);
    if (constant)
        DescriptionEdit->clear();
    // isVisibleTo also answers correctly before the dialog is on screen, when isVisible would be
    // false. Returning when the mode is unchanged keeps a repeated constant call from saving the
    // already reduced height in gridHeight_.
    if (OperandGrid->isVisibleTo(this) == !constant)
        return;
    // Without the grid the dialog closes up under the fields, which stay where they were;
    // with it the dialog takes its height back.
    if (constant) {
        gridHeight_ = height();
        OperandGrid->setVisible(false);
        // The layout has to be recalculated first, or minimumSizeHint would still include the
        // hidden grid.
        layout()->activate();
        resize(width(), minimumSizeHint().height());
    } else {
        OperandGrid->setVisible(true);
        layout()->activate();
        // A dialog that was 380 high before the grid was hidden returns to 380, unless its
        // contents now need more.
        resize(width(), qMax(gridHeight_, minimumSizeHint().height()));
    }
}

void Tfrm_AdresGiris::showRows(const std::vector<OperandRow>& rows)
{
    filling_ = true;
    rows_ = rows;
    listedArea_.clear();
    OperandGrid->clearContents();
    OperandGrid->setRowCount(int(rows_.size()));
    for (int i = 0; i < int(rows_.size()); ++i) {
        const OperandRow& r = rows_[size_t(i)];
        const bool used = r.USED != 0;
        auto cell = [&](int column, const QString& text, bool editable) {
            auto* item = new QTableWidgetItem(text);
            Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
            if (editable)
                f |= Qt::ItemIsEditable;
            item->setFlags(f);
            if (used) {
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
            }
            OperandGrid->setItem(i, column, item);
        };
        cell(OprColumn, r.OPR, false);
        cell(AdresColumn, QString::number(r.ADRES), false);
        cell(DescriptionColumn, r.DESCRIPTION, true);
        cell(UsedColumn, QString::number(r.USED), false);
    }
    filling_ = false;
}

void Tfrm_AdresGiris::filtrele(const QString& area)
{
    showRows(ladder::filtrele(dm_, area));
    listedArea_ = area.trimmed().toUpper();
}

void Tfrm_AdresGiris::locateAddress()
{
    bool number = false;
    int address = AddressEdit->text().toInt(&number, 10);
    if (!number)
        address = 0;
    // The row is the entered area's: a search list holds rows of every area, so the area is
    // listed again before its address is looked up.
    const QString area = AreaBox->currentText().trimmed().toUpper();
    if (listedArea_ != area)
        filtrele(area);
    for (int i = 0; i < int(rows_.size()); ++i) {
        if (rows_[size_t(i)].ADRES == address && rows_[size_t(i)].OPR == area) {
            filling_ = true;
            OperandGrid->setCurrentCell(i, DescriptionColumn);
            filling_ = false;
            DescriptionEdit->setText(rows_[size_t(i)].DESCRIPTION);
            return;
        }
    }
    DescriptionEdit->clear();
}

void Tfrm_AdresGiris::areaChosen()
{
    const QString area = AreaBox->currentText().trimmed().toUpper();
    if (area == core::schema::kConstantOpr) {
        // The grid is hidden for a constant, so its rows are neither filtered nor searched.
        setConstantMode(true);
        return;
    }
    setConstantMode(false);
    filtrele(area);
    locateAddress();
}

void Tfrm_AdresGiris::prepare(const TOprData& input)
{
    input_ = input;
    const QStringList items = parseOps(input.OPS);
    AreaBox->clear();
    AreaBox->addItems(items);
    // Gives -1 when the operand's area is not among those offered; the dialog then starts with the
    // first area, address "0" and no description. If an area is listed twice, the last one is
    // selected.
    const int found = items.lastIndexOf(input.Opr);
    if (found >= 0) {
        AreaBox->setCurrentIndex(found);
        AddressEdit->setText(input.AdresStr);
        DescriptionEdit->setText(input.Aciklama);
    } else {
        AreaBox->setCurrentIndex(items.isEmpty() ? -1 : 0);
        AddressEdit->setText(QStringLiteral("0"));
        DescriptionEdit->clear();
    }
    // The result starts as the input's four operand fields; the other members keep their defaults.
    output_ = TOprData{};
    output_.Opr = input.Opr;
    output_.AdresStr = input.AdresStr;
    output_.Aciklama = input.Aciklama;
    output_.Oprid = input.Oprid;
    AreaBox->setFocus();
    // Setting the index from code raises no activated signal, so mode and rows are set here by
    // hand. For an operand that is not a constant, locateAddress then replaces the description
    // with that of the matching row, or clears it.
    if (isConstant()) {
        setConstantMode(true);
    } else {
        setConstantMode(false);
        filtrele(AreaBox->currentText());
        locateAddress();
    }
    // The same dialog object serves many calls, so flags left from the last one must not carry
    // over.
    descriptionTyped_ = false;
    searchSuppressed_ = false;
    formLngInit();
}

TOprData Tfrm_AdresGiris::ask(const TOprData& input, const QString& caption)
{
    if (!caption.isEmpty())
        setWindowTitle(caption);
    prepare(input);
    if (helpPanel_)
        helpPanel_->showBeside(dm_, this, help_);
    help_.clear();
    exec();
    return output_;
}

void Tfrm_AdresGiris::rowPicked(int row)
{
    // The grid reports row -1 when it loses its current cell.
    if (row < 0 || row >= int(rows_.size()))
        return;
    const OperandRow& r = rows_[size_t(row)];
    // A row may belong to an area that is not offered; its name is then shown as typed text, and
    // girisyap checks it like any other entry.
    const int index = AreaBox->findText(r.OPR);
    if (index >= 0)
        AreaBox->setCurrentIndex(index);
    else
        AreaBox->setEditText(r.OPR);
    AddressEdit->setText(QString::number(r.ADRES));
    DescriptionEdit->setText(r.DESCRIPTION);
}

// Returns true only when the dialog was accepted. On a failed check the focus goes to the field at
// fault, the dialog stays open and output_ is untouched.
bool Tfrm_AdresGiris::girisyap()
{
    const QStringList items = parseOps(input_.OPS);
    const OperandCheck c = checkOperand(items, AreaBox->currentText(), AddressEdit->text());
    if (c.failed == OperandCheck::Field::Area) {
        AreaBox->setFocus();
        return false;
    }
    if (c.failed == OperandCheck::Field::Address) {
        if (c.constantRefused)
            prompts_.message(dm_.language.caption(TXT(2402)), platform::Prompts::Icon::Warning);
        AddressEdit->setFocus();
        return false;
    }
    output_.Opr = c.Opr;
    output_.AdresStr = c.AdresStr;
    // A constant has no operand row, so nothing is looked up or stored and onLabelChanged is not
    // called.
    if (c.Opr == core::schema::kConstantOpr) {
        output_.Oprid = core::schema::kConstantOprid;
        output_.Aciklama = QString();
        accept();
        return true;
    }
    // The description belongs to the operand entered, whatever row a search left current.
    std::optional<OperandRow> row = operandRow(dm_, c.Opr, c.AdresStr);
    // Writes only if the user typed in the field and the text differs from the stored one; a
    // description merely filled in by the dialog is not written. Reading the row again returns
    // what the table now holds.
    if (row && descriptionTyped_ && row->DESCRIPTION != DescriptionEdit->text()) {
        storeDescription(dm_, row->rowid, DescriptionEdit->text());
        row = operandRow(dm_, c.Opr, c.AdresStr);
    }
    // An operand without a row is still accepted, with an empty description.
    output_.Aciklama = row ? row->DESCRIPTION : QString();
    output_.Oprid = typeIdOf(dm_, c.Opr);
    if (onLabelChanged)
        onLabelChanged(c.Opr, c.AdresStr, output_.Aciklama);
    accept();
    return true;
}

// Restores the operand handed in, so ask returns the input. Descriptions edited in the grid are
// already stored and stay.
void Tfrm_AdresGiris::reject()
{
    output_.Opr = input_.Opr;
    output_.AdresStr = input_.AdresStr;
    output_.Aciklama = input_.Aciklama;
    output_.Oprid = input_.Oprid;
    QDialog::reject();
}

void Tfrm_AdresGiris::closeEvent(QCloseEvent* event)
{
    // The close request is turned into a reject, so output_ is restored just as with Cancel.
    event->ignore();
    reject();
}

void Tfrm_AdresGiris::mousePressEvent(QMouseEvent* event)
{
    // A click on the panel takes the current row's description.
    const int row = OperandGrid->currentRow();
    // The field is disabled for a constant and must stay empty then.
    if (row >= 0 && row < int(rows_.size()) && DescriptionEdit->isEnabled())
        DescriptionEdit->setText(rows_[size_t(row)].DESCRIPTION);
    QDialog::mousePressEvent(event);
}

bool Tfrm_AdresGiris::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::FocusOut)
        return QDialog::eventFilter(watched, event);
    // A focus event is not a key event, so key stays null for it and enter is false.
    auto* key = type == QEvent::FocusOut ? nullptr : static_cast<QKeyEvent*>(event);
    const bool enter = key && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);

    if (watched == AreaBox->lineEdit() || watched == AreaBox) {
        if (type == QEvent::FocusOut) {
            // Upper case has to come first, because isConstant compares exactly.
            AreaBox->setEditText(AreaBox->currentText().toUpper());
            setConstantMode(isConstant());
            return false;
        }
        if (type == QEvent::KeyPress) {
            const QString t = key->text();
            // A digit cannot begin an area, so it starts the address instead. Typing 512 here puts
            // "5" in the address field, replacing its text, and the cursor after it lets 1 and 2
            // follow.
            if (t.size() == 1 && t.at(0).isDigit()) {
                AddressEdit->setFocus();
                AddressEdit->setText(t);
                AddressEdit->setCursorPosition(1);
                return true;
            }
            if (enter) {
                AddressEdit->setFocus();
                return true;
            }
        } else if (type == QEvent::KeyRelease) {
            // Checked on release, when the text already includes the key. Exactly two characters
            // filter at once; an area of another length is filtered when chosen from the list.
            const QString t = AreaBox->currentText();
            if (t.size() == 2 && t != core::schema::kConstantOpr) {
                setConstantMode(false);
                filtrele(t);
                locateAddress();
            }
        }
        return false;
    }
    if (watched == AddressEdit) {
        if (type == QEvent::KeyPress && enter) {
            girisyap();
            return true;
        }
        if (type == QEvent::KeyRelease) {
            // Tab pressed in the address field is released in the description field. After typing
            // "12" and Tab, this flag makes that release pass without starting a search, which
            // would replace the located rows.
            searchSuppressed_ = true;
            if (!isConstant()) {
                DescriptionEdit->setEnabled(true);
                locateAddress();
            }
        }
        return false;
    }
    if (watched == DescriptionEdit) {
        if (type == QEvent::KeyPress) {
            if (enter) {
                // With a single row left by the search, Enter takes it; it is picked explicitly
                // because it need not be the current cell. With none or several, Enter moves to
                // the OK button, and a second Enter presses it.
                if (rows_.size() == 1) {
                    rowPicked(0);
                    girisyap();
                } else {
                    OkButton->setFocus();
                }
                return true;
            }
            // Arrow and function keys carry no text and do not count as typing.
            if (!key->text().isEmpty())
                descriptionTyped_ = true;
        } else if (type == QEvent::KeyRelease) {
            // Only one release is swallowed; the next one searches with the full text.
            if (searchSuppressed_)
                searchSuppressed_ = false;
            else
                showRows(searchDescriptions(dm_, DescriptionEdit->text().trimmed()));
        }
        return false;
    }
    // Enter on a button presses it, as in every dialog.
    if ((watched == OkButton || watched == CancelButton) && type == QEvent::KeyPress && enter) {
        static_cast<QPushButton*>(watched)->click();
        return true;
    }
    // While a cell is edited its editor has the keys, so Enter here is on the grid itself.
    if (watched == OperandGrid && type == QEvent::KeyPress && enter) {
        girisyap();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace ladder
