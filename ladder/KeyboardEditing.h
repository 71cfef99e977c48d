#pragma once
// Editing the ladder from the keyboard: the moves of the keyboard cursor AnaScroll over
// cells, the gaps between cells and the label bands, the canvas key map, the two link
// commands of the Space key, the type-ahead of instruction names and the insertion at the
// cursor. Every element the keys put on the page is checked with the same area test as a
// drop of the mouse (no overlap, no label band, nothing past the page edge).

#include "ladder/InstructionPalette.h"

#include <QRectF>
#include <QSize>
#include <QString>
#include <Qt>

#include <functional>

namespace canvas { class DrawingCanvas; class Shape; }
namespace core { class TDM1; }
namespace platform { class Clock; class Prompts; }

namespace ladder {

class ElementEditing;
class LadderEditor;

// The typed letters of an instruction name. A name ends when the timer of the window fires
// 500 ms after the last letter; a letter that comes later than that (the timer had no
// chance to fire) ends the earlier name first.
class TypeAhead {
public:
    static constexpr int kIntervalMs = 500;
    explicit TypeAhead(const platform::Clock& clock) : clock_(clock) {}

    // Whether the text typed so far has ended by the clock.
    bool expired() const;
    void append(QChar letter);
    // The typed text, now emptied.
    QString take();
    const QString& text() const { return text_; }

private:
    const platform::Clock& clock_;
    QString text_;
    qint64 lastMs_ = 0;
};

// The directions of CursorPozisyonla.
enum CursorDirection {
    CursorRight = 1,
    CursorDown = 2,
    CursorLeft = 3,
    CursorUp = 4,
    CursorPageUp = 10,
    CursorPageDown = 11,
};

// The scroll positions (0 at the origin, negative when scrolled) that keep a cursor with
// the given bounds in a view of the given pixel size.
QPoint keepInView(const QRectF& cursor, QPoint position, QSize view);

class KeyboardEditing {
public:
    struct Hooks {
        // The instruction picker: the chosen kid, -1 when cancelled.
        std::function<int()> pickInstruction;
        // Edit2: shows the typed text; hides it.
        std::function<void(const QString&)> showTypedText;
        std::function<void()> hideTypedText;
        // Timer1: (re)starts the 500 ms; stops it.
        std::function<void()> restartTimer;
        std::function<void()> stopTimer;
        // The pixel size of the canvas view (default: its viewport).
        std::function<QSize()> viewSize;
    };

    KeyboardEditing(core::TDM1& dm, LadderEditor& editor, ElementEditing& editing, const NameTable& names,
                    const platform::Clock& clock, platform::Prompts& prompts);

    Hooks hooks;

    // The canvas key map; every key ends with a repaint except Enter beyond the last column.
    void PanEkranKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // Moves the cursor; false when it did not move.
    bool CursorPozisyonla(int direction);
    // Space on a cell cursor: a horizontal link; on a link cursor: a vertical link.
    bool YatayBagEkle();
    bool DikBagEkle();
    // Enter: the operands of the element under the cursor, or the picker on an empty cell.
    void enterKey();
    // A letter key of the type-ahead.
    void typeLetter(QChar letter);
    // Timer1 fired: the typed name ends.
    void Timer1Timer();
    // Inserts every instruction whose name is the typed text at an empty cursor cell; the
    // cursor then moves right.
    void KlavyeKomutGir(const QString& typed);
    // Whether instruction kid may go to the cursor: the drop's area test for its kind, the
    // column limit and, for a box, both cells on the page.
    bool placeFreeAtCursor(int kid);
    // An element of the instruction refused at the cursor: says so when the row lies just
    // above a network label.
    void tellAboveLabel(int kid);

    const TypeAhead& typeAhead() const { return typed_; }

private:
    const canvas::Shape* shapeAt(double x, double y) const;
    bool boxAt(double x, double y) const;
    QRectF cellAt(QPointF p) const;
    QRectF linkAt(QPointF p) const;
    QRectF labelAt(QPointF p) const;
    QSize viewSize() const;
    void commonEnd(QRectF r);

    core::TDM1& dm_;
    LadderEditor& editor_;
    ElementEditing& editing_;
    canvas::DrawingCanvas& canvas_;
    const NameTable& names_;
    platform::Prompts& prompts_;
    TypeAhead typed_;
};

} // namespace ladder
