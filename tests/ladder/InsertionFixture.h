/*
 * Lets tests insert and edit ladder elements by simulated mouse input and read the outcome from
 * the database tables and the drawing layer. draw() arms an instruction and then presses and
 * releases on the viewport; the canvas passes the new shape and the mouse events to ElementEditing
 * through the connections made in SetUp. Operands it asks for come from the scripted dialog, which
 * answers at once, so answers have to be queued before the mouse action that needs them.
 */
#pragma once
// The editor with element insertion and mouse editing wired to its canvas as the main
// window wires them, an operand dialog answered from a script, and mouse helpers in page
// coordinates.

#include "EditorFixture.h"
#include "core/OperandAreas.h"
#include "ladder/ElementEditing.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <deque>

namespace testsupport {

// Answers the operand dialog from a queue: an (area, address) pair, or nullopt to cancel.
// A dialog that was not expected fails the test and answers as a cancel.
class ScriptedOperandDialog : public ladder::OperandDialog {
public:
    // Taken from the front, in the order they were queued.
    std::deque<std::optional<std::pair<QString, QString>>> answers;
    // This list, captions and helps each grow by one entry per ask, so the same index in all three
    // belongs to the same dialog.
    std::vector<ladder::TOprData> inputs;
    QStringList captions;
    QStringList helps;               // the help text given for each ask
    // Holds a text only until the next ask, which records and clears it; an ask without a new
    // setHelp() therefore records an empty help.
    QString help;
    std::function<void()> whileOpen; // runs while the dialog is "open"

    void setHelp(const QString& h) override { help = h; }

    void answer(const QString& area, const QString& address) { answers.push_back(std::pair(area, address)); }
    void cancel() { answers.push_back(std::nullopt); }

    ladder::TOprData ask(const ladder::TOprData& input, const QString& caption) override
    {
        inputs.push_back(input);
        captions << caption;
        helps << help;
        help.clear();
        // Runs before the queue is looked at, so the callback may itself still queue the answer
        // for this dialog.
        if (whileOpen)
            whileOpen();
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected operand dialog for " << input.Opr.toStdString();
            return input;
        }
        const auto a = answers.front();
        answers.pop_front();
        if (!a)
            return input;
        // Starting from the input keeps the fields the script does not set; only the area,
        // address, type and description are replaced.
        ladder::TOprData out = input;
        out.Opr = a->first;
        out.AdresStr = a->second;
        out.Aciklama = QString();
        const core::OperandArea* area = core::operandArea(a->first);
        // "#" gets the fixed id 999, a known area gets its own type id, and an unknown area gets
        // 0.
        out.Oprid = a->first == QStringLiteral("#") ? 999 : (area ? area->typeId : 0);
        return out;
    }
};

// Members are destroyed in reverse order, so editing goes before the dialog it points to. Keep it
// declared last.
class InsertionTest : public EditorTest {
protected:
    ladder::PaletteChoice choice;
    ScriptedOperandDialog dialog;
    std::unique_ptr<ladder::ElementEditing> editing;

    void SetUp() override
    {
        EditorTest::SetUp();
        editing = std::make_unique<ladder::ElementEditing>(*dm, *editor, choice, prompts);
        editing->setOperandDialog(&dialog);
        // Unlike the signals below, this handler returns a result to the canvas.
        view.setCreationHandler([this](canvas::Shape* s) { return editing->PanEkranEndNewShape(s); });
        QObject::connect(&view, &canvas::DrawingCanvas::shapeInserted, &view,
                         [this](canvas::Shape* s) { editing->PanEkranInsertShape(s); });
        QObject::connect(&view, &canvas::DrawingCanvas::mouseDown, &view,
                         [this](const canvas::MouseEvent& e) { editing->PanEkranMouseDown(e); });
        QObject::connect(&view, &canvas::DrawingCanvas::mouseMove, &view,
                         [this](const canvas::MouseEvent& e) { editing->PanEkranMouseMove(e); });
        QObject::connect(&view, &canvas::DrawingCanvas::mouseUp, &view,
                         [this](const canvas::MouseEvent& e) { editing->PanEkranMouseUp(e); });
        QObject::connect(&view, &canvas::DrawingCanvas::doubleClicked, &view,
                         [this](const canvas::MouseEvent& e) { editing->PanEkranDblClick(e); });
        // Size and visibility are settled before a test converts page points, since at() depends
        // on the view's geometry.
        view.resize(800, 500);
        view.show();
        // Cleared last, so that a test sees only modifications made by its own actions.
        state.projectModified = false;
    }

    void TearDown() override
    {
        // Answers left over mean that fewer dialogs opened than the test scripted.
        EXPECT_TRUE(dialog.answers.empty()) << dialog.answers.size() << " operand answers left";
        EditorTest::TearDown();
    }

    QPoint at(double x, double y) { return view.mapFromScene(QPointF(x, y)); }
    QWidget* vp() { return view.viewport(); }

    // A palette click on the instruction: its choice and new-shape mode for its class.
    void arm(int kid)
    {
        // KBoy picks the shape class: 1 the short contact, 0 the ordinary contact, and other
        // values TSCDDikBag.
        const int kBoy = dm->s1.scalar(QStringLiteral("SELECT KBoy FROM kntks WHERE kid = ?"), {kid}).toInt();
        choice.kid = kid;
        choice.FB_tip = dm->s1.scalar(QStringLiteral("SELECT FB_tip FROM kntks WHERE kid = ?"), {kid}).toInt();
        if (kBoy == 1)
            view.startNewShape([] { return new ladder::TSCDKontakShort; });
        else if (kBoy == 0)
            view.startNewShape([] { return new ladder::TSCDKontak; });
        else
            view.startNewShape([] { return new ladder::TSCDDikBag; });
    }

    // Draws the instruction from one page point to another (a click when they are equal).
    void draw(int kid, QPointF from, std::optional<QPointF> to = std::nullopt)
    {
        arm(kid);
        QTest::mousePress(vp(), Qt::LeftButton, {}, at(from.x(), from.y()));
        const QPointF end = to.value_or(from);
        // A move is sent only when a second point is given, so a plain click reaches the canvas as
        // press and release alone.
        if (to)
            QTest::mouseMove(vp(), at(end.x(), end.y()));
        QTest::mouseRelease(vp(), Qt::LeftButton, {}, at(end.x(), end.y()));
    }

    void click(QPointF p)
    {
        QTest::mousePress(vp(), Qt::LeftButton, {}, at(p.x(), p.y()));
        QTest::mouseRelease(vp(), Qt::LeftButton, {}, at(p.x(), p.y()));
    }

    void dragTo(QPointF from, QPointF to)
    {
        QTest::mousePress(vp(), Qt::LeftButton, {}, at(from.x(), from.y()));
        // The stop halfway gives the canvas two moves instead of one jump: a drag from x 62 to x
        // 206 passes 134 first.
        QTest::mouseMove(vp(), at((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
        QTest::mouseMove(vp(), at(to.x(), to.y()));
        QTest::mouseRelease(vp(), Qt::LeftButton, {}, at(to.x(), to.y()));
    }

    // Qt's order: press, release, double click, release.
    void doubleClick(QPointF p)
    {
        click(p);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at(p.x(), p.y()), vp()->mapToGlobal(at(p.x(), p.y())),
                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp(), &dbl);
        QTest::mouseRelease(vp(), Qt::LeftButton, {}, at(p.x(), p.y()));
    }

    int elementRows() { return count(QStringLiteral("SELECT count(*) FROM KontakLayout")); }
    int parameterRows() { return count(QStringLiteral("SELECT count(*) FROM KontakParList")); }
    int lastKId() { return count(QStringLiteral("SELECT max(KId) FROM KontakLayout")); }
    int used(const QString& opr, int adres)
    {
        // A USED column that is null counts as 0, and of several matching rows the first by rowid
        // decides.
        return count(QStringLiteral("SELECT coalesce(USED, 0) FROM OPRDESCLISTE WHERE CPUMODEL = '1' AND OPR = ? AND "
                                    "ADRES = ? ORDER BY rowid LIMIT 1"),
                     {opr, adres});
    }
    int elementShapes()
    {
        // Counts only elements and TSCDDikBag shapes of layer 0; other shapes there are left out.
        int n = 0;
        for (canvas::Shape* s : layer(0)->shapes())
            if (ladder::asElement(s) || s->type() == ladder::TSCDDikBag::Type)
                ++n;
        return n;
    }
    // The first cell of column c in row 0: (32 + 72c, 18).
    static QPointF cell(int c, int row = 0) { return QPointF(32 + 72 * c + 30, 18 + 102 * row + 40); }
    // The left edge of column c. cell() aims inside the cell instead, 30 right and 40 down from
    // its corner: column 1, row 1 gives (134, 160).
    static int cellX(int c) { return 32 + 72 * c; }
};

} // namespace testsupport
