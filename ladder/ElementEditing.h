#pragma once
// Putting elements on the ladder and editing them with the mouse: the two canvas events of
// an insertion from the palette, the insertion at the keyboard cursor, the parameter entry
// of an element's boxes through the operand dialog, and the four mouse handlers of the
// canvas (select, drag and drop, re-entering a box, the online value editor). Every change
// is written to the working copy at once: the element row with YeniKyt and KytUpd, the
// operands with DBParUpdate and the usage counters with usedset.
//
// The canvas's own mouse actions (click, Shift-click and rubber band selection; it never
// moves a shape by itself) stay on all the time: the handlers here move only a single
// selected shape, so a multiple selection is never dragged, and a click can always change
// the selection. Its own key actions (Esc cancels the action) are switched off while more
// than one shape is selected and on again at the next press with at most one.

#include "ladder/InstructionPalette.h"
#include "ladder/LadderShapes.h"
#include "ladder/OperandEntry.h"

#include <QPoint>
#include <QString>

#include <functional>
#include <vector>

namespace canvas {
class DrawingCanvas;
struct MouseEvent;
class Shape;
}
namespace core { class TDM1; }
namespace platform { class Prompts; }

namespace ladder {

class LadderEditor;

// One row of the box parameter list: a box of a two-cell element.
struct FBParamRow {
    QString direction;   // "In" or "Out"
    QString Opr;
    QString AdresStr;
    QString caption;     // the caption of the box's text, empty when it does not exist
};

// What the online value editor is opened with for a clicked box.
struct ValueEditRequest {
    QString LinkDeger;
    QString Opr;
    int Oprid = 0;
    int address = 0;
    int partip = 0;
    int source = 1;        // 1: a ladder box
    bool overLink = false; // mode 1: values are written over the online link
};

class ElementEditing {
public:
    // The dialogs and windows that arrive with other parts; each may stay empty.
    struct Hooks {
        std::function<void()> clearPaletteSelection;
        // The box parameter list of a two-cell element with list-style boxes, with one row
        // per box; the e-mail (72), C macro (75) and serial message (80) editors instead.
        std::function<void(TSCDKontak&, const std::vector<FBParamRow>&)> FBParams;
        std::function<void(TSCDKontak&)> EmailSend;
        std::function<void(TSCDKontak&)> Formul;
        std::function<void(TSCDKontak&)> Message;
        // The online value editor (shown without blocking).
        std::function<void(const ValueEditRequest&)> valueEditor;
        // The link button of the online page is down.
        std::function<bool()> linkButtonDown;
    };

    ElementEditing(core::TDM1& dm, LadderEditor& editor, const PaletteChoice& choice, platform::Prompts& prompts);

    Hooks hooks;
    // The operand dialog every box entry goes through (null: the operand stays as it is).
    void setOperandDialog(OperandDialog* dialog) { dialog_ = dialog; }
    OperandDialog* operandDialog() const { return dialog_; }

    // ---- Insertion ----------------------------------------------------------------------
    // The canvas finished drawing a new shape: false refuses it (occupied, beyond the
    // column limit). An accepted shape gets its drawn position and the palette's picture.
    bool PanEkranEndNewShape(canvas::Shape* shape);
    // A shape was added to a layer: a drawn element is stored at once with its parameter
    // rows and awaits its drop.
    void PanEkranInsertShape(canvas::Shape* shape);
    // Inserts the instruction at the keyboard cursor and asks its operands. The caller
    // makes sure the place is free. Refused with 515 while the link or the simulation runs.
    void KomutYukle(int kid);
    // Asks every operand of an element (a two-cell element with list-style boxes: its list).
    void Kontak_Parametrelerini_iste(ElementShape& element);
    // Fills the boxes from the templates with operands not entered, without asking.
    void FB_Parametrelerini_iste(TSCDKontak& element);
    // The operand dialog for one box; the input's operand when cancelled.
    TOprData InpBoxAc(const TOprData& input);
    // A changed description reaches every box showing that operand on every subprogram.
    void Etiket_tazele(const QString& area, const QString& address, const QString& description);
    // Makes the canvas repaint (the cursor pen changes).
    void tablotazele();
    // When an element placed at the page point p (snapped to its cell) would lie in the row
    // just above a network label, tells the user why it cannot go there and returns true.
    bool tellAboveLabel(QPoint p);
    // The rows of the box parameter list of an element.
    std::vector<FBParamRow> fbParamRows(const TSCDKontak& element) const;

    // ---- Mouse --------------------------------------------------------------------------
    void PanEkranMouseDown(const canvas::MouseEvent& event);
    void PanEkranMouseMove(const canvas::MouseEvent& event);
    void PanEkranMouseUp(const canvas::MouseEvent& event);
    void PanEkranDblClick(const canvas::MouseEvent& event);

    bool dragging() const { return drag_; }
    bool grabbedRight() const { return grabbedRight_; }

private:
    void loadTemplates(ElementShape& element);
    // Asks the operand of one box and stores it with its counters.
    void askBox(ElementShape& element, int i, bool offerDefaults);
    void listDialog(TSCDKontak& element);
    void editBoxesAt(ElementShape& element, QPoint page);
    // A new element whose drop failed: its rows and its shape go.
    void discardPending();
    bool isPending(const canvas::Shape* s) const;
    bool running() const;
    int activeIndex() const;

    core::TDM1& dm_;
    LadderEditor& editor_;
    canvas::DrawingCanvas& canvas_;
    const PaletteChoice& choice_;
    platform::Prompts& prompts_;
    OperandDialog* dialog_ = nullptr;

    canvas::Shape* pending_ = nullptr; // the drawn element awaiting its drop
    // The element or link that this press landed on while it was the first selected shape:
    // the only shape a drag may move. A rubber band selects without grabbing anything.
    canvas::Shape* grabbed_ = nullptr;
    QPoint mousePoint_;
    bool drag_ = false;
    bool moved_ = false;
    bool grabbedRight_ = false;
    bool doubleClickMark_ = false;
};

} // namespace ladder
