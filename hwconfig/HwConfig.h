#pragma once
// The logic of the hardware configuration window, without widgets: the operand services,
// the rack edits, the CPU and expansion operands, the release steps, the PID channels and
// the fill and edit steps of every module page. The window passes the selected module
// (model and slot) and the edited cell; nothing here reads a grid.
//
// Every accepted change is written at once, one transaction per change, and sets the
// project-modified flag; a refused change shows its language text through the prompts and
// leaves the project as it was. A step that needs a free operand of an area that has none
// is refused with text 5600 naming the area.

#include "hwconfig/HwModel.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace core { class TDM1; }
namespace db { class Database; }
namespace platform { class Prompts; }

namespace hwconfig {

// The answer to a page edit: accepted, or refused with a language text (0: refused
// without a message, for example a cell that is not editable).
struct Edit {
    bool accepted = false;
    int refusedWith = 0;
    static Edit ok() { return {true, 0}; }
    static Edit refused(int text = 0) { return {false, text}; }
};

struct CatalogueModel {
    int id = 0;
    QString name;
    int tip = 0;           // 0 CPU, 1 expansion
    QByteArray picture;    // PNG
    QString description;   // caption of ACIKLAMA1
};

struct RackModule {
    int model = 0;
    int slot = 0;
};

// One row of a digital page: area, address, label, and the operand key (hidden column).
struct IoRow {
    QString area, address, label, key;
};
struct IoPages {
    std::vector<IoRow> inputs, outputs, numeric;
};

// Pages the window shows; the index is the pager's page index.
enum Page {
    kDigitalInputs = 0, kDigitalOutputs, kNumeric, kAnalogInputs, kAnalogOutputs, kThermocouplePage,
    kPtPage, kPid0, kPid1, kPid2, kPid3, kLoadCellPage, kLoadCellCh1, kUniversalPage, kPageCount
};
// The page operation for a model (the table of SeciliModulGoster), as the page put in front:
// digital models give kDigitalInputs (the digital page, whichever of its grids has rows).
Page pageFor(int model);

// A channel page (thermocouple, PT, universal): one row per channel, 9 cells each.
struct ChannelPageData {
    std::vector<QStringList> rows;
    std::vector<int> pid;          // per channel: -1 no PID rows, 0 off, 1 on
    int revision = 0;              // thermocouple and PT: the revision selector's index
    int pidRows = 13;              // parameter rows the PID pages show
};
// An analog page: input rows of 10 cells, output rows of 7 cells.
struct AnalogPageData {
    bool inputs = false, outputs = false;
    std::vector<QStringList> in, out;
    bool scaleEditing = false;
};
// A PID page: 13 rows of name, area, address or constant, label.
struct PidPageData {
    std::vector<QStringList> rows;
};
// A load-cell page: one row of 11 cells per channel.
struct LoadCellPageData {
    std::vector<QStringList> rows;
};

class HwConfig {
public:
    HwConfig(core::TDM1& dm, platform::Prompts& prompts);

    // ---- Catalogue and rack -------------------------------------------------------------
    std::vector<CatalogueModel> catalogue();
    std::optional<CatalogueModel> model(int id);
    std::vector<RackModule> rack();                     // ascending slot

    // The lookups of the free operands of an area, on a project made before they existed.
    void ensureIndexes();

    // ---- Operand services ---------------------------------------------------------------
    // "0" for "#"; otherwise the lowest free operand of the area, counted as used; empty
    // when the area has none free (nothing changes then).
    QString BosAdresVer(const QString& area);
    // Stores the label of the operand row (area, address); address -1 does nothing, any
    // other sets the project-modified flag. "#" and missing rows store nothing.
    void EtiketAta2(const QString& area, int address, const QString& label);
    QString EtiketVer(const QString& area, int address);

    // ---- Rack editing -------------------------------------------------------------------
    // Adds the model named by the catalogue list's model cell: a CPU into slot 0, an
    // expansion behind the last module. False when nothing was added.
    bool secilimoduluekle(const QString& modelCell);
    // Removes the module of the rack column whose model and slot cells are given, after the
    // confirmation. False when nothing was removed.
    bool secilimodulsil(const QString& modelCell, const QString& slotCell);

    // ---- CPU and expansion operands, digital pages ---------------------------------------
    void CPUIORefresh(int newModel, int oldModel);
    void ExpORefresh(int model, int slot);
    // The digital page of a module: `slot` 0 is the CPU.
    IoPages IOTabloRefresh(int model, int slot);
    // A label typed on a digital page, for the operand with `key`.
    bool storeDigitalLabel(const QString& key, const QString& label);

    // ---- Release steps before a removal (design names KaldırTC ... Kaldır62U) -------------
    void KaldirTC(int slot);
    void KaldirPT(int slot);
    void Kaldir47L(int slot);
    void Kaldir46L(int slot);
    void Kaldir63U(int slot);
    void Kaldir62U(int slot);

    // ---- PID channels -------------------------------------------------------------------
    // Switches the PID of the channel with key prefix `prefix` (6 + channel) of the module of
    // class `cls` in `slot`. False when refused (no free operand).
    bool PIDAdresieriniSetEt(const QString& cls, int slot, int state, int prefix);
    PidPageData pidPage(const QString& cls, int slot, int prefix);
    // An edit of a PID grid with key base 100 * prefix: row 1..13, column 2 or 3.
    Edit PIDGridCellsChanged(const QString& cls, int slot, int base, int row, int column, const QString& value);

    // ---- Analog pages -------------------------------------------------------------------
    // The page of model 20 (analogiorefresh), 21 (analog02arefresh) or 22 (analog40arefresh).
    AnalogPageData analogPage(int model, int slot);
    AnalogPageData analogiorefresh(int slot) { return analogPage(kAnalog4In2Out, slot); }
    AnalogPageData analog02arefresh(int slot) { return analogPage(kAnalog2Out, slot); }
    AnalogPageData analog40arefresh(int slot) { return analogPage(kAnalog4In, slot); }
    // grid 0 inputs (row 1..4, columns 0..9), 1 outputs (row 1..2, columns 0..6).
    bool analogCanEdit(const AnalogPageData& page, int grid, int row, int column) const;
    Edit analogEdit(int model, int slot, int grid, int row, int column, const QString& value);

    // ---- Thermocouple, PT and universal pages -------------------------------------------
    ChannelPageData channelPage(int model, int slot);
    ChannelPageData tciorefresh(int slot) { return channelPage(kThermocouple, slot); }
    ChannelPageData pttrefresh(int slot) { return channelPage(kPt, slot); }
    ChannelPageData Ext63uRefresh(int slot) { return channelPage(kUniversal4, slot); }
    ChannelPageData Ext62uRefresh(int slot) { return channelPage(kUniversal2, slot); }
    bool channelCanEdit(int model, int slot, int row, int column);
    // Row 1..channels; column 1 takes the type text as the list shows it.
    Edit channelEdit(int model, int slot, int row, int column, const QString& value);
    // The PID check box of a channel row.
    bool channelPidSwitch(int model, int slot, int row, bool on);
    // The revision selector (AdvComboBox1DropUp for the thermocouple, AdvComboBox3DropUp
    // for the PT module). False when nothing was stored.
    bool storeRevision(int model, int slot, int index);
    bool AdvComboBox1DropUp(int slot, int index) { return storeRevision(kThermocouple, slot, index); }
    bool AdvComboBox3DropUp(int slot, int index) { return storeRevision(kPt, slot, index); }

    // ---- Load-cell pages ----------------------------------------------------------------
    LoadCellPageData loadCellPage(int model, int slot);
    LoadCellPageData LCrefresh(int slot) { return loadCellPage(kLoadCell2, slot); }
    LoadCellPageData LC46refresh(int slot) { return loadCellPage(kLoadCell1, slot); }
    bool loadCellCanEdit(int model, int slot, int row, int column);
    Edit loadCellEdit(int model, int slot, int row, int column, const QString& value);

    QString text(core::TextId id) const;

private:
    struct SettingsRow {
        qint64 rowid = 0;
        QString opr;
        int adres = 0;
        QString poweron;
        QString description;
        int tip = 0;
    };
    using ModuleRows = std::map<QString, SettingsRow>;

    ModuleRows moduleRows(const QString& cls, int slot);
    void setRow(qint64 rowid, const QString& column, const QVariant& value);
    // The first free operand of the area, counted as used; throws NoFreeOperand.
    int takeFree(const QString& area);
    void release(const QString& area, int address, bool clearLabel);
    void claim(const QString& area, int address);
    void setLabel(const QString& area, int address, const QString& label);
    QString channelLabel(int slot, int channel, core::TextId word) const;
    void releaseChannels(int model, int slot);
    // PIDAdresieriniSetEt inside a change of the caller's; throws NoFreeOperand.
    void pidSwitch(const QString& cls, int slot, int state, int prefix);
    void releaseAnalog(int model, int slot);
    void releaseLoadCell(int model, int slot);
    // Runs a change in one transaction; a refusal rolls it back and keeps the flag.
    bool change(const std::function<void()>& f);
    void refuse(int text);
    int channelCode(const SettingsRow& row) const;
    QString channelTypeText(int model, const SettingsRow& row) const;

    core::TDM1& dm_;
    platform::Prompts& prompts_;
};

} // namespace hwconfig
