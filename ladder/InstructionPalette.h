#pragma once
// The instruction palette: what Buton_init builds from the visible catalogue at every
// project load (the palette categories and buttons, the rows of the instruction picker and
// the instruction-name table), and the palette click that arms the canvas for drawing the
// chosen instruction (CategoryButtons1ButtonClicked), with the current palette choice it
// leaves for the insertion.
//
// The visible catalogue is the data module's query of the kntks rows whose KSection is not
// 999, in table order; the categories are the KomutSections rows in table order.

#include "ladder/ImageLists.h"

#include <QString>

#include <array>
#include <vector>

namespace canvas { class DrawingCanvas; }
namespace core {
class HelpGate;
class Language;
struct ProcessState;
}
namespace db {
class Query;
class Table;
}
namespace platform { class Prompts; }

namespace ladder {

// The record a palette button carries.
struct PaletteButtonData {
    int kid = 0;
    int FB_tip = 0;
};

struct PaletteButton {
    PaletteButtonData data;
    QString caption;   // the caption of text Adid
    QString hint;      // "\"" + Ad + "\" " + the hint of text Adid
    int iconIndex = 0; // index in Image_Icons
};

struct PaletteCategory {
    QString caption;   // the caption of text CaptionID
    std::vector<PaletteButton> buttons;
};

// One row of the instruction picker's grid. The picker has as many rows as the visible
// catalogue; the rows of withdrawn instructions stay empty at the end.
struct PickerRow {
    QString number;    // the row number from 0, as text
    QString name;      // display name, shown with the icon
    int iconIndex = -1;
    QString hint;
    QString kid;       // the instruction id as text: what a pick returns
    bool isEmpty() const { return kid.isEmpty(); }
};

inline constexpr int kPickerWidth = 345;
inline constexpr std::array<int, 4> kPickerColumnWidths{22, 100, 200, 0};

// Instruction names by kid 0..200, each the first 10 characters of kntks.Ad.
inline constexpr int kNameTableSize = 201;
inline constexpr int kNameLength = 10;
using NameTable = std::array<QString, kNameTableSize>;

inline const QString kWithdrawnName = QStringLiteral("iptaledildi");

// Set by a palette click, read when the drawn shape is placed.
struct PaletteChoice {
    int ResimNo = 0; // picture index in the one-cell or two-cell list
    int kid = 0;
    int FB_tip = 0;
};

class InstructionPalette {
public:
    // `visible` and `sections` are the data module's visible catalogue and KomutSections.
    InstructionPalette(db::Query& visible, db::Table& sections, const core::Language& texts, const ImageLists& pictures,
                       core::ProcessState& state, platform::Prompts& prompts, core::HelpGate& help,
                       canvas::DrawingCanvas& canvas);

    // Reopens the visible catalogue and the categories and rebuilds categories, picker rows
    // and name table. Throws db::Error when the catalogue cannot be read.
    void Buton_init();

    const std::vector<PaletteCategory>& categories() const { return categories_; }
    const std::vector<PickerRow>& pickerRows() const { return pickerRows_; }
    const NameTable& nameTable() const { return names_; }

    // The palette click: refused with text 515 while the link or the simulation runs;
    // nothing for a kid that is not in the visible catalogue; in help mode the help topic
    // kid; otherwise the palette choice by KBoy and new-shape mode for its class.
    void CategoryButtons1ButtonClicked(const PaletteButtonData& button);

    PaletteChoice choice;

private:
    db::Query& visible_;
    db::Table& sections_;
    const core::Language& texts_;
    const ImageLists& pictures_;
    core::ProcessState& state_;
    platform::Prompts& prompts_;
    core::HelpGate& help_;
    canvas::DrawingCanvas& canvas_;

    std::vector<PaletteCategory> categories_;
    std::vector<PickerRow> pickerRows_;
    NameTable names_;
};

} // namespace ladder
