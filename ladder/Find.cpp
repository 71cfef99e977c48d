/*
 * Finds where an operand is used in a ladder project and shows the places in a sorted table. A
 * search turns area and address into two database queries, one over box parameters and one over
 * element texts, and filters both through the same step into one list of hits. The grid copies
 * that list, orders it by ladder row and keeps position and subprogram index in hidden columns,
 * from which a chosen row is turned back into a jump target. The dialog runs no query for hits
 * itself: it collects area and address, hands them to a callback and closes.
 */
#include "ladder/Find.h"

#include "core/ColumnFit.h"
#include "core/Language.h"
#include "core/ProjectSchema.h"
#include "core/TDM1.h"
#include "ladder/LadderGrid.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <QAbstractTableModel>

#include <algorithm>
#include <array>

using core::TXT;

namespace ladder {

namespace {

// Upper limit, itself excluded, for the x position of a hit: 899 is kept, 900 is dropped.
constexpr int kLastColumnX = 900;
constexpr int kEmailKid = 72;
constexpr int kCMacroKid = 75;

// The whole text must be a decimal number that fits an int: "012" gives 12, while "", "1A" and an
// overflowing number give 0.
int decimalOrZero(const QString& text)
{
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    return ok ? n : 0;
}

// The element, subprogram and instruction columns every hit query selects.
// Kx is NULL without an element, Layerindex NULL without a subprogram.
const QString kHitColumns = QStringLiteral("k.KTipID, k.Kx, k.Ky, l.Layerindex, l.LayerAd");
// LEFT JOIN keeps a database row whose element or subprogram is gone. Such a row still counts in
// recordCount, and findOperand leaves it out of the list by its NULL columns.
const QString kHitJoins = QStringLiteral("LEFT JOIN KontakLayout k ON k.KId = %1 LEFT JOIN Layerlist l ON l.KeyID = k.KPageNo ");

} // namespace

// The number is compared as text without leading zeros, the way QString::number writes it. The
// test for a NULL KTipID is needed because NULL NOT IN (...) is not true in SQL and would drop the
// rows without an element. The query is returned already opened.
db::Query parameterHits(core::TDM1& dm, const QString& area, int number)
{
    // The placeholders of the e-mail and C macro elements are left out.
    db::Query q(dm.D1, QStringLiteral("SELECT %1 FROM KontakParList p %2"
                                      "WHERE p.Opr = ? AND p.AdresStr = ? AND (k.KTipID IS NULL OR k.KTipID NOT IN (%3, %4)) "
                                      "ORDER BY p.rowid")
                           .arg(kHitColumns, kHitJoins.arg(QStringLiteral("p.KeyKontId")))
                           .arg(kEmailKid)
                           .arg(kCMacroKid));
    q.open({area, QString::number(number)});
    return q;
}

// Searches the description rows that carry no operand area of their own; their OPRTIPID holds the
// element's id, which the join uses. instr compares case-sensitively.
db::Query textHits(core::TDM1& dm, const QString& text)
{
    // Plain text: "%" and "_" are characters like any other.
    db::Query q(dm.D1, QStringLiteral("SELECT %1 FROM OPRDESCLISTE o %2"
                                      "WHERE (o.OPR = '' OR o.OPR IS NULL) AND o.ADRES = ? AND instr(o.DESCRIPTION, ?) > 0 "
                                      "ORDER BY o.rowid")
                           .arg(kHitColumns, kHitJoins.arg(QStringLiteral("o.OPRTIPID"))));
    q.open({core::schema::kTextRowAdres, text});
    return q;
}

// The counts and the list can differ: parameterHits and textHits count every row the queries
// return, whereas rows holds just those that pass the filter below. An element that uses the
// operand in two boxes appears twice, since nothing merges duplicates.
FindOutcome findOperand(core::TDM1& dm, const QString& area, const QString& address, int activeLayer, int cursorTop)
{
    FindOutcome out;
    out.rows.reserve(256);
    // An address that is not a number searches the parameters for 0; the text search further down
    // uses the address as it was passed in.
    const int number = decimalOrZero(address);

    // The visible instructions and the hints of their texts.
    QHash<int, QString> hints;
    {
        db::Query visible(dm.s1, QStringLiteral("SELECT kid, Adid FROM kntks WHERE KSection IS NOT 999 ORDER BY rowid"));
        visible.open();
        for (const db::Row& r : visible.rows()) {
            const core::LangFade t = dm.language.LangVer(r.asInteger(QStringLiteral("Adid")));
            // An instruction with a caption but no hint still goes in, with an empty hint: the map
            // also decides which instructions may be listed, so a missing key hides the element.
            if (!t.Caption.isEmpty() || !t.Hint.isEmpty())
                hints.insert(r.asInteger(QStringLiteral("kid")), t.Hint);
        }
    }

    // Columns by position, as kHitColumns lists them.
    auto take = [&](const db::Row& r) {
        // The positions follow kHitColumns: 0 KTipID, 1 Kx, 2 Ky, 3 Layerindex, 4 LayerAd.
        // Changing the order there means changing every index here.
        const QVariant x = r.value(1);
        const QVariant layer = r.value(3);
        if (x.isNull() || layer.isNull())
            return;
        const int Kx = x.toInt();
        if (Kx < 0 || Kx >= kLastColumnX)
            return;
        const auto hint = hints.constFind(r.value(0).toInt());
        if (hint == hints.constEnd())
            return;
        FindHit h;
        h.LayerAd = r.value(4).toString();
        h.Kx = Kx;
        h.Ky = r.value(2).toInt();
        // Rows count from 1: a Ky from 0 up to just below RowPitch is row 1, and 2 * RowPitch is
        // row 3.
        h.row = h.Ky / RowPitch + 1;
        h.hint = hint.value();
        h.Layerindex = layer.toInt();
        // Takes the first hit in search order that lies on the active subprogram strictly below
        // cursorTop, not the nearest one. Parameter hits come before text hits, and a hit exactly
        // at cursorTop is passed over, so a repeated search can move on from where the cursor
        // stands.
        if (!out.cursor && h.Layerindex == activeLayer && h.Ky > cursorTop)
            out.cursor = std::pair(h.Kx, h.Ky);
        out.rows.push_back(std::move(h));
    };

    db::Query parameters = parameterHits(dm, area, number);
    out.parameterHits = parameters.recordCount();
    out.caption = area + QLatin1Char('[') + QString::number(number) + dm.language.caption(TXT(771)) +
                  QString::number(out.parameterHits);
    for (const db::Row& r : parameters.rows())
        take(r);

    // The closing bracket belongs to the searched text: without it a search for address 1 would
    // also find a text that mentions address 12.
    db::Query texts = textHits(dm, area + QLatin1Char('[') + address + QLatin1Char(']'));
    out.textHits = texts.recordCount();
    for (const db::Row& r : texts.rows())
        take(r);
    return out;
}

QStringList operandAreaCodes(core::TDM1& dm)
{
    QStringList out;
    // A closed database gives an empty list, which lets the dialog try again the next time it is
    // shown.
    if (!dm.s1.isOpen())
        return out;
    db::Query q(dm.s1, QStringLiteral("SELECT OPRAD FROM oprliste ORDER BY rowid"));
    q.open();
    for (const db::Row& r : q.rows())
        out << r.asString(QStringLiteral("OPRAD"));
    return out;
}

// ---- The list --------------------------------------------------------------------------------

namespace {

// Column 1 as a number: numeric texts before the others, which compare as text.
struct SortKey {
    // Either value or text is meaningful, depending on this flag; of() leaves text empty for a
    // number.
    bool numeric = false;
    double value = 0;
    QString text;
    static SortKey of(const QString& t)
    {
        SortKey k;
        k.value = t.toDouble(&k.numeric);
        if (!k.numeric)
            k.text = t;
        return k;
    }
    // Numbers compare by value, so "2" comes before "10", and any number comes before a text such
    // as "x". The order must stay consistent, because insert relies on it for its binary search.
    bool operator<(const SortKey& o) const
    {
        if (numeric && o.numeric)
            return value < o.value;
        if (numeric != o.numeric)
            return numeric;
        return text < o.text;
    }
};

} // namespace

// Table model behind the grid. Its rows stay sorted by key at all times, and its seven columns are
// name, row, hint, kind, Kx, Ky and Layerindex.
class FindResultsGrid::Model : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    // A row of a search keeps its hit and writes the numbers when they are shown; a row
    // added by MesajEkle keeps its seven texts.
    struct Row {
        std::array<QString, 7> texts;
        SortKey key;
        // Not owned. It stays valid as long as the hits vector is neither resized nor replaced
        // apart from the rows; moving the Row itself does no harm.
        const FindHit* hit = nullptr;   // into hits
        QString text(int c) const
        {
            if (!hit)
                return texts[size_t(c)];
            switch (c) {
            case 0: return hit->LayerAd;
            case 1: return QString::number(hit->row);
            case 2: return hit->hint;
            // Marks the row as a search result; resultAt gives a target for no other kind.
            case 3: return QStringLiteral("F");
            case 4: return QString::number(hit->Kx);
            case 5: return QString::number(hit->Ky);
            default: return QString::number(hit->Layerindex);
            }
        }
    };
    std::vector<FindHit> hits;
    std::vector<Row> rows;
    // Must hold seven entries, since headerData reads any section from 0 to 6 without looking at
    // the list's length.
    QStringList headers{QString(), QString(), QString(), QString(), QString(), QString(), QString()};

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 7; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole || index.row() >= int(rows.size()))
            return {};
        return rows[size_t(index.row())].text(index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 7)
            return {};
        return headers.at(section);
    }
    // Replaces rows and hits within one model reset, so a view never reads a row whose hit has
    // gone. The old rows go before the hits they point to, and moving the vector hands over its
    // buffer, which keeps the new pointers valid. Without a second argument the hits are emptied.
    void reset(std::vector<Row> r, std::vector<FindHit> h = {})
    {
        beginResetModel();
        rows = std::move(r);
        hits = std::move(h);
        endResetModel();
    }
    // With keys 3, 7, 7 a new 7 lands at index 3, behind its equals.
    void insert(Row r)
    {
        // After every row that does not sort after it, as a stable sort of the appended row.
        const auto at = std::upper_bound(rows.begin(), rows.end(), r.key, [](const SortKey& k, const Row& x) { return k < x.key; });
        // The index is worked out first because beginInsertRows must announce the position before
        // the vector changes, and the insertion invalidates the iterator.
        const int n = int(at - rows.begin());
        beginInsertRows({}, n, n);
        rows.insert(at, std::move(r));
        endInsertRows();
    }
    void setHeaders(const QStringList& h)
    {
        headers = h;
        emit headerDataChanged(Qt::Horizontal, 0, 6);
    }
};

FindResultsGrid::FindResultsGrid(QWidget* parent) : QTableView(parent), model_(new Model(this))
{
    setObjectName(QStringLiteral("AdvMesajlar"));
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setVisible(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(21);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    const int widths[] = {82, 100, 170};
    for (int c = 0; c < 3; ++c)
        setColumnWidth(c, widths[c]);
    // These columns stay in the model although hidden: resultAt reads kind, position and
    // subprogram index from them.
    for (int c = 3; c < 7; ++c)
        setColumnHidden(c, true);
}

FindResultsGrid::~FindResultsGrid() = default;

// Empties the table and sets the captions again, so a changed language shows from the next search
// on.
void FindResultsGrid::MesajInit(const core::Language& language)
{
    model_->reset({});
    model_->setHeaders({language.caption(TXT(246)), language.caption(TXT(245)), language.caption(TXT(244)), QString(),
                        QString(), QString(), QString()});
    for (int c = 3; c < 7; ++c) {
        setColumnWidth(c, 0);
        setColumnHidden(c, true);
    }
    core::fitColumnsToText(this);
}

void FindResultsGrid::MesajEkle(const QString& name, const QString& row, const QString& hint, const QString& kind,
                                const QString& Kx, const QString& Ky, const QString& Layerindex)
{
    // The sort key comes from the row text, so a row without a number there goes below the
    // numbered ones.
    model_->insert(Model::Row{{name, row, hint, kind, Kx, Ky, Layerindex}, SortKey::of(row)});
    core::fitColumnsToText(this);
}

// The hits are copied, so the caller's list may go away afterwards. The copy must not grow once
// the loop has taken addresses into it.
void FindResultsGrid::showHits(const core::Language& language, const std::vector<FindHit>& hits)
{
    MesajInit(language);
    std::vector<FindHit> kept = hits;
    std::vector<Model::Row> rows(kept.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        rows[i].hit = &kept[i];
        // Filled by hand with the same meaning as SortKey::of, so rows added later by MesajEkle
        // find their place among the hits.
        rows[i].key.numeric = true;
        rows[i].key.value = kept[i].row;
    }
    // A stable sort keeps the search order among hits on the same ladder row: parameter hits stay
    // ahead of text hits.
    std::stable_sort(rows.begin(), rows.end(), [](const Model::Row& a, const Model::Row& b) { return a.key.value < b.key.value; });
    model_->reset(std::move(rows), std::move(kept));   // the rows point into the moved buffer
}

int FindResultsGrid::rowCount() const { return model_->rowCount(); }

QString FindResultsGrid::text(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= 7)
        return {};
    return model_->rows[size_t(row)].text(column);
}

QString FindResultsGrid::headerText(int column) const { return model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(); }

// Works on the column texts, so it serves hits and rows added as text alike. A row outside the
// table, of another kind, or with a column that is not an integer gives no target.
std::optional<FindResultsGrid::Target> FindResultsGrid::resultAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return std::nullopt;
    if (text(row, 3) != QLatin1String("F"))
        return std::nullopt;
    bool okL = false, okX = false, okY = false;
    // The order is Layerindex, Kx, Ky, taken from columns 6, 4 and 5.
    const Target t{text(row, 6).toInt(&okL), text(row, 4).toInt(&okX), text(row, 5).toInt(&okY)};
    if (!okL || !okX || !okY)
        return std::nullopt;
    return t;
}

// ---- The dialog ------------------------------------------------------------------------------

Tfrm_find::Tfrm_find(core::TDM1& dm, QWidget* parent) : QDialog(parent), dm_(dm)
{
    setObjectName(QStringLiteral("frm_find"));
    setModal(true);
    auto* grid = new QGridLayout;
    areaLabel = new QLabel(this);
    addressLabel = new QLabel(this);
    descriptionLabel = new QLabel(this);
    areaBox = new QComboBox(this);
    areaBox->setObjectName(QStringLiteral("areaBox"));
    areaBox->setEditable(false);
    addressEdit = new QLineEdit(QStringLiteral("0"), this);
    addressEdit->setObjectName(QStringLiteral("addressEdit"));
    descriptionEdit = new QLineEdit(this);
    descriptionEdit->setObjectName(QStringLiteral("descriptionEdit"));
    descriptionEdit->setReadOnly(true);
    grid->addWidget(areaLabel, 0, 0);
    grid->addWidget(areaBox, 1, 0);
    grid->addWidget(addressLabel, 0, 1);
    grid->addWidget(addressEdit, 1, 1);
    grid->addWidget(descriptionLabel, 2, 0, 1, 2);
    grid->addWidget(descriptionEdit, 3, 0, 1, 2);
    findButton = new QPushButton(this);
    findButton->setObjectName(QStringLiteral("findButton"));
    // Push buttons in a QDialog are auto-default. With that left on, Enter in the address field
    // would also click a button, on top of the returnPressed connection that already starts the
    // search.
    findButton->setAutoDefault(false);
    cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(findButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(findButton, &QPushButton::clicked, this, [this] { runFind(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // textEdited fires for the user's typing but not for setText, so writing the upper-case text
    // back does not call this again. setText puts the caret at the end, hence saving and restoring
    // it.
    connect(addressEdit, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int caret = addressEdit->cursorPosition();
        addressEdit->setText(t.toUpper());
        addressEdit->setCursorPosition(caret);
        refreshDescription();
    });
    connect(addressEdit, &QLineEdit::returnPressed, this, [this] { runFind(); });
    // Choosing an area, or closing the list, moves on to the address.
    connect(areaBox, &QComboBox::activated, this, [this] {
        refreshDescription();
        addressEdit->setFocus();
        addressEdit->selectAll();
    });
    // Also catches changes made by the program, such as the first area being selected when the
    // list is filled.
    connect(areaBox, &QComboBox::currentTextChanged, this, [this] { refreshDescription(); });
    areaBox->installEventFilter(this);
    localise();
}

void Tfrm_find::localise()
{
    const core::Language& l = dm_.language;
    setWindowTitle(l.caption(TXT(265)));
    findButton->setText(l.caption(TXT(265)));
    cancelButton->setText(l.caption(TXT(266)));
    areaLabel->setText(l.caption(TXT(2410)));
    addressLabel->setText(l.caption(TXT(2411)));
    descriptionLabel->setText(l.caption(TXT(2412)));
}

void Tfrm_find::fillAreas()
{
    // The list is read once; later shows keep it together with the area chosen last.
    if (areaBox->count() > 0)
        return;
    areaBox->addItems(operandAreaCodes(dm_));
}

void Tfrm_find::refreshDescription()
{
    // The address goes through the same conversion as in findOperand, so the description belongs
    // to the operand the parameter search will look for. Without a describe callback the field
    // stays empty.
    descriptionEdit->setText(describe ? describe(areaBox->currentText(), QString::number(decimalOrZero(addressEdit->text())))
                                      : QString());
}

// The areas must be filled before the description is refreshed, because the description depends on
// the selected area.
void Tfrm_find::prepareShow()
{
    localise();
    fillAreas();
    refreshDescription();
    areaBox->setFocus();
}

int Tfrm_find::exec()
{
    prepareShow();
    return QDialog::exec();
}

// The callback runs while the dialog is still open, and the dialog then closes as accepted whether
// or not anything was found. The address is passed on as text; findOperand converts it.
void Tfrm_find::runFind()
{
    const QString area = areaBox->currentText();
    const QString address = addressEdit->text();
    if (onFind)
        onFind(area, address);
    accept();
}

// Lets the user type an address straight from the area list. Returning true keeps the key from the
// combo box and the dialog.
bool Tfrm_find::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == areaBox && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString t = key->text();
        if (t.size() == 1 && t.at(0).isDigit()) {
            addressEdit->setFocus();
            // The digit replaces the old address and the caret goes behind it, so typing 5 and
            // then 7 gives 57. The description is refreshed by hand because setText does not emit
            // textEdited.
            addressEdit->setText(t);
            addressEdit->setCursorPosition(1);
            refreshDescription();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            addressEdit->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace ladder
