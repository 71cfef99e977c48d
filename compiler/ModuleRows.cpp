/*
 * Loads the settings rows of the modules from the project database and turns their stored values
 * into checked numbers, addresses and operands. ModuleReader hands out a ModuleRows for one class
 * and slot; its reading methods look a key up there, parse the value with wholeNumber and hold it
 * against the limits. What counts as a fault goes through fault, which sets the failed flag and
 * adds a build error, while the caller receives a fallback. As a fallback looks like an ordinary
 * result, failed() is what tells the two apart. The CPU's input filters take another path: the
 * first request fills a cache that both filter methods read.
 */
#include "compiler/ModuleRows.h"

#include "core/OperandAreas.h"
#include "core/Texts.h"

namespace compiler::modules {

std::optional<qint64> wholeNumber(const QString& text)
{
    const QString t = text;
    // Eighteen characters hold at most 999999999999999999, which fits 64 bits, so the conversion
    // at the end cannot overflow and needs no check of its own.
    if (t.isEmpty() || t.size() > 18)
        return std::nullopt;
    int i = t.startsWith(QLatin1Char('-')) ? 1 : 0;
    // A lone "-" has no digits and would otherwise pass the loop below untested.
    if (i == t.size())
        return std::nullopt;
    for (int j = i; j < t.size(); ++j)
        if (t[j] < QLatin1Char('0') || t[j] > QLatin1Char('9'))
            return std::nullopt;
    return t.toLongLong();
}

std::optional<qint64> wholeNumber(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double: {
        const double d = value.toDouble();
        // A fraction is refused, not rounded: 3.0 gives 3, 3.5 gives nullopt.
        if (d != double(qint64(d)))
            return std::nullopt;
        return qint64(d);
    }
    default:
        // The text is parsed as stored, without trimming, so " 5" in such a column is not a whole
        // number.
        return wholeNumber(value.toString());
    }
}

ModuleRows::ModuleRows(db::Database& project, const QString& moduleClass, int slot) : slot_(slot)
{
    // Settings rows and operand rows share the table: the class keeps them apart.
    db::Query ABSQ_OprDescListe2(project, QStringLiteral("SELECT MODULIDSRT, OPR, ADRES, OPRTIPID, POWERON "
                                                         "FROM OPRDESCLISTE WHERE CPUMODEL = ? AND USED = ? "
                                                         "ORDER BY OPRID"));
    // CPUMODEL is matched with the module class and USED with the slot number.
    ABSQ_OprDescListe2.open({moduleClass, slot});
    for (; !ABSQ_OprDescListe2.eof(); ABSQ_OprDescListe2.next()) {
        const db::Row& r = ABSQ_OprDescListe2.row();
        const QString key = r.asString(QStringLiteral("MODULIDSRT")).trimmed();
        if (key.isEmpty() || rows_.contains(key))
            continue; // the first row of a key counts
        rows_.insert(key, {r.asString(QStringLiteral("OPR")).trimmed(), r.value(QStringLiteral("ADRES")),
                           r.value(QStringLiteral("OPRTIPID")), r.asString(QStringLiteral("POWERON"))});
    }
}

// The pointer leads into this object's own hash, so it must not outlive the ModuleRows it came
// from.
const SettingRow* ModuleRows::find(const QString& key) const
{
    auto it = rows_.constFind(key);
    return it == rows_.constEnd() ? nullptr : &it.value();
}

ModuleReader::ModuleReader(db::Database& project, BuildErrorList& errors, const core::Language* language)
    : project_(project), errors_(errors), language_(language)
{
}

QList<RackRow> ModuleReader::rack()
{
    QList<RackRow> out;
    db::Query q(project_, QStringLiteral("SELECT SLOTNO, MODULID FROM MODULLER ORDER BY SLOTNO ASC"));
    q.open();
    for (; !q.eof(); q.next())
        out.append({q.row().asInteger(QStringLiteral("SLOTNO")), q.row().asInteger(QStringLiteral("MODULID"))});
    return out;
}

ModuleRows ModuleReader::rows(const QString& moduleClass, int slot) { return ModuleRows(project_, moduleClass, slot); }

int ModuleReader::revision(const ModuleRows& rows)
{
    return int(number(rows, QStringLiteral("100"), Field::Adres, 0, 255, 0));
}

// A missing row returns the fallback silently, while a refused value returns the same fallback
// after a fault. The caller therefore cannot tell them apart by the result and may pass a fallback
// outside lo..hi.
qint64 ModuleReader::number(const ModuleRows& rows, const QString& key, Field field, qint64 lo, qint64 hi,
                            qint64 missing)
{
    const SettingRow* r = rows.find(key);
    if (!r)
        return missing;
    std::optional<qint64> v;
    QString shown;
    switch (field) {
    case Field::Adres:
        v = wholeNumber(r->adres);
        shown = r->adres.toString();
        break;
    case Field::Oprtipid:
        v = wholeNumber(r->oprtipid);
        shown = r->oprtipid.toString();
        break;
    case Field::Poweron:
        // POWERON is trimmed before parsing, but the message shows the text as it was stored.
        v = wholeNumber(r->poweron.trimmed());
        shown = r->poweron;
        break;
    }
    if (!v || *v < lo || *v > hi) {
        fault(kTextBadNumber, rows.slot(), key, shown);
        return missing;
    }
    return *v;
}

// Unlike inUse, this reports nothing for a value that is no whole number: it simply counts as off.
bool ModuleReader::on(const ModuleRows& rows, const QString& key)
{
    const SettingRow* r = rows.find(key);
    if (!r)
        return false;
    const std::optional<qint64> v = wholeNumber(r->adres);
    return v && *v != 0;
}

bool ModuleReader::inUse(const ModuleRows& rows, const QString& key)
{
    const SettingRow* r = rows.find(key);
    if (!r)
        return false;
    const std::optional<qint64> v = wholeNumber(r->oprtipid);
    if (!v) {
        fault(kTextBadNumber, rows.slot(), key, r->oprtipid.toString());
        return false;
    }
    // 255 marks an unused entry; every other whole number, 0 included, counts as in use.
    return *v != 255;
}

std::optional<int> ModuleReader::address(const ModuleRows& rows, const QString& key, const QString& area)
{
    const SettingRow* r = rows.find(key);
    if (!r)
        return std::nullopt;
    const std::optional<qint64> v = wholeNumber(r->adres);
    const core::OperandArea* a = core::operandArea(area);
    // An area name that operandArea does not know is reported as a bad address too. The highest
    // address itself is still allowed.
    if (!v || !a || *v < 0 || *v > a->highest) {
        fault(kTextBadAddress, rows.slot(), key, area + QLatin1Char('[') + r->adres.toString() + QLatin1Char(']'));
        return std::nullopt;
    }
    return int(*v);
}

std::optional<std::pair<QString, int>> ModuleReader::operand(const ModuleRows& rows, const QString& key)
{
    const SettingRow* r = rows.find(key);
    if (!r)
        return std::nullopt;
    // The runtime stores 32-bit whole numbers through the pointer.
    const QString area = r->opr.isEmpty() ? QStringLiteral("MI") : r->opr;
    if (area != QLatin1String("MI") && area != QLatin1String("SI")) {
        fault(kTextBadArea, rows.slot(), key, r->opr);
        return std::nullopt;
    }
    const std::optional<int> a = address(rows, key, area);
    if (!a)
        return std::nullopt;
    return std::make_pair(area, *a);
}

void ModuleReader::loadInputs()
{
    if (inputsLoaded_)
        return;
    // Set before the queries run, so the project is read at most once per reader, and later
    // changes to these rows are not seen.
    inputsLoaded_ = true;
    db::Query ABSQ_PWRON(project_, QStringLiteral("SELECT ADRES, POWERON FROM OPRDESCLISTE WHERE CPUMODEL = ? "
                                                  "AND OPR = ? ORDER BY OPRID"));
    ABSQ_PWRON.open({QStringLiteral("1"), QStringLiteral("IP")});
    for (; !ABSQ_PWRON.eof(); ABSQ_PWRON.next()) {
        const int a = ABSQ_PWRON.row().asInteger(QStringLiteral("ADRES"));
        // With several rows for one input, the one with the lowest OPRID wins.
        if (!inputFilters_.contains(a))
            inputFilters_.insert(a, ABSQ_PWRON.row().asString(QStringLiteral("POWERON")));
    }
    // Without the table or a row in it, formatRevision_ stays empty, and olderInputFilter then
    // treats the values as the later format.
    if (project_.hasTable(QStringLiteral("ProjeData"))) {
        db::Query p(project_, QStringLiteral("SELECT DistRevizyonNo FROM ProjeData LIMIT 1"));
        p.open();
        if (!p.eof())
            formatRevision_ = p.row().asInteger(QStringLiteral("DistRevizyonNo"));
    }
}

int ModuleReader::olderInputFilter(int address)
{
    loadInputs();
    const QString t = inputFilters_.value(address).trimmed();
    if (t.isEmpty())
        return 1;
    const std::optional<qint64> v = wholeNumber(t);
    if (!v)
        return 1;
    qint64 f = *v;
    // In the tenths format "100" becomes 10, "5" divides to 0 and is raised to 1, and "2550" gives
    // 255, which is lowered to 254. Values out of range are clamped here without a fault, unlike
    // in the later format, where 256 is reported.
    if (formatRevision_ && *formatRevision_ <= 10) {
        f /= 10;
        if (f < 1)
            f = 1;
        if (f >= 255)
            f = 254;
    } else if (f < 0 || f > 255) {
        // A byte of the map: later format revisions store 0..255.
        fault(kTextBadNumber, address / 16, QStringLiteral("IP") + QString::number(address), t);
        return 1;
    }
    return int(f);
}

int ModuleReader::newerInputFilter(int address)
{
    loadInputs();
    const std::optional<qint64> v = wholeNumber(inputFilters_.value(address).trimmed());
    // The bounds make the narrowing to int below lossless; a value beyond 32 bits quietly gives 1.
    if (!v || *v < INT32_MIN || *v > INT32_MAX)
        return 1;
    return int(*v);
}

void ModuleReader::checkRack(const QList<RackRow>& rack)
{
    // The row at index 0 is not counted as a module, so 17 rows are accepted and 18 are reported
    // as 17 modules.
    if (rack.size() > 17)
        fault(kTextRackSize, 0, {}, QString::number(rack.size() - 1));
    for (int i = 0; i < rack.size(); ++i)
        if (rack[i].slot != i) {
            fault(kTextRackGap, i);
            break;
        }
}

void ModuleReader::fault(core::TextId id, int slot, const QString& key, const QString& value)
{
    failed_ = true;
    // Without a language the three values are still listed, separated by blanks, so the fault is
    // not lost.
    QString t = language_ ? language_->caption(id) : QStringLiteral("%1 %2 %3");
    t.replace(QStringLiteral("%1"), QString::number(slot));
    t.replace(QStringLiteral("%2"), key);
    t.replace(QStringLiteral("%3"), value);
    errors_.add(2, 0, t);
}

} // namespace compiler::modules
