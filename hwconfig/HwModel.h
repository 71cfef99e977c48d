#pragma once
// The rack model of the hardware configuration: module classes, the settings rows each
// class owns with their values when the module is added, the PID parameter table and the
// type lists of the channel pages.
//
// A project's rack is MODULLER (slot 0 the CPU, slots 1..16 the expansions, dense). The
// settings of an expansion module are rows of OPRDESCLISTE with CPUMODEL = the module class
// ("2".."8"), USED = the slot and MODULIDSRT = the row key; operand rows have CPUMODEL "1".
// The operand of catalogue address x of an expansion in slot s is address x + 16 * s.

#include "core/Texts.h"

#include <QString>

#include <array>
#include <vector>

namespace hwconfig {

// Model ids of the expansion kinds that own settings rows.
enum Model {
    kAnalog4In2Out = 20,  // KTA75A
    kAnalog2Out = 21,     // KTA73A
    kAnalog4In = 22,      // KTA74A
    kThermocouple = 23,
    kLoadCell2 = 25,      // KTA47L
    kPt = 26,
    kLoadCell1 = 27,      // KTA46L
    kUniversal4 = 28,     // KTA63U
    kUniversal2 = 43,     // KTA62U
};

inline constexpr int kMaxModules = 17;       // the CPU and 16 expansions
inline constexpr int kSlotStride = 16;       // operand addresses per expansion slot
inline constexpr int kChannelOff = 255;      // type code of a channel that is not used
inline constexpr int kDescriptionWidth = 250; // OPRDESCLISTE.DESCRIPTION is text(250)

// The module class of a model ("2".."8"), or empty for a model without settings rows (the
// CPUs and the digital expansions).
QString moduleClass(int model);
// Channels of a thermocouple, PT, universal or load-cell module; 0 for any other model.
int channelCount(int model);
bool isChannelModule(int model);   // thermocouple, PT, universal
bool isUniversal(int model);
bool isAnalog(int model);
bool isLoadCell(int model);
// The settings classes a renumbering moves ("2".."8").
const std::array<QString, 7>& settingsClasses();

// One settings row as the module gets it when it is added.
struct RowTemplate {
    QString key;           // MODULIDSRT
    QString opr;           // OPR
    int adres = 0;         // ADRES
    QString poweron;       // POWERON
    QString description;   // DESCRIPTION
    int tip = 0;           // OPRTIPID
    bool takesFreeMI = false; // ADRES is the first free MI at the moment the row is made
};
// The rows of `model` in the order they are appended; `offCaption` is the caption of text
// 708 (the channel rows' first type text). Empty for a model without settings rows.
std::vector<RowTemplate> rowTemplate(int model, const QString& offCaption);

// The operand key of an operand row: area id, "-", address ("9-14").
QString operandKey(int areaId, int address);
// Area code of an area id ("MI" for 1), empty for an unknown id.
QString areaCode(int areaId);
// The project address of a catalogue address of the module in `slot` (0: the CPU).
inline int projectAddress(int catalogueAddress, int slot) { return catalogueAddress + kSlotStride * slot; }

// The power-on default a CPU model sets on one of its operands, or nullptr.
const char* cpuPowerOnDefault(const QString& key);

// The 13 PID parameters of a channel: name text and area, in row order (rows "p01".."p13").
struct PidParameter {
    core::TextId name;
    const char* area;
};
inline constexpr int kPidParameterCount = 13;
const std::array<PidParameter, kPidParameterCount>& pidParameters();
// Key of PID row i (0 the switch, 1..13 the parameters) of the channel with key prefix p.
QString pidKey(int prefix, int row);

// The type list of a channel page (thermocouple, PT or universal): text and code, in list order.
struct ChannelType {
    core::TextId text;
    int code;
};
const std::vector<ChannelType>& channelTypes(int model);
// Universal inputs: the resistance-thermometer codes of the pair rule.
inline bool isResistanceThermometer(int code) { return code == 1 || code == 2; }
inline constexpr int kUniversalLabelledType = 12;   // text 818, labels its MI with its own name

// Signal types of the analog channels.
struct AnalogType {
    const char* text;
    int code;
};
const std::array<AnalogType, 3>& analogTypes();
inline constexpr int kAnalogCurrentLoop = 22;   // "4-20mA": the alarm bit is used

} // namespace hwconfig
