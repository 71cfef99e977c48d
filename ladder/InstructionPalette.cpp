/*
 * Builds the instruction palette from the visible catalogue and turns a palette click into a
 * drawing mode of the canvas. Buton_init fills categories, picker rows and name table in one run,
 * so a reload replaces all three. A click is looked up in that same catalogue, leaves its data in
 * choice and hands the canvas a factory for the shape class. The icon map must be loaded before
 * Buton_init, which copies icon indices into buttons and rows.
 */
#include "ladder/InstructionPalette.h"

#include "core/HelpGate.h"
#include "core/Language.h"
#include "core/ProcessState.h"
#include "core/Texts.h"
#include "ladder/LadderShapes.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/db/Database.h"
#include "platform/prompts/Prompts.h"

using core::TXT;

namespace ladder {

InstructionPalette::InstructionPalette(db::Query& visible, db::Table& sections, const core::Language& texts,
                                       const ImageLists& pictures, core::ProcessState& state,
                                       platform::Prompts& prompts, core::HelpGate& help,
                                       canvas::DrawingCanvas& canvas)
    : visible_(visible), sections_(sections), texts_(texts), pictures_(pictures), state_(state), prompts_(prompts),
      help_(help), canvas_(canvas)
{
}

void InstructionPalette::Buton_init()
{
    visible_.open();
    sections_.open();
    categories_.clear();
    pickerRows_.clear();
    names_.fill(QString());

    // Categories come before the instructions, since KSection serves below as a position in this
    // list.
    for (sections_.first(); !sections_.eof(); sections_.next())
        categories_.push_back(PaletteCategory{texts_.LangVer(sections_.asInteger(QStringLiteral("CaptionID"))).Caption, {}});

    // Sized for every row, withdrawn ones included: with 50 rows of which 2 are withdrawn, rows 0
    // to 47 are filled and 48 and 49 keep an empty kid.
    pickerRows_.resize(size_t(visible_.recordCount()));
    int n = 0;
    for (const db::Row& r : visible_.rows()) {
        const int kid = r.asInteger(QStringLiteral("kid"));
        const QString ad = r.asString(QStringLiteral("Ad"));
        const core::LangFade text = texts_.LangVer(r.asInteger(QStringLiteral("Adid")));
        const QString hint = QLatin1Char('"') + ad + QStringLiteral("\" ") + text.Hint;
        // Stored before the withdrawn test, so a withdrawn kid gets the cut name "iptaledild";
        // kids outside 0..200 have no entry.
        if (kid >= 0 && kid < kNameTableSize)
            names_[size_t(kid)] = ad.left(kNameLength);
        if (ad == kWithdrawnName)
            continue;
        const int icon = ImageLists::mapped(pictures_.iconMap, kid);
        pickerRows_[size_t(n)] = PickerRow{QString::number(n), text.Caption, icon, hint, QString::number(kid)};
        // A section without a category would have no place in the palette; the picker
        // still lists the instruction.
        const int section = r.asInteger(QStringLiteral("KSection")) - 1;
        // KSection counts from 1: section 1 goes to categories_[0].
        if (section >= 0 && section < int(categories_.size()))
            categories_[size_t(section)].buttons.push_back(
                PaletteButton{{kid, r.asInteger(QStringLiteral("FB_tip"))}, text.Caption, hint, icon});
        ++n;
    }
}

void InstructionPalette::CategoryButtons1ButtonClicked(const PaletteButtonData& button)
{
    if (state_.editingRefused()) {
        prompts_.message(texts_.caption(TXT(515)));
        return;
    }
    // locate also makes the row current, and the switch below reads KBoy from it.
    if (!visible_.isOpen() || !visible_.locate({QStringLiteral("kid")}, {button.kid}))
        return;
    if (help_.HelpGoster(button.kid))
        return;
    // The canvas has no grid snapping of its own, so there is no snap option to switch off
    // before drawing: the editor snaps the drawn shape itself.
    const int kid = button.kid;
    switch (visible_.row().asInteger(QStringLiteral("KBoy"))) {
    case 1:
        choice.ResimNo = ImageLists::mapped(pictures_.oneCellMap, kid);
        choice.kid = kid;
        canvas_.startNewShape([] { return new TSCDKontakShort; });
        break;
    // This branch alone writes FB_tip; the other two leave the value of an earlier click in place.
    case 0:
        choice.ResimNo = ImageLists::mapped(pictures_.twoCellMap, kid);
        choice.kid = kid;
        choice.FB_tip = button.FB_tip;
        canvas_.startNewShape([] { return new TSCDKontak; });
        break;
    case 2:
        choice.kid = kid;
        canvas_.startNewShape([] { return new TSCDDikBag; });
        break;
    default:
        break; // makes no element
    }
}

} // namespace ladder
