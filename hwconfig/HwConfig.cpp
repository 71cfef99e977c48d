#include "hwconfig/HwConfig.h"

#include "core/OperandAreas.h"
#include "core/ProjectSchema.h"
#include "core/TDM1.h"
#include "platform/prompts/Prompts.h"

#include <stdexcept>

using core::TXT;

namespace hwconfig {

namespace {

// A step needs a free operand of an area that has none left.
struct NoFreeOperand {
    // Area code that change() puts into the message to the user.
    QString area;
};

// CPUMODEL value that marks a row as an operand of the project. Queries without it could also hit
// the settings rows in the same table.
const QString kOperandRow = QStringLiteral("1");

} // namespace

// Models without a case of their own, CPUs among them, open the digital inputs page.
Page pageFor(int model)
{
    switch (model) {
    case kAnalog4In2Out: case kAnalog4In: return kAnalogInputs;
    case kAnalog2Out: return kAnalogOutputs;
    case kThermocouple: return kThermocouplePage;
    case kPt: return kPtPage;
    case kLoadCell2: case kLoadCell1: return kLoadCellPage;
    case kUniversal4: case kUniversal2: return kUniversalPage;
    default: return kDigitalInputs;
    }
}

HwConfig::HwConfig(core::TDM1& dm, platform::Prompts& prompts) : dm_(dm), prompts_(prompts) {}

QString HwConfig::text(core::TextId id) const { return dm_.language.caption(id); }

// An id of 0 refuses silently.
void HwConfig::refuse(int id)
{
    if (id)
        prompts_.message(dm_.language.caption(core::TextId{id}), platform::Prompts::Icon::Warning);
}

// Runs f as one unit: the commit is reached only when f returns normally. Running out of operands
// or a database error shows a message and returns false.
bool HwConfig::change(const std::function<void()>& f)
{
    // Helpers such as EtiketAta2 set projectModified while f is still running, so the earlier
    // value is kept and put back when the edit fails.
    const bool modified = dm_.state().projectModified;
    try {
        db::Transaction tx(dm_.D1);
        f();
        tx.commit();
    } catch (const NoFreeOperand& e) {
        dm_.state().projectModified = modified;
        prompts_.message(text(TXT(5600)).arg(e.area), platform::Prompts::Icon::Warning);
        return false;
    } catch (const db::Error& e) {
        dm_.state().projectModified = modified;
        prompts_.message(e.message(), platform::Prompts::Icon::Error);
        return false;
    }
    dm_.state().projectModified = true;
    return true;
}

// ---- Catalogue and rack -------------------------------------------------------------------

std::vector<CatalogueModel> HwConfig::catalogue()
{
    std::vector<CatalogueModel> out;
    // ACIKLAMA1 is a text number, turned into a caption of the current language when the list is
    // built.
    db::Query q(dm_.s1, QStringLiteral("SELECT MODELID, MODELAD, TIP, RESIM, ACIKLAMA1 FROM ModulList ORDER BY rowid"));
    q.open();
    for (const db::Row& r : q.rows())
        out.push_back({r.asInteger(QStringLiteral("MODELID")), r.asString(QStringLiteral("MODELAD")),
                       r.asInteger(QStringLiteral("TIP")), r.asBlob(QStringLiteral("RESIM")),
                       text(core::TextId{r.asInteger(QStringLiteral("ACIKLAMA1"))})});
    return out;
}

// Gives an empty result for an id the catalogue does not have, which secilimoduluekle uses to
// reject the cell.
std::optional<CatalogueModel> HwConfig::model(int id)
{
    db::Query q(dm_.s1, QStringLiteral("SELECT MODELID, MODELAD, TIP, RESIM, ACIKLAMA1 FROM ModulList WHERE MODELID = ? "
                                       "ORDER BY rowid LIMIT 1"));
    q.open({id});
    if (q.eof())
        return std::nullopt;
    const db::Row& r = q.row();
    return CatalogueModel{id, r.asString(QStringLiteral("MODELAD")), r.asInteger(QStringLiteral("TIP")),
                          r.asBlob(QStringLiteral("RESIM")), text(core::TextId{r.asInteger(QStringLiteral("ACIKLAMA1"))})};
}

std::vector<RackModule> HwConfig::rack()
{
    std::vector<RackModule> out;
    // Slot 0 is the CPU, so it comes first; rowid fixes the order of rows that share a slot.
    db::Query q(dm_.D1, QStringLiteral("SELECT MODULID, SLOTNO FROM MODULLER ORDER BY SLOTNO, rowid"));
    q.open();
    for (const db::Row& r : q.rows())
        out.push_back({r.asInteger(QStringLiteral("MODULID")), r.asInteger(QStringLiteral("SLOTNO"))});
    return out;
}

// ---- Operand services ---------------------------------------------------------------------

void HwConfig::ensureIndexes()
{
    // Supports the search for a free operand in BosAdresVer, which filters on OPR and USED. The
    // call can be repeated, as an existing index is kept.
    dm_.D1.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_OPRDESCLISTE_OPR_USED ON OPRDESCLISTE (OPR, USED)"));
}

// Finds the area's first free operand in row order and marks it as used at once, so that the next
// call gets another one. The result is empty when none is left. The area "#" stands for a
// constant, not an operand: it yields "0" and claims nothing.
QString HwConfig::BosAdresVer(const QString& area)
{
    if (area == QLatin1String("#"))
        return QStringLiteral("0");
    const QVariant free = dm_.D1.scalar(QStringLiteral("SELECT ADRES FROM OPRDESCLISTE WHERE CPUMODEL = ? AND OPR = ? "
                                                       "AND USED = 0 ORDER BY rowid LIMIT 1"),
                                        {kOperandRow, area});
    if (!free.isValid() || free.isNull())
        return {};
    const QString address = QString::number(free.toInt());
    dm_.usedset(area, address, 1);
    return address;
}

// Throws instead of returning a marker, so that a step that has already taken some operands is
// abandoned as a whole by change(). Call it only from inside change().
int HwConfig::takeFree(const QString& area)
{
    const QString address = BosAdresVer(area);
    if (address.isEmpty())
        throw NoFreeOperand{area};
    return address.toInt();
}

// Stores a label, cut to kDescriptionWidth, on the operand's first row. Constants, empty area
// codes and negative addresses are ignored.
void HwConfig::setLabel(const QString& area, int address, const QString& label)
{
    if (area.isEmpty() || area == QLatin1String("#") || address < 0)
        return;
    const QString stored = label.left(kDescriptionWidth);
    db::Query q(dm_.D1, QStringLiteral("UPDATE OPRDESCLISTE SET DESCRIPTION = ? WHERE rowid = (SELECT rowid FROM "
                                       "OPRDESCLISTE WHERE CPUMODEL = ? AND OPR = ? AND ADRES = ? ORDER BY rowid LIMIT 1)"));
    q.exec({stored, kOperandRow, area, address});
    // The data module hears of the label after the commit, so a label that was rolled back does
    // not reach it. The lambda copies its values because it runs after this method has returned.
    if (q.changes() > 0) {
        core::TDM1* dm = &dm_;
        dm_.D1.afterCommit([dm, area, address, stored] { dm->DS_OPRDESUpdateData(area, address, stored); });
    }
}

// Differs from setLabel in setting the modified flag itself, so it also works outside change().
// Address -1 means no operand and leaves the flag alone.
void HwConfig::EtiketAta2(const QString& area, int address, const QString& label)
{
    if (address == -1)
        return;
    dm_.state().projectModified = true;
    setLabel(area, address, label);
}

// An operand without a row gives an empty label, the same as one whose label is empty.
QString HwConfig::EtiketVer(const QString& area, int address)
{
    const QVariant v = dm_.D1.scalar(QStringLiteral("SELECT DESCRIPTION FROM OPRDESCLISTE WHERE CPUMODEL = ? AND OPR = ? "
                                                    "AND ADRES = ? ORDER BY rowid LIMIT 1"),
                                     {kOperandRow, area, address});
    return v.isValid() ? v.toString() : QString();
}

// Returns an operand to the free ones. With clearLabel false its label stays. Constants and
// negative addresses hold nothing, so they are skipped.
void HwConfig::release(const QString& area, int address, bool clearLabel)
{
    if (area == QLatin1String("#") || address < 0)
        return;
    if (clearLabel)
        EtiketAta2(area, address, QString(""));
    dm_.usedset(area, QString::number(address), 0);
}

// Counterpart of release for an address the user chose; BosAdresVer does this itself for the ones
// it finds.
void HwConfig::claim(const QString& area, int address)
{
    if (area == QLatin1String("#") || address < 0)
        return;
    dm_.usedset(area, QString::number(address), 1);
}

// Slot 3 and channel 2 give "3-2 Ch. " followed by the caption of word.
QString HwConfig::channelLabel(int slot, int channel, core::TextId word) const
{
    return QStringLiteral("%1-%2 Ch. ").arg(slot).arg(channel) + text(word);
}

// Collects the settings rows of the module in one slot, by key. ADRES means different things by
// key: an operand address, a constant or a 0/1 switch. The map is a snapshot and does not follow
// later setRow calls. An empty class gives an empty map.
HwConfig::ModuleRows HwConfig::moduleRows(const QString& cls, int slot)
{
    ModuleRows rows;
    if (cls.isEmpty())
        return rows;
    db::Query q(dm_.D1, QStringLiteral("SELECT rowid, MODULIDSRT, OPR, ADRES, POWERON, DESCRIPTION, OPRTIPID FROM OPRDESCLISTE "
                                       "WHERE CPUMODEL = ? AND USED = ? ORDER BY rowid"));
    q.open({cls, slot});
    for (const db::Row& r : q.rows()) {
        const QString key = r.asString(QStringLiteral("MODULIDSRT"));
        if (rows.count(key))
            continue;   // the first row of a key is the module's
        rows[key] = SettingsRow{r.value(0).toLongLong(), r.asString(QStringLiteral("OPR")), r.asInteger(QStringLiteral("ADRES")),
                                r.asString(QStringLiteral("POWERON")), r.asString(QStringLiteral("DESCRIPTION")),
                                r.asInteger(QStringLiteral("OPRTIPID"))};
    }
    return rows;
}

// Writes one column of a settings row found by moduleRows. SQL cannot bind a column name, so that
// goes into the text, while the value and the rowid are bound.
void HwConfig::setRow(qint64 rowid, const QString& column, const QVariant& value)
{
    // `column` is one of this file's own column names, never outside text.
    dm_.D1.exec(QStringLiteral("UPDATE OPRDESCLISTE SET %1 = ? WHERE rowid = ?").arg(column), {value, rowid});
}

// ---- Rack editing -------------------------------------------------------------------------

bool HwConfig::secilimoduluekle(const QString& modelCell)
{
    const int n = dm_.D1.scalar(QStringLiteral("SELECT count(*) FROM MODULLER")).toInt();
    // n counts the CPU too. With n = 16 there are 15 expansion modules and one more fits, in slot
    // 16; n = 17 is refused.
    if (n - 1 > 15) {
        refuse(319);
        return false;
    }
    const std::optional<QString> id = core::plainDecimalAddress(modelCell.trimmed());
    if (!id)
        return false;
    const std::optional<CatalogueModel> m = model(id->toInt());
    if (!m)
        return false;
    // Type 0 is a CPU: it goes to slot 0 and replaces the one there, while the expansion modules
    // keep their slots.
    if (m->tip == 0) {
        return change([&] {
            const QVariant old = dm_.D1.scalar(QStringLiteral("SELECT MODULID FROM MODULLER WHERE SLOTNO = 0 ORDER BY rowid LIMIT 1"));
            // The old model is passed on so that its labels are cleared; -1 says that there was
            // none.
            if (old.isValid()) {
                dm_.D1.exec(QStringLiteral("UPDATE MODULLER SET MODULID = ? WHERE SLOTNO = 0"), {m->id});
                CPUIORefresh(m->id, old.toInt());
            } else {
                dm_.D1.insert(QStringLiteral("MODULLER"), {QStringLiteral("MODULID"), QStringLiteral("SLOTNO")}, {m->id, 0});
                CPUIORefresh(m->id, -1);
            }
        });
    }
    // An expansion module needs a rack that already has a row, and type 1. Other types are not
    // added.
    if (n == 0 || m->tip != 1)
        return false;
    return change([&] {
        // Slots are kept without gaps, so the row count is also the next slot: a CPU and two
        // modules give n = 3, and the new module takes slot 3. secilimodulsil closes gaps to keep
        // this true.
        dm_.D1.insert(QStringLiteral("MODULLER"), {QStringLiteral("MODULID"), QStringLiteral("SLOTNO")}, {m->id, n});
        ExpORefresh(m->id, n);
        const QString cls = moduleClass(m->id);
        db::Query insert(dm_.D1, QStringLiteral("INSERT INTO OPRDESCLISTE (CPUMODEL, OPR, ADRES, DESCRIPTION, OPRTIPID, USED, "
                                                "POWERON, MODULIDSRT) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        for (const RowTemplate& t : rowTemplate(m->id, text(TXT(708)))) {
            // Some settings need an MI operand of their own. If none is left, the exception also
            // undoes the rack row and the settings rows inserted before it.
            const int adres = t.takesFreeMI ? takeFree(QStringLiteral("MI")) : t.adres;
            insert.exec({cls, t.opr, adres, t.description, t.tip, n, t.poweron, t.key});
        }
    });
}

bool HwConfig::secilimodulsil(const QString& modelCell, const QString& slotCell)
{
    if (modelCell.trimmed().isEmpty()) {
        refuse(317);
        return false;
    }
    if (prompts_.question(text(TXT(318)), platform::Prompts::Buttons::OkCancel, platform::Prompts::Icon::Question,
                          text(TXT(320))) != platform::Prompts::Answer::Ok)
        return false;
    const std::optional<QString> slotText = core::plainDecimalAddress(slotCell.trimmed());
    if (!slotText)
        return false;   // the CPU's column has no slot number
    const int slot = slotText->toInt();
    // The CPU cannot be removed, only replaced through secilimoduluekle.
    if (slot == 0)
        return false;
    const QVariant found = dm_.D1.scalar(QStringLiteral("SELECT MODULID FROM MODULLER WHERE SLOTNO = ? ORDER BY rowid LIMIT 1"), {slot});
    if (!found.isValid())
        return false;
    const int m = found.toInt();
    // The order matters: the release steps read the operand addresses from the module's settings
    // rows, so they must run before those rows are deleted.
    return change([&] {
        if (isAnalog(m))
            releaseAnalog(m, slot);
        else if (m == kThermocouple)
            KaldirTC(slot);
        else if (m == kUniversal4)
            Kaldir63U(slot);
        else if (m == kUniversal2)
            Kaldir62U(slot);
        else if (m == kPt)
            KaldirPT(slot);
        else if (m == kLoadCell2)
            Kaldir47L(slot);
        else if (m == kLoadCell1)
            Kaldir46L(slot);
        const QString cls = moduleClass(m);
        if (!cls.isEmpty())
            dm_.D1.exec(QStringLiteral("DELETE FROM OPRDESCLISTE WHERE CPUMODEL = ? AND USED = ?"), {cls, slot});
        // Blanks the labels that ExpORefresh gave the module's own inputs and outputs. Their
        // addresses depend on the slot.
        db::Query ops(dm_.s1, QStringLiteral("SELECT OPRID, ADRES FROM moduloperands WHERE MODULID = ? ORDER BY rowid"));
        ops.open({m});
        for (const db::Row& r : ops.rows())
            setLabel(areaCode(r.asInteger(QStringLiteral("OPRID"))), projectAddress(r.asInteger(QStringLiteral("ADRES")), slot),
                     QStringLiteral(" "));
        // Counted before the delete. Slots run from 0 to count - 1, so with count = 5 removing
        // slot 4 leaves no gap, while removing slot 2 must move slots 3 and 4 down.
        const int count = dm_.D1.scalar(QStringLiteral("SELECT count(*) FROM MODULLER")).toInt();
        dm_.D1.exec(QStringLiteral("DELETE FROM MODULLER WHERE SLOTNO = ?"), {slot});
        if (count != slot + 1) {
            // Ascending order is needed, as each module moves into the slot just vacated. Moving 4
            // before 3 would give both modules' rows the number 3, and nothing could tell them
            // apart afterwards.
            db::Query behind(dm_.D1, QStringLiteral("SELECT DISTINCT SLOTNO FROM MODULLER WHERE SLOTNO > ? ORDER BY SLOTNO"));
            behind.open({slot});
            for (const db::Row& r : behind.rows()) {
                const int s = r.asInteger(QStringLiteral("SLOTNO"));
                // Only settings rows move: e-mail and message text rows keep their USED.
                dm_.D1.exec(QStringLiteral("UPDATE OPRDESCLISTE SET USED = USED - 1 WHERE USED = ? AND CPUMODEL IN "
                                           "('2', '3', '4', '5', '6', '7', '8')"),
                            {s});
                dm_.D1.exec(QStringLiteral("UPDATE MODULLER SET SLOTNO = SLOTNO - 1 WHERE SLOTNO = ?"), {s});
            }
        }
    });
}

// ---- CPU and expansion operands -------------------------------------------------------------

void HwConfig::CPUIORefresh(int newModel, int oldModel)
{
    db::Query ops(dm_.s1, QStringLiteral("SELECT OPRID, ADRES, ETIKETID FROM moduloperands WHERE MODULID = ? ORDER BY rowid"));
    db::Query update(dm_.D1, QStringLiteral("UPDATE OPRDESCLISTE SET DESCRIPTION = ?, POWERON = coalesce(?, POWERON) WHERE rowid = "
                                            "(SELECT rowid FROM OPRDESCLISTE WHERE CPUMODEL = ? AND OPR = ? AND ADRES = ? "
                                            "ORDER BY rowid LIMIT 1)"));
    // The ladder shows the new labels once the change is committed, as for an expansion.
    auto labelled = [this](const QString& area, int address, const QString& label, qint64 changes) {
        if (changes <= 0)
            return;
        core::TDM1* dm = &dm_;
        dm_.D1.afterCommit([dm, area, address, label] { dm->DS_OPRDESUpdateData(area, address, label); });
    };
    if (oldModel != -1) {
        ops.open({oldModel});
        for (const db::Row& r : ops.rows()) {
            const QString area = areaCode(r.asInteger(QStringLiteral("OPRID")));
            const int address = r.asInteger(QStringLiteral("ADRES"));
            update.exec({QStringLiteral(" "), QString(""), kOperandRow, area, address});
            labelled(area, address, QStringLiteral(" "), update.changes());
        }
    }
    ops.open({newModel});
    for (const db::Row& r : ops.rows()) {
        const int area = r.asInteger(QStringLiteral("OPRID"));
        const int address = r.asInteger(QStringLiteral("ADRES"));
        const char* poweron = cpuPowerOnDefault(operandKey(area, address));
        const QString label = text(core::TextId{r.asInteger(QStringLiteral("ETIKETID"))}).left(kDescriptionWidth);
        update.exec({label, poweron ? QVariant(QString::fromLatin1(poweron)) : QVariant(), kOperandRow, areaCode(area), address});
        labelled(areaCode(area), address, label, update.changes());
    }
    dm_.state().projectModified = true;
}

// Labels the module's operands with slot and caption, so a module in slot 2 gets labels starting
// with "MOD2>". The catalogue's address is first converted to the slot's address; CPUIORefresh
// uses it unchanged.
void HwConfig::ExpORefresh(int model, int slot)
{
    db::Query ops(dm_.s1, QStringLiteral("SELECT OPRID, ADRES, ETIKETID FROM moduloperands WHERE MODULID = ? ORDER BY rowid"));
    ops.open({model});
    for (const db::Row& r : ops.rows())
        setLabel(areaCode(r.asInteger(QStringLiteral("OPRID"))), projectAddress(r.asInteger(QStringLiteral("ADRES")), slot),
                 QStringLiteral("MOD%1>").arg(slot) + text(core::TextId{r.asInteger(QStringLiteral("ETIKETID"))}));
    dm_.state().projectModified = true;
}

// Takes the operand list from the catalogue and the labels from the project. An operand with an
// unknown area or without a project row is left out, and so is one whose area is not IP, QP or SI.
IoPages HwConfig::IOTabloRefresh(int model, int slot)
{
    IoPages pages;
    db::Query ops(dm_.s1, QStringLiteral("SELECT OPRID, ADRES FROM moduloperands WHERE MODULID = ? ORDER BY rowid"));
    ops.open({model});
    db::Query row(dm_.D1, QStringLiteral("SELECT OPR, ADRES, DESCRIPTION FROM OPRDESCLISTE WHERE CPUMODEL = ? AND OPR = ? "
                                         "AND ADRES = ? ORDER BY rowid LIMIT 1"));
    for (const db::Row& r : ops.rows()) {
        const int area = r.asInteger(QStringLiteral("OPRID"));
        const int address = projectAddress(r.asInteger(QStringLiteral("ADRES")), slot);
        const QString code = areaCode(area);
        if (code.isEmpty())
            continue;
        row.open({kOperandRow, code, address});
        if (row.eof())
            continue;
        IoRow io{code, QString::number(address), row.row().asString(QStringLiteral("DESCRIPTION")), operandKey(area, address)};
        if (code == QLatin1String("IP"))
            pages.inputs.push_back(io);
        else if (code == QLatin1String("QP"))
            pages.outputs.push_back(io);
        else if (code == QLatin1String("SI"))
            pages.numeric.push_back(io);
    }
    return pages;
}

bool HwConfig::storeDigitalLabel(const QString& key, const QString& label)
{
    // A key is area number, dash, address: "5-12" is area 5, address 12. Without a dash both parts
    // would be the whole text, so a plain number would parse twice; the test for dash < 0 refuses
    // it.
    const int dash = key.indexOf(QLatin1Char('-'));
    bool okArea = false, okAddress = false;
    const int area = key.left(dash).toInt(&okArea);
    const int address = key.mid(dash + 1).toInt(&okAddress);
    if (dash < 0 || !okArea || !okAddress || areaCode(area).isEmpty())
        return false;
    return change([&] { setLabel(areaCode(area), address, label); });
}

// ---- Release steps -------------------------------------------------------------------------

void HwConfig::releaseChannels(int model, int slot)
{
    // PID control is switched off first, because each channel's PID holds operands of its own.
    // Channel c has PID prefix 6 + c, so channel 2 uses prefix 8.
    const QString cls = moduleClass(model);
    for (int c = 0; c < channelCount(model); ++c)
        pidSwitch(cls, slot, 0, 6 + c);
    ModuleRows rows = moduleRows(cls, slot);
    for (int c = 0; c < channelCount(model); ++c) {
        auto ch = rows.find(QStringLiteral("6%1").arg(c));
        // A channel that is off holds no operands. Its ADRES must not be released, as that address
        // could belong to something else.
        if (ch == rows.end() || ch->second.tip == kChannelOff)
            continue;
        release(QStringLiteral("MI"), ch->second.adres, true);
        // Keys pair up by channel: "62" holds the value's MI operand and "72" the alarm's MB
        // operand of channel 2.
        auto alarm = rows.find(QStringLiteral("7%1").arg(c));
        if (alarm != rows.end())
            release(QStringLiteral("MB"), alarm->second.adres, true);
    }
}

void HwConfig::releaseAnalog(int model, int slot)
{
    ModuleRows rows = moduleRows(moduleClass(model), slot);
    // Channel rows have the keys 50 to 55 and alarm rows 70 to 73, so the last two channels have
    // no alarm to release.
    for (int n = 0; n <= 5; ++n) {
        auto ch = rows.find(QStringLiteral("5%1").arg(n));
        if (ch == rows.end())
            continue;
        release(QStringLiteral("MI"), ch->second.adres, true);
        auto alarm = rows.find(QString::number(70 + n));
        // The alarm operand is freed only for a current loop channel, and its label stays, unlike
        // that of the MI operand.
        if (n <= 3 && alarm != rows.end() && ch->second.tip == kAnalogCurrentLoop)
            release(QStringLiteral("MB"), alarm->second.adres, false);
    }
}

void HwConfig::releaseLoadCell(int model, int slot)
{
    ModuleRows rows = moduleRows(moduleClass(model), slot);
    for (int c = 0; c < channelCount(model); ++c) {
        // Each cell has a block of six keys: the first starts at 10, the second at 16. Unless the
        // first row of the block has ADRES 1, nothing is released for that cell.
        auto sensor = rows.find(QString::number(10 + 6 * c));
        if (sensor == rows.end() || sensor->second.adres != 1)
            continue;
        // Offsets 4 and 5 hold the cell's MI operands: keys 14 and 15 for the first cell, 20 and
        // 21 for the second.
        for (int offset : {4, 5}) {
            auto r = rows.find(QString::number(10 + 6 * c + offset));
            if (r != rows.end())
                release(QStringLiteral("MI"), r->second.adres, true);
        }
    }
}

void HwConfig::KaldirTC(int slot) { releaseChannels(kThermocouple, slot); }
void HwConfig::KaldirPT(int slot) { releaseChannels(kPt, slot); }
void HwConfig::Kaldir47L(int slot) { releaseLoadCell(kLoadCell2, slot); }
void HwConfig::Kaldir46L(int slot) { releaseLoadCell(kLoadCell1, slot); }
void HwConfig::Kaldir63U(int slot) { releaseChannels(kUniversal4, slot); }
void HwConfig::Kaldir62U(int slot) { releaseChannels(kUniversal2, slot); }

// ---- PID channels ---------------------------------------------------------------------------

bool HwConfig::PIDAdresieriniSetEt(const QString& cls, int slot, int state, int prefix)
{
    {
        ModuleRows rows = moduleRows(cls, slot);
        auto sw = rows.find(pidKey(prefix, 0));
        if (sw == rows.end()) {
            prompts_.message(text(TXT(5621)).arg(slot), platform::Prompts::Icon::Warning);
            return false;
        }
        if (state == 1 && sw->second.adres == 1) {
            prompts_.message(text(TXT(5622)).arg(prefix - 6), platform::Prompts::Icon::Warning);
            return false;
        }
    }
    return change([&] { pidSwitch(cls, slot, state, prefix); });
}

// Turns a channel's PID on (state 1) or off. Key index 0 is the switch, whose ADRES is 0 or 1; the
// indexes from 1 up are the parameters. Turning on takes a free operand for each parameter row and
// labels it; turning off gives the operands back.
void HwConfig::pidSwitch(const QString& cls, int slot, int state, int prefix)
{
    {
        ModuleRows rows = moduleRows(cls, slot);
        auto sw = rows.find(pidKey(prefix, 0));
        if (sw == rows.end())
            return;
        const bool wasOn = sw->second.adres == 1;
        // Going on would take a second set of operands and lose track of the first, which would
        // stay marked as used.
        if (state == 1 && wasOn)
            return;   // already on: its operands stay
        setRow(sw->second.rowid, QStringLiteral("ADRES"), state);
        const auto& params = pidParameters();
        for (int i = 1; i <= kPidParameterCount; ++i) {
            auto r = rows.find(pidKey(prefix, i));
            if (r == rows.end())
                continue;
            // Keys count parameters from 1, the table from 0.
            const QString area = QString::fromLatin1(params[i - 1].area);
            if (state == 1) {
                // For a constant this yields 0 and claims nothing, so constants start at 0 and get
                // no label.
                const int address = takeFree(area);
                // Slot 3 with prefix 8 gives "Modul 3/Ch 2 " followed by the parameter's name.
                EtiketAta2(area, address,
                           QStringLiteral("Modul %1/Ch %2 ").arg(slot).arg(prefix - 6) + text(params[i - 1].name));
                setRow(r->second.rowid, QStringLiteral("ADRES"), address);
            } else if (wasOn) {
                release(area, r->second.adres, true);
                setRow(r->second.rowid, QStringLiteral("ADRES"), 0);
            }
        }
    }
}

// Gives one row per parameter, in table order, even when its settings row is missing; address and
// label are then empty. The fixed order lets PIDGridCellsChanged find the parameter from the grid
// row.
PidPageData HwConfig::pidPage(const QString& cls, int slot, int prefix)
{
    PidPageData page;
    ModuleRows rows = moduleRows(cls, slot);
    const auto& params = pidParameters();
    for (int i = 1; i <= kPidParameterCount; ++i) {
        const QString area = QString::fromLatin1(params[i - 1].area);
        auto r = rows.find(pidKey(prefix, i));
        QString address, label;
        if (r != rows.end()) {
            address = QString::number(r->second.adres);
            if (area != QLatin1String("#"))
                label = EtiketVer(area, r->second.adres);
        }
        page.rows.push_back({text(params[i - 1].name), area, address, label});
    }
    return page;
}

Edit HwConfig::PIDGridCellsChanged(const QString& cls, int slot, int base, int row, int column, const QString& value)
{
    // Row 1 is the first parameter, below the header. Only the address (column 2) and the label
    // (column 3) can be edited.
    if (row < 1 || row > kPidParameterCount || (column != 2 && column != 3))
        return Edit::refused();
    // The hundreds of base are the channel's prefix: 800 gives 8.
    const int prefix = base / 100;
    ModuleRows rows = moduleRows(cls, slot);
    auto r = rows.find(pidKey(prefix, row));
    if (r == rows.end())
        return Edit::refused();
    const QString area = QString::fromLatin1(pidParameters()[row - 1].area);
    const bool constant = area == QLatin1String("#");
    if (column == 3) {
        // A constant has no operand that could carry a label.
        if (constant)
            return Edit::refused();
        return change([&] { EtiketAta2(area, r->second.adres, value); }) ? Edit::ok() : Edit::refused();
    }
    int number = 0;
    if (constant) {
        const std::optional<QString> c = core::plainConstant(value.trimmed());
        bool ok = false;
        // A number too large for an int fails here as well and is refused with the same message as
        // a text that is no constant.
        number = c ? c->toInt(&ok) : 0;
        if (!ok) {
            refuse(5601);
            return Edit::refused(5601);
        }
    } else {
        const std::optional<QString> a = core::plainDecimalAddress(value.trimmed());
        // The address must be a plain decimal number within the range of the parameter's area.
        // Whether the operand is already used elsewhere is not checked.
        if (!a || !core::addressInRange(area, *a)) {
            refuse(599);
            return Edit::refused(599);
        }
        number = a->toInt();
    }
    auto sw = rows.find(pidKey(prefix, 0));
    const bool on = sw != rows.end() && sw->second.adres == 1;
    const bool ok = change([&] {
        // Operands are exchanged only while the PID is on; when it is off, the number is just
        // stored. Releasing before claiming matters when the same address is entered again: the
        // reverse order would leave it marked free. The old operand keeps its label.
        if (on && !constant) {
            release(area, r->second.adres, false);
            claim(area, number);
        }
        setRow(r->second.rowid, QStringLiteral("ADRES"), number);
    });
    return ok ? Edit::ok() : Edit::refused();
}

} // namespace hwconfig
