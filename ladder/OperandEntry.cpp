/*
 * Checks what was typed for an operand and reads or updates the project's operand rows. The area
 * list from parseOps is what checkOperand matches the typed area against; AdresCheck then adds the
 * range test for addresses. The row lookups share one column list and one reader, rowsOf, and
 * differ in their WHERE clause. filtrele, searchDescriptions and operandRow give nothing while the
 * project database is closed, and storeDescription is the one function here that writes.
 */
#include "ladder/OperandEntry.h"

#include "core/OperandAreas.h"
#include "core/ProjectSchema.h"
#include "core/TDM1.h"

namespace ladder {

OperandDialog::~OperandDialog() = default;

QStringList parseOps(const QString& ops)
{
    // split gives at least one item even for an empty text, so removeLast has something to remove.
    QStringList items = ops.split(QLatin1Char(':'));
    items.removeLast(); // the text after the last ":" (or the whole text without one)
    items.removeAll(QString());
    return items;
}

bool AdresCheck(const QString& area, const QString& address)
{
    if (!core::operandArea(area))
        return true;
    return core::addressInRange(area, address);
}

OperandCheck checkOperand(const QStringList& items, const QString& areaText, const QString& addressText)
{
    OperandCheck c;
    // Typing " mi " gives "MI". The items are compared as they stand, so one with lower-case
    // letters cannot match.
    c.Opr = areaText.trimmed().toUpper();
    if (!items.contains(c.Opr)) {
        c.failed = OperandCheck::Field::Area;
        return c;
    }
    // Constants leave here, before the address rules, which would otherwise be applied to their
    // text.
    if (c.Opr == core::schema::kConstantOpr) {
        const std::optional<QString> constant = core::plainConstant(addressText);
        // -9999999 stands for "no number" in stored projects; it is never a constant.
        if (!constant || constant->toDouble() == -9999999.0) {
            c.failed = OperandCheck::Field::Address;
            c.constantRefused = true;
            return c;
        }
        c.AdresStr = *constant;
        return c;
    }
    // For codes outside the area table AdresCheck passes everything, so this plain decimal form is
    // their only test.
    const std::optional<QString> address = core::plainDecimalAddress(addressText);
    if (!address || !AdresCheck(c.Opr, *address)) {
        c.failed = OperandCheck::Field::Address;
        return c;
    }
    c.AdresStr = *address;
    return c;
}

namespace {

// rowid must stay first because rowsOf reads it by position. The trailing space separates the
// WHERE text that callers append.
const QString kColumns = QStringLiteral("SELECT rowid, OPR, ADRES, DESCRIPTION, USED, OPRTIPID FROM OPRDESCLISTE ");

std::vector<OperandRow> rowsOf(db::Query& q)
{
    std::vector<OperandRow> out;
    for (const db::Row& r : q.rows())
        out.push_back(OperandRow{r.value(0).toLongLong(), r.asString(QStringLiteral("OPR")), r.asInteger(QStringLiteral("ADRES")),
                                 r.asString(QStringLiteral("DESCRIPTION")), r.asInteger(QStringLiteral("USED")),
                                 r.asInteger(QStringLiteral("OPRTIPID"))});
    return out;
}

} // namespace

std::vector<OperandRow> filtrele(core::TDM1& dm, const QString& area)
{
    if (!dm.D1.isOpen())
        return {};
    db::Query q(dm.D1, kColumns + QStringLiteral("WHERE CPUMODEL = ? AND OPR = ? ORDER BY ADRES, rowid"));
    q.open({core::schema::kOperandRowModel, area.trimmed().toUpper()});
    return rowsOf(q);
}

std::vector<OperandRow> searchDescriptions(core::TDM1& dm, const QString& prefix)
{
    if (!dm.D1.isOpen())
        return {};
    // Comparing with substr instead of LIKE keeps % and _ in the prefix literal. The prefix is
    // bound twice, once for its length and once for the comparison.
    db::Query q(dm.D1, kColumns + QStringLiteral("WHERE CPUMODEL = ? AND substr(DESCRIPTION, 1, length(?)) = ? "
                                                 "ORDER BY OPRTIPID, ADRES, rowid"));
    q.open({core::schema::kOperandRowModel, prefix, prefix});
    return rowsOf(q);
}

std::optional<OperandRow> operandRow(core::TDM1& dm, const QString& area, const QString& address)
{
    const std::optional<QString> plain = core::plainDecimalAddress(address);
    if (!plain || !dm.D1.isOpen())
        return std::nullopt;
    // If several rows share the address, the lowest rowid wins.
    db::Query q(dm.D1, kColumns + QStringLiteral("WHERE CPUMODEL = ? AND OPR = ? AND ADRES = ? ORDER BY rowid LIMIT 1"));
    q.open({core::schema::kOperandRowModel, area, plain->toInt()});
    std::vector<OperandRow> rows = rowsOf(q);
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

void storeDescription(core::TDM1& dm, qint64 rowid, const QString& description)
{
    // The caller has only the rowid, while DS_OPRDESUpdateData needs area and address, so the row
    // is read first.
    db::Query row(dm.D1, kColumns + QStringLiteral("WHERE rowid = ?"));
    row.open({rowid});
    const std::vector<OperandRow> rows = rowsOf(row);
    if (rows.empty())
        return;
    dm.DS_OPRDESUpdateData(rows.front().OPR, rows.front().ADRES, description);
    dm.D1.exec(QStringLiteral("UPDATE OPRDESCLISTE SET DESCRIPTION = ? WHERE rowid = ?"), {description, rowid});
    dm.ABSQ_OPRDescListeAfterPost();
}

int typeIdOf(core::TDM1& dm, const QString& area)
{
    // Known areas are answered from the table, even with no project open.
    if (const core::OperandArea* a = core::operandArea(area))
        return a->typeId;
    if (!dm.D1.isOpen())
        return 0;
    return dm.D1
        .scalar(QStringLiteral("SELECT OPRTIPID FROM OPRDESCLISTE WHERE CPUMODEL = ? AND OPR = ? ORDER BY rowid LIMIT 1"),
                {core::schema::kOperandRowModel, area})
        .toInt();
}

} // namespace ladder
