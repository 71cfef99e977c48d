#include "ladder/OperandTable.h"

#include "core/OperandAreas.h"
#include "core/TDM1.h"

#include <QFont>

namespace ladder {

namespace {

constexpr int kBitArea = 1;   // oprliste.TIP of bit areas
// These positions match the switch in data and the order of the captions. canEdit also relies on
// description and power-on being neighbours, since it tests a range of columns.
constexpr int kUsedColumn = 5;
constexpr int kPowerOnColumn = 4;
constexpr int kDescriptionColumn = 3;

} // namespace

// ---- Operand types ----------------------------------------------------------------------

void OperandTypeModel::load(db::Database& catalogue, const core::Language* language)
{
    beginResetModel();
    types_.clear();
    db::Query q(catalogue, QStringLiteral("SELECT KEYID, OPRAD, ACIKLAMA, TIP FROM oprliste ORDER BY rowid"));
    q.open();
    for (const db::Row& r : q.rows()) {
        const int id = r.asInteger(QStringLiteral("KEYID"));
        QString description = r.asString(QStringLiteral("ACIKLAMA"));
        if (language) {
            const QString translated = language->caption(core::TextId{kOperandTypeTextBase + id});
            if (!translated.isEmpty())
                description = translated;
        }
        types_.push_back({id, r.asString(QStringLiteral("OPRAD")), description, r.asInteger(QStringLiteral("TIP"))});
    }
    endResetModel();
}

// A valid parent gets 0 because the table is flat: no cell has child rows.
int OperandTypeModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(types_.size()); }
int OperandTypeModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant OperandTypeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const Type& t = types_.at(size_t(index.row()));
    return index.column() == 0 ? t.OPRAD : t.ACIKLAMA;
}

QVariant OperandTypeModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 2)
        return headers_[section];
    // Other sections, roles and the vertical header get Qt's default, which shows section numbers.
    return QAbstractTableModel::headerData(section, o, role);
}

bool OperandTypeModel::setHeaderData(int section, Qt::Orientation o, const QVariant& value, int role)
{
    // EditRole is accepted too because it is the default role of Qt's setHeaderData; headerData
    // gives the caption back under DisplayRole.
    if (o != Qt::Horizontal || section < 0 || section >= 2 || (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    headers_[section] = value.toString();
    emit headerDataChanged(o, section, section);
    return true;
}

// ---- Power-on values --------------------------------------------------------------------

PowerOnCheck checkPowerOn(const QString& area, int areaKind, const QString& value, int formatRevision,
                          QString* normal)
{
    Q_UNUSED(areaKind); // the operand area table knows the kind of every area
    const QString v = value.trimmed();
    // What is stored goes into the generated program: the value in plain form.
    const std::optional<QString> plain = core::plainPowerOnValue(area, v);
    // Written before the verdict, so on a refusal for lack of a plain form the caller receives an
    // empty text. The result must be checked before this value is used.
    if (normal)
        *normal = plain.value_or(QString());
    if (area == QLatin1String("IP")) {
        // Up to revision 10 an input may be left empty and has no upper limit here.
        if (formatRevision <= 10)   // older projects: no range for the input filter
            return plain || v.isEmpty() ? PowerOnCheck::Accepted : PowerOnCheck::NotANumber;
        // From revision 11 on, 255 passes and 256 is refused. A text without a plain form is also
        // reported as out of range, not as NotANumber.
        return plain && plain->toLongLong() <= 255 ? PowerOnCheck::Accepted : PowerOnCheck::InputOutOfRange;
    }
    // Areas other than IP may be left without a power-on value.
    if (v.isEmpty())
        return PowerOnCheck::Accepted;
    return plain ? PowerOnCheck::Accepted : PowerOnCheck::NotANumber;
}

// ---- Operand rows -----------------------------------------------------------------------

OperandRowModel::OperandRowModel(core::TDM1& dm, std::function<void(core::TextId)> refused)
    : dm_(dm), refused_(std::move(refused))
{
}

// The column name is pasted into the SQL because a name cannot be bound, so callers must pass a
// fixed column name and never user text. The key itself is bound. With the project closed the
// model just becomes empty.
void OperandRowModel::fill(const QString& where, const QVariant& key, int areaKind)
{
    beginResetModel();
    rows_.clear();
    // Kept for setData, which passes it on to checkPowerOn.
    areaKind_ = areaKind;
    if (dm_.D1.isOpen()) {
        db::Query q(dm_.D1, QStringLiteral("SELECT rowid AS rid, OPR, ADRES, DESCRIPTION, POWERON, USED FROM OPRDESCLISTE "
                                           "WHERE %1 = ? AND CPUMODEL = '1' ORDER BY ADRES, rowid").arg(where));
        q.open({key});
        rows_.reserve(size_t(q.recordCount()));
        for (const db::Row& r : q.rows())
            rows_.push_back({r.asInt64(QStringLiteral("rid")), r.asString(QStringLiteral("OPR")), r.asInteger(QStringLiteral("ADRES")),
                             r.asString(QStringLiteral("DESCRIPTION")), r.value(QStringLiteral("POWERON")), r.value(QStringLiteral("USED"))});
    }
    endResetModel();
}

void OperandRowModel::showByArea(const QString& area, int areaKind) { fill(QStringLiteral("OPR"), area, areaKind); }

void OperandRowModel::showByType(int typeId, const QString& area, int areaKind)
{
    Q_UNUSED(area);
    // Selecting by type id can list rows of different area codes together, if they share the id.
    fill(QStringLiteral("OPRTIPID"), typeId, areaKind);
}

void OperandRowModel::clear()
{
    beginResetModel();
    rows_.clear();
    endResetModel();
}

void OperandRowModel::setBold(bool on)
{
    if (bold_ == on)
        return;
    bold_ = on;
    // Without rows there is no valid last index to report. Only the font changes, so views need
    // not fetch the texts again.
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, kUsedColumn), {Qt::FontRole});
}

int OperandRowModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }
int OperandRowModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 6; }

QVariant OperandRowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Row& r = rows_.at(size_t(index.row()));
    if (role == Qt::FontRole) {
        const QString used = r.USED.toString();
        QFont f;
        // With bold switched on, a USED of "3" makes the whole row bold, while an empty value or
        // "0" leaves it normal.
        f.setBold(bold_ && !used.isEmpty() && used != QLatin1String("0"));
        return f;
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case 1: return r.OPR;
    case 2: return r.ADRES;
    case kDescriptionColumn: return r.DESCRIPTION;
    case kPowerOnColumn: return r.POWERON.toString();
    case kUsedColumn: return r.USED.toString();
    // Column 0 holds no data and ends here, so its cells stay blank.
    default: return {};
    }
}

// Only description and power-on can be edited. Rows of TV, TM and CN refuse the power-on column
// but still take a description.
bool OperandRowModel::canEdit(int row, int column) const
{
    if (column <= 2 || column > kPowerOnColumn || row < 0 || row >= int(rows_.size()))
        return false;
    if (column == kPowerOnColumn) {
        const QString opr = rows_.at(size_t(row)).OPR;
        return opr != QLatin1String("TV") && opr != QLatin1String("TM") && opr != QLatin1String("CN");
    }
    return true;
}

Qt::ItemFlags OperandRowModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The same test guards setData, so the view offers an editor just where an edit can be
    // accepted.
    if (canEdit(index.row(), index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool OperandRowModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // An invalid index has row and column -1, which canEdit refuses, so the row access below stays
    // in range.
    if (role != Qt::EditRole || !canEdit(index.row(), index.column()))
        return false;
    Row& r = rows_.at(size_t(index.row()));
    QString text = value.toString();
    QString column;
    if (index.column() == kPowerOnColumn) {
        QString normal;
        // An IP value of "256" in a revision 11 project ends in the first case: the callback gets
        // text 698 and nothing is stored.
        switch (checkPowerOn(r.OPR, areaKind_, text, dm_.state().projectFormatRevision, &normal)) {
        case PowerOnCheck::InputOutOfRange:
            // The callback is optional, and calling an empty std::function would throw.
            if (refused_)
                refused_(core::TXT(698));
            return false;
        case PowerOnCheck::NotANumber:
            if (refused_)
                refused_(core::TXT(2401));
            return false;
        case PowerOnCheck::Accepted:
            break;
        }
        // The plain form replaces the typed text, so the database and the grid both hold the
        // checked value.
        text = normal;
        column = QStringLiteral("POWERON");
    } else {
        column = QStringLiteral("DESCRIPTION");
        // Called before the row is updated, in the same order as storeDescription in the operand
        // entry code.
        dm_.DS_OPRDESUpdateData(r.OPR, r.ADRES, text);
    }
    // The column name is one of the two literals above; text and rowid are bound.
    dm_.D1.exec(QStringLiteral("UPDATE OPRDESCLISTE SET %1 = ? WHERE rowid = ?").arg(column), {text, r.rowid});
    // The copy in memory changes only after the statement, so an exception from exec leaves the
    // old text in the grid.
    if (index.column() == kPowerOnColumn)
        r.POWERON = text;
    else
        r.DESCRIPTION = text;
    dm_.ABSQ_OPRDescListeAfterPost();
    // Only the edited cell is announced; USED and the fonts are untouched by an edit.
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

QVariant OperandRowModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 6)
        return headers_[section];
    return QAbstractTableModel::headerData(section, o, role);
}

bool OperandRowModel::setHeaderData(int section, Qt::Orientation o, const QVariant& value, int role)
{
    // Six captions, one for each column, including column 0 whose cells are blank.
    if (o != Qt::Horizontal || section < 0 || section >= 6 || (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    headers_[section] = value.toString();
    emit headerDataChanged(o, section, section);
    return true;
}

} // namespace ladder
