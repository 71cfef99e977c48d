/*
 * Turns canvas key presses into cursor moves, new elements and typed instruction names.
 * PanEkranKeyDown dispatches each key; moves go through CursorPozisyonla, which picks a target
 * rectangle, and commonEnd, which applies it and scrolls. The bounds of AnaScroll are the only
 * record of where the user stands, so the kind of place (cell or gap between cells) is worked out
 * again from its position or width. Letters collect in typed_ until Timer1Timer hands them to
 * KlavyeKomutGir. Picked and typed instructions must pass placeFreeAtCursor before KomutYukle
 * runs, while the two link commands of Space test the place and write the row themselves.
 */
#include "ladder/KeyboardEditing.h"

#include "core/TDM1.h"
#include "ladder/CellTests.h"
#include "ladder/ElementEditing.h"
#include "ladder/LadderEditor.h"
#include "ladder/LadderGrid.h"
#include "ladder/LadderShapes.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/canvas/Layer.h"
#include "platform/clock/Clock.h"
#include "platform/prompts/Prompts.h"

#include <QCoreApplication>

#include <algorithm>

namespace ladder {

namespace {

constexpr int kHorizontalLinkKid = 3;
constexpr int kVerticalLinkKid = 5;
constexpr int kHorizontalLinkPicture = 2;
// The leftmost cell and the gap right of it.
constexpr int kFirstGap = XOrigin + CellWidth; // 102
// A box must end on the page: its first cell is at most cell 7.
constexpr int kBoxLimit = XOrigin + CellPitch * (CellsPerRow - 2); // 536

} // namespace

// ---- Type-ahead ------------------------------------------------------------------------------

bool TypeAhead::expired() const
{
    // Empty text never expires, so the first letter of a name does not trigger an insertion. The
    // limit is inclusive: a gap of exactly 500 ms ends the name.
    return !text_.isEmpty() && clock_.now().toMSecsSinceEpoch() - lastMs_ >= kIntervalMs;
}

void TypeAhead::append(QChar letter)
{
    // Names are compared exactly in KlavyeKomutGir, so letters are kept in one case here.
    text_ += letter.toUpper();
    lastMs_ = clock_.now().toMSecsSinceEpoch();
}

// Emptying the text while handing it out means that a second timer event yields an empty name,
// which KlavyeKomutGir ignores.
QString TypeAhead::take()
{
    QString t = text_;
    text_.clear();
    return t;
}

// ---- Keep in view -----------------------------------------------------------------------------

QPoint keepInView(const QRectF& c, QPoint position, QSize view)
{
    int h = position.x();
    int v = position.y();
    const int left = qRound(c.left());
    const int top = qRound(c.top());
    const int right = qRound(c.right());
    const int bottom = qRound(c.bottom());
    // Keeps 70 pixels free right of the cursor. With a view 500 wide, h 0 and right 660, 500 is
    // less than 730, so h becomes -230 and the right edge shows at 430.
    if (view.width() - h < right + 70)
        h = view.width() - right - 70;
    // Works on the h just computed, so in a view too narrow for both margins the left edge wins.
    // With h -400 and left 100 the result is -30, which shows the cursor 70 pixels in; min with 0
    // prevents scrolling before the page origin.
    if (-h >= left)
        h = std::min(0, 70 - left);
    // Leaves 100 pixels below the cursor once it has to scroll. With a view 600 high, v 0 and
    // bottom 900, v becomes -400 and the bottom shows at 500.
    if (view.height() - v < bottom)
        v = view.height() - bottom - 100;
    // Applies only when the cursor lies wholly above the view; its top then lands 100 pixels down,
    // or less near the page start.
    if (-v >= bottom)
        v = std::min(0, 100 - top);
    return {h, v};
}

// ---- Keyboard editing -------------------------------------------------------------------------

KeyboardEditing::KeyboardEditing(core::TDM1& dm, LadderEditor& editor, ElementEditing& editing, const NameTable& names,
                                 const platform::Clock& clock, platform::Prompts& prompts)
    : dm_(dm), editor_(editor), editing_(editing), canvas_(editor.canvas()), names_(names), prompts_(prompts),
      typed_(clock)
{
}

const canvas::Shape* KeyboardEditing::shapeAt(double x, double y) const
{
    const canvas::Layer* layer = canvas_.activeLayer();
    if (!layer)
        return nullptr;
    // The cursor is a shape on the canvas too; a hit on it has to count as an empty place, or no
    // cell under the cursor would ever look free.
    const canvas::Shape* s = layer->shapeAt(QPointF(x, y));
    return s == editor_.AnaScroll ? nullptr : s;
}

bool KeyboardEditing::boxAt(double x, double y) const
{
    const canvas::Shape* s = shapeAt(x, y);
    return s && s->type() == TSCDKontak::Type;
}

QRectF KeyboardEditing::cellAt(QPointF p) const
{
    const QPoint s = Talg(p.toPoint(), SnapKind::OneCell);
    return QRectF(s.x(), s.y(), CellWidth, RowHeight);
}

QRectF KeyboardEditing::linkAt(QPointF p) const
{
    const QPoint s = Talg(p.toPoint(), SnapKind::Link);
    return QRectF(s.x(), s.y(), Gap, RowHeight);
}

QRectF KeyboardEditing::labelAt(QPointF p) const
{
    const QPoint s = Talg(p.toPoint(), SnapKind::Label);
    return QRectF(s.x(), s.y(), canvas_.pageWidth(), LabelHeight);
}

QSize KeyboardEditing::viewSize() const
{
    if (hooks.viewSize)
        return hooks.viewSize();
    return canvas_.viewport()->size();
}

bool KeyboardEditing::CursorPozisyonla(int direction)
{
    canvas::Shape* cursor = editor_.AnaScroll;
    if (!cursor || !canvas_.activeLayer())
        return false;
    const double left = cursor->Left();
    const double top = cursor->Top();
    const double bottom = cursor->Bottom();
    const int L = qRound(left);
    const int T = qRound(top);

    // A is true on a cell and false in a gap: snapping a point 2 pixels inside a cell gives back a
    // column no further right than L. B marks the first cell or the first gap, whichever kind A
    // found.
    const bool A = Talg(QPoint(L + 2, T), SnapKind::OneCell).x() <= L;
    const bool B = A ? L == XOrigin : L == kFirstGap;
    // X tells that a two-cell box is under the cursor. N and U look for a label band just below
    // and just above the row, which Down and Up enter before any further row.
    const bool X = boxAt(left + 5, top + 5);
    const bool N = editor_.labelAt(30, top + 84) != nullptr;
    const bool U = editor_.labelAt(30, top - 18) != nullptr;

    QRectF r;
    bool downToCell = false;
    switch (direction) {
    case CursorRight:
        if (A) {
            // From a box the step is two pitches, otherwise the cursor would land on the second
            // cell of the same box.
            r = cellAt(QPointF(left + CellPitch + (X ? CellPitch : 0), top));
            // A cell cursor wraps to the first cell of the same row, whereas a gap cursor past the
            // limit stays where it is.
            if (r.left() > ColumnLimit)
                r.moveLeft(XOrigin);
        } else {
            r = linkAt(QPointF(left + CellPitch, top));
            if (r.left() > ColumnLimit)
                return false;
        }
        break;
    case CursorDown:
        if (N) {
            r = labelAt(QPointF(1, top + 84));
        } else if (A && B) {
            // In the first column Down goes straight from cell to cell. In the other columns it
            // alternates between a cell and a gap, so vertical links can be reached with the arrow
            // keys; Up mirrors this.
            r = cellAt(QPointF(left, top + RowPitch));
            downToCell = true;
        } else if (A) {
            r = linkAt(QPointF(left, top + RowHeight));
        } else {
            r = cellAt(QPointF(left + CellPitch, top + RowHeight));
            downToCell = true;
        }
        break;
    case CursorLeft:
        if (B && A)
            return false;
        // A gap cursor moves from gap to gap, but from the first gap it goes on to the first cell.
        if (!B && !A)
            r = linkAt(QPointF(left - CellPitch, top));
        else
            r = cellAt(QPointF(left - CellPitch, top));
        break;
    case CursorUp:
        if (U)
            r = labelAt(QPointF(1, top - 18));
        else if (A && B)
            r = cellAt(QPointF(left, top - RowHeight));
        else if (A)
            r = linkAt(QPointF(left, top));
        else
            r = cellAt(QPointF(left + CellPitch, top));
        break;
    case CursorPageUp: {
        const double h = viewSize().height();
        r = QRectF(QPointF(left, top), QPointF(cursor->Right(), bottom));
        // Less than a view height above the cursor means going to the page top with the height
        // kept. In a view 600 high, top 400 goes to 0 and top 900 goes to 300.
        if (h >= top)
            r = QRectF(QPointF(left, 0), QPointF(cursor->Right(), bottom - top));
        else
            r.translate(0, -h);
        break;
    }
    case CursorPageDown:
        r = QRectF(QPointF(left, top), QPointF(cursor->Right(), bottom)).translated(0, viewSize().height());
        break;
    default:
        return false;
    }

    // Only a Down step onto a cell extends the page. The new height must be set before
    // LaerBoyFormatla, which fits the rails to it and stores it.
    if (downToCell && qRound(r.top()) > editor_.pageHeight() - RowHeight) {
        editor_.setPageHeight(qRound(r.top()) + RowPitch);
        editor_.LaerBoyFormatla();
    }
    commonEnd(r);
    return true;
}

// Shared end of every move: fits the cursor to a box if one is there, places it, then scrolls. The
// bounds are set before the events run, so handlers see the new position.
void KeyboardEditing::commonEnd(QRectF r)
{
    // A box covers both of its cells.
    if (const canvas::Shape* s = shapeAt(r.left() + 5, r.top() + 5);
        s && s->type() == TSCDKontak::Type && qRound(s->Top()) == qRound(r.top())) {
        // On the first cell the cursor widens to the right; on the second its left edge moves back
        // one pitch. The width test keeps a cursor that is already two cells wide, as paging can
        // carry over, from growing again.
        if (qRound(s->Left()) == qRound(r.left())) {
            if (r.width() < 2 * CellWidth)
                r.setRight(r.right() + CellWidth);
        } else {
            r.setLeft(r.left() - CellPitch);
        }
    }
    editor_.AnaScroll->setBounds(r.left(), r.top(), r.right(), r.bottom());
    const QPoint pos =
        keepInView(r, QPoint(canvas_.horizontalPosition(), canvas_.verticalPosition()), viewSize());
    if (pos.x() != canvas_.horizontalPosition())
        canvas_.setHorizontalPosition(pos.x());
    if (pos.y() != canvas_.verticalPosition())
        canvas_.setVerticalPosition(pos.y());
    // Lets the moved cursor be painted before the next key. User input is excluded so that a held
    // arrow key cannot start another move inside this one.
    if (editor_.hooks.processEvents)
        editor_.hooks.processEvents();
    else
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Writes the database row first and adds the shape only when the row has its key, so a failed
// write leaves nothing on the page.
bool KeyboardEditing::YatayBagEkle()
{
    canvas::Layer* layer = canvas_.activeLayer();
    if (!layer || !editor_.ready())
        return false;
    const QPoint p = Talg(QPoint(qRound(editor_.AnaScroll->Left()), qRound(editor_.AnaScroll->Top())), SnapKind::OneCell);
    if (shapeAt(p.x() + 5, p.y()) || shapeAt(p.x() + 5, p.y() + 95) || p.x() >= canvas_.pageWidth() - CellWidth)
        return false;
    auto* link = new TSCDKontakShort;
    link->ResimNo = kHorizontalLinkPicture;
    link->KTipID = kHorizontalLinkKid;
    link->setBounds(p.x(), p.y(), p.x() + CellWidth, p.y() + RowHeight);
    try {
        link->KnetNo = editor_.NetNoVer(canvas_.activeLayerIndex(), p.y());
        link->KId = dm_.YeniKyt(editor_.activeKey(), link->KnetNo, kHorizontalLinkKid, p.x(), p.y());
    } catch (const db::Error& e) {
        // The link is on no layer yet, so it is still owned here and has to be deleted by hand.
        delete link;
        prompts_.message(e.message(), platform::Prompts::Icon::Error);
        return false;
    }
    // Stops the shape-inserted event from treating the link as a new drawing. The former value is
    // restored, not false, so a caller that had already set the flag keeps it.
    const bool was = editor_.addingByCode;
    editor_.addingByCode = true;
    layer->addShape(link);
    editor_.addingByCode = was;
    return true;
}

// Same order of steps as YatayBagEkle, but the link sits in a gap and is one row pitch high, so it
// reaches from this row to the next.
bool KeyboardEditing::DikBagEkle()
{
    canvas::Layer* layer = canvas_.activeLayer();
    if (!layer || !editor_.ready())
        return false;
    const QPoint p = Talg(QPoint(qRound(editor_.AnaScroll->Left()), qRound(editor_.AnaScroll->Top())), SnapKind::Link);
    if (shapeAt(p.x(), p.y()) || shapeAt(p.x(), p.y() + 45))
        return false;
    auto* link = new TSCDDikBag;
    link->KTipID = kVerticalLinkKid;
    link->setBounds(p.x(), p.y(), p.x() + Gap, p.y() + RowPitch);
    try {
        link->KnetNo = editor_.NetNoVer(canvas_.activeLayerIndex(), p.y());
        link->KId = dm_.YeniKyt(editor_.activeKey(), link->KnetNo, kVerticalLinkKid, p.x(), p.y());
    } catch (const db::Error& e) {
        delete link;
        prompts_.message(e.message(), platform::Prompts::Icon::Error);
        return false;
    }
    link->EskiKonum = link->bounds();
    const bool was = editor_.addingByCode;
    editor_.addingByCode = true;
    layer->addShape(link);
    editor_.addingByCode = was;
    return true;
}

// Changes nothing and reports nothing; callers use it to decide before KomutYukle. KBoy selects
// both the snapping raster and the area test, and an unknown kid or KBoy is refused.
bool KeyboardEditing::placeFreeAtCursor(int kid)
{
    canvas::Layer* layer = canvas_.activeLayer();
    const InstructionInfo* info = editor_.instruction(kid);
    if (!layer || !info || !editor_.ready())
        return false;
    const QPoint cursor(qRound(editor_.AnaScroll->Left()), qRound(editor_.AnaScroll->Top()));
    const CellProbe probe = CellProbe::of(*layer, editor_.AnaScroll);
    QPoint p;
    AreaKind area;
    switch (info->KBoy) {
    case 0:
        p = Talg(cursor, SnapKind::TwoCell);
        area = AreaKind::TwoCell;
        // A box that snaps to x 536 still fits; one starting further right would have its second
        // cell off the page.
        if (p.x() > kBoxLimit)
            return false;
        break;
    case 1:
        p = Talg(cursor, SnapKind::OneCell);
        area = AreaKind::OneCell;
        break;
    case 2:
        p = Talg(cursor, SnapKind::Link);
        area = AreaKind::Link;
        break;
    default:
        return false;
    }
    return p.x() >= 0 && p.y() >= 0 && columnAccepted(p.x()) && !alankontrol(probe, p, area);
}

void KeyboardEditing::tellAboveLabel(int kid)
{
    // Vertical links (KBoy 2) are refused silently; only one-cell and two-cell instructions get
    // the message.
    const InstructionInfo* info = editor_.instruction(kid);
    if (!info || (info->KBoy != 0 && info->KBoy != 1) || !editor_.AnaScroll)
        return;
    editing_.tellAboveLabel(QPoint(qRound(editor_.AnaScroll->Left()), qRound(editor_.AnaScroll->Top())));
}

void KeyboardEditing::enterKey()
{
    if (!editor_.ready() || dm_.state().editingRefused())
        return;
    const int x = qRound(editor_.AnaScroll->Left() + 5);
    const int y = qRound(editor_.AnaScroll->Top() + 5);
    if (canvas::Shape* s = const_cast<canvas::Shape*>(shapeAt(x, y))) {
        // A shape that is not an element still ends the command here, so the picker opens only
        // over an empty place.
        if (ElementShape* e = asElement(s))
            editing_.Kontak_Parametrelerini_iste(*e);
        return;
    }
    if (x > ColumnLimit || !hooks.pickInstruction)
        return;
    const int kid = hooks.pickInstruction();
    if (kid == -1)
        return;
    if (!placeFreeAtCursor(kid)) {
        tellAboveLabel(kid);
        return;
    }
    editing_.KomutYukle(kid);
}

void KeyboardEditing::typeLetter(QChar letter)
{
    // A letter after the name had ended (the timer could not fire in between) starts a
    // new name; the earlier one is inserted first.
    if (typed_.expired())
        Timer1Timer();
    if (hooks.showTypedText)
        hooks.showTypedText(typed_.text());
    // A timer event waiting in the queue can run here and take the earlier text. That is why the
    // letter is appended only afterwards and the text is shown a second time.
    if (editor_.hooks.processEvents)
        editor_.hooks.processEvents();
    typed_.append(letter);
    if (hooks.showTypedText)
        hooks.showTypedText(typed_.text());
    // Restarted last, so the interval counts from the latest letter.
    if (hooks.restartTimer)
        hooks.restartTimer();
}

void KeyboardEditing::Timer1Timer()
{
    if (hooks.hideTypedText)
        hooks.hideTypedText();
    // The timer is stopped and the text taken before the insertion starts, so the same name cannot
    // be inserted twice by a further tick.
    if (hooks.stopTimer)
        hooks.stopTimer();
    KlavyeKomutGir(typed_.take());
}

void KeyboardEditing::KlavyeKomutGir(const QString& typed)
{
    if (typed.isEmpty() || !editor_.ready())
        return;
    bool inserted = false;
    bool told = false;
    // Several kids may share a name, since the table holds only the first 10 characters, so the
    // search does not stop at the first match.
    for (int i = 0; i < kNameTableSize; ++i) {
        if (names_[size_t(i)] != typed)
            continue;
        // Tested again for each match: once one instruction fills the cell, later ones with the
        // same name are skipped.
        if (shapeAt(editor_.AnaScroll->Left() + 5, editor_.AnaScroll->Top() + 5))
            continue;
        if (!placeFreeAtCursor(i)) {
            // With several refused matches the user is told about the first one only.
            if (!told)
                tellAboveLabel(i);
            told = true;
            continue;
        }
        canvas::Layer* layer = canvas_.activeLayer();
        // Growth of the shape list is the sign that KomutYukle really added something; otherwise
        // the cursor stays put.
        const size_t before = layer->shapes().size();
        editing_.KomutYukle(i);
        inserted = inserted || layer->shapes().size() > before;
    }
    if (inserted) {
        canvas_.unselectAll();
        CursorPozisyonla(CursorRight);
    }
}

void KeyboardEditing::PanEkranKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (!editor_.ready())
        return;
    switch (key) {
    case Qt::Key_Space: {
        // The cursor width decides the link: one cell gives a horizontal link, a gap a vertical
        // one. On a label band or a box neither width matches and Space does nothing.
        const int w = qRound(editor_.AnaScroll->Right() - editor_.AnaScroll->Left());
        if (w == CellWidth)
            YatayBagEkle();
        else if (w == Gap)
            DikBagEkle();
        break;
    }
    case Qt::Key_Home:
        if (modifiers & Qt::ControlModifier) {
            editor_.AnaScrollPozisyonla(0, 20);
            canvas_.setHorizontalPosition(0);
            canvas_.setVerticalPosition(0);
        } else {
            // Five pixels below the cursor top is a point inside the current row, so only the
            // column changes.
            editor_.AnaScrollPozisyonla(0, qRound(editor_.AnaScroll->Top() + 5));
        }
        break;
    case Qt::Key_Escape:
        canvas_.cancelAction();
        if (editing_.hooks.clearPaletteSelection)
            editing_.hooks.clearPaletteSelection();
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // The selection is dropped even when the cursor then cannot move, as with Left on the
        // first cell.
        canvas_.unselectAll();
        const int direction = key == Qt::Key_Right  ? CursorRight
                              : key == Qt::Key_Down ? CursorDown
                              : key == Qt::Key_Left ? CursorLeft
                              : key == Qt::Key_Up   ? CursorUp
                              : key == Qt::Key_PageUp ? CursorPageUp
                                                      : CursorPageDown;
        CursorPozisyonla(direction);
        break;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (qRound(editor_.AnaScroll->Left() + 5) > ColumnLimit && !shapeAt(editor_.AnaScroll->Left() + 5,
                                                                               editor_.AnaScroll->Top() + 5))
            return; // beyond the last column: not even a repaint
        enterKey();
        break;
    default:
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            typeLetter(QChar('A' + (key - Qt::Key_A)));
        break;
    }
    canvas_.repaintRequest();
}

} // namespace ladder
