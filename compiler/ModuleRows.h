#pragma once
// What the expansion module code reads of the project: the rack in slot order, the settings
// rows of one module (by class and slot), the filter values of the CPU's inputs, and the
// checks that keep a stored value from reaching the C text unless it is a whole number that
// fits its entry or an address inside its area. Every fault goes to the build error list,
// naming the slot and the row key; the entry then takes its fixed value, so the generator
// can go on and report every fault of the rack in one build.

#include "compiler/BuildErrors.h"
#include "core/Language.h"
#include "core/Texts.h"
#include "platform/db/Database.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace compiler::modules {

struct RackRow {
    int slot = 0;
    int model = 0;
};

struct SettingRow {
    QString opr;
    QVariant adres;
    QVariant oprtipid;
    QString poweron;
};

// The settings rows of one module, by key (MODULIDSRT).
class ModuleRows {
public:
    ModuleRows() = default;
    ModuleRows(db::Database& project, const QString& moduleClass, int slot);

    int slot() const { return slot_; }
    const SettingRow* find(const QString& key) const;
    bool has(const QString& key) const { return find(key) != nullptr; }

private:
    int slot_ = 0;
    QHash<QString, SettingRow> rows_;
};

// Which field of a row an entry takes.
enum class Field { Adres, Oprtipid, Poweron };

class ModuleReader {
public:
    ModuleReader(db::Database& project, BuildErrorList& errors, const core::Language* language);

    // The rack rows by ascending SLOTNO.
    QList<RackRow> rack();
    ModuleRows rows(const QString& moduleClass, int slot);
    // The revision of a module: ADRES of key "100", 0 when the row is missing.
    int revision(const ModuleRows& rows);

    // A whole number from `field` of row `key`, checked against lo..hi. A missing row gives
    // `missing`; a value that is no whole number or out of range is a fault and gives
    // `missing` too.
    qint64 number(const ModuleRows& rows, const QString& key, Field field, qint64 lo, qint64 hi, qint64 missing);
    // Whether ADRES (or OPRTIPID) of the row is not 0 / not 255; false when the row is missing.
    bool on(const ModuleRows& rows, const QString& key);
    bool inUse(const ModuleRows& rows, const QString& key);
    // The address from ADRES of row `key` in area `area`: a checked address, or nullopt when
    // the row is missing or the address is a fault.
    std::optional<int> address(const ModuleRows& rows, const QString& key, const QString& area);
    // The area name (OPR) and address of a channel row whose area the row names; only areas of
    // 32-bit whole numbers can take a module's value. nullopt when missing or a fault.
    std::optional<std::pair<QString, int>> operand(const ModuleRows& rows, const QString& key);

    // The filter value of CPU input `address` as the older family writes it: empty or no
    // whole number gives 1; projects of format revision 10 or lower store tenths (v / 10,
    // kept within 1..254).
    int olderInputFilter(int address);
    // The filter value of CPU input `address` for the newer family: POWERON as a whole
    // number, 1 when empty, not a whole number or missing.
    int newerInputFilter(int address);

    // The faults of a rack that no family builds: more than 16 modules, a slot out of order
    // (the first only).
    void checkRack(const QList<RackRow>& rack);
    // A fault of the rack: the text `id` with the slot, the key and the value.
    void fault(core::TextId id, int slot, const QString& key = {}, const QString& value = {});
    bool failed() const { return failed_; }

private:
    void loadInputs();

    db::Database& project_;
    BuildErrorList& errors_;
    const core::Language* language_;
    bool failed_ = false;
    bool inputsLoaded_ = false;
    QHash<int, QString> inputFilters_;
    std::optional<int> formatRevision_;
};

// Parses a whole decimal number (an optional minus, digits only); nullopt for anything else.
std::optional<qint64> wholeNumber(const QString& text);
// The same for a stored value (an integer column, or a text holding one).
std::optional<qint64> wholeNumber(const QVariant& value);

// Fault texts.
inline constexpr core::TextId kTextUnknownModule = core::TXT(3120);   // slot, model
inline constexpr core::TextId kTextUnknownRevision = core::TXT(3121); // slot, revision
inline constexpr core::TextId kTextBadNumber = core::TXT(3122);       // slot, key, value
inline constexpr core::TextId kTextBadAddress = core::TXT(3123);      // slot, key, value
inline constexpr core::TextId kTextBadArea = core::TXT(3124);         // slot, key, value
inline constexpr core::TextId kTextRackGap = core::TXT(3125);         // slot
inline constexpr core::TextId kTextRackSize = core::TXT(3126);        // count

} // namespace compiler::modules
