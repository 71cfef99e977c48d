// The box parameter list: its rows and merged cells, and what each edit writes.

#include "InsertionFixture.h"
#include "TextFit.h"
#include "ladder/Pickers.h"
#include "ladder/TfrmFBParams.h"

#include <QCoreApplication>
#include <QTableWidget>
#include <QToolButton>

using ladder::BoxParameterList;
using ladder::FBParamRow;
using ladder::TSCDKontak;
using Trigger = ladder::BoxParameterList::Trigger;

namespace {

// Stands in for the dialog that lists subprograms: it gives back whatever a test last put in
// answer, and keeps the rows it was offered and the number of calls for the test to check. The
// default "-1" is the answer for nothing picked, which leaves the parameter row unchanged.
struct FakeSubprogramPicker : ladder::SubprogramPicker {
    QString answer = QStringLiteral("-1");
    std::vector<std::pair<int, QString>> shown;
    int calls = 0;
    QString pickSubprogram(const std::vector<std::pair<int, QString>>& rows) override
    {
        ++calls;
        shown = rows;
        return answer;
    }
};

class BoxListTest : public testsupport::InsertionTest {
protected:
    // Declared before form, so it is destroyed after it: the form is handed this object, and a new
    // answer set later in a test takes effect on the next edit.
    FakeSubprogramPicker subprograms;
    std::unique_ptr<ladder::TfrmFBParams> form;

    void SetUp() override
    {
        // The base set-up comes first, because the form is built from dm and its operand callback
        // goes through editing.
        InsertionTest::SetUp();
        form = std::make_unique<ladder::TfrmFBParams>(
            *dm, [this](const ladder::TOprData& d) { return editing->InpBoxAc(d); }, subprograms);
    }

    // Places one element on the main page and returns its shape. With an operand given, the
    // parameter row with the lowest KeyprmtId gets it, always with Oprid 1, which suits MI;
    // without one the rows stay as YeniKyt left them. The result is null when the shape is not a
    // TSCDKontak, so callers check it before use.
    TSCDKontak* boxOf(int kid, int x, int y, const QString& opr = {}, const QString& adres = {})
    {
        const int KId = dm->YeniKyt(mainKey, 0, kid, x, y);
        if (!opr.isEmpty()) {
            const int pid = count(QStringLiteral("SELECT min(KeyprmtId) FROM KontakParList WHERE KeyKontId = ?"), {KId});
            dm->DBParUpdate(KId, pid, adres, opr, 1);
            // The counter is raised along with the row, so that an edit away from this operand can
            // bring it back down to 0.
            dm->usedset(opr, adres, 1);
        }
        // The shape is looked up only after the reload, so its boxes match the rows just written.
        // EXPECT is used because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(reload());
        return dynamic_cast<TSCDKontak*>(shapeOfKId(0, KId));
    }
    // "Opr AdresStr Oprid" of the element's first parameter row ("NULL" for no Oprid).
    QString firstRow(int KId)
    {
        // The same order by KeyprmtId as in boxOf, so this reads the row that boxOf filled.
        db::Query q(dm->D1, QStringLiteral("SELECT Opr, AdresStr, Oprid FROM KontakParList WHERE KeyKontId = ? "
                                           "ORDER BY KeyprmtId LIMIT 1"));
        q.open({KId});
        const db::Row& r = q.row();
        return QStringLiteral("%1 %2 %3").arg(r.asString(QStringLiteral("Opr")), r.asString(QStringLiteral("AdresStr")),
                                             r.isNull(QStringLiteral("Oprid")) ? QStringLiteral("NULL")
                                                                               : r.asString(QStringLiteral("Oprid")));
    }
};

} // namespace

// Each span is a pair of first row and row count. No form or database is needed, as directionSpans
// works on the rows alone.
TEST(BoxParameterListSpans, InRowsAndOutRowsEachFormOneMergedCell)
{
    auto rows = [](std::initializer_list<const char*> dirs) {
        std::vector<FBParamRow> out;
        for (const char* d : dirs)
            out.push_back(FBParamRow{QString::fromUtf8(d), {}, {}, {}});
        return out;
    };
    using Spans = std::vector<std::pair<int, int>>;
    EXPECT_EQ(BoxParameterList::directionSpans(rows({"In", "In", "Out", "Out", "Out"})), (Spans{{0, 2}, {2, 3}}));
    EXPECT_EQ(BoxParameterList::directionSpans(rows({"In", "In", "In"})), (Spans{{0, 3}}));
    EXPECT_EQ(BoxParameterList::directionSpans(rows({"Out", "Out"})), (Spans{{0, 2}}));
    // There are at most two spans: the second starts at the first change of direction and runs to
    // the end. Here it starts at row 1 and takes in the later "In", giving {1, 2} and not a third
    // span.
    EXPECT_EQ(BoxParameterList::directionSpans(rows({"In", "Out", "In"})), (Spans{{0, 1}, {1, 2}}));
    EXPECT_TRUE(BoxParameterList::directionSpans({}).empty());
}

TEST_F(BoxListTest, AnOperandEditMovesTheCountersAndStoresTheRow)
{
    TSCDKontak* e = boxOf(41, 104, 18, QStringLiteral("MI"), QStringLiteral("3"));
    ASSERT_NE(e, nullptr);
    form->prepare(*e, editing->fbParamRows(*e));
    QTableWidget* g = form->grid();
    ASSERT_EQ(g->rowCount(), 7);
    EXPECT_EQ(g->rowSpan(0, 0), 4); // ENCSET: four In, three Out
    EXPECT_EQ(g->rowSpan(4, 0), 3);
    EXPECT_EQ(g->item(4, 0)->text(), QStringLiteral("Out"));
    EXPECT_EQ(g->horizontalHeaderItem(2)->text(), text(262));
    EXPECT_EQ(form->windowTitle(), text(264));
    EXPECT_EQ(g->item(0, 3)->text(), dm->language.caption(core::TXT(e->box(0).aciklama_id)));

    // MI 3 -> MI 5 through the ellipsis of row 1.
    dialog.answer(QStringLiteral("MI"), QStringLiteral("5"));
    // click() runs the connected slots before it returns, so the answer must be queued beforehand
    // and the results can be checked straight after.
    g->cellWidget(0, 1)->findChild<QToolButton*>()->click();
    EXPECT_EQ(used(QStringLiteral("MI"), 3), 0);
    EXPECT_EQ(used(QStringLiteral("MI"), 5), 1);
    EXPECT_EQ(firstRow(e->KId), QStringLiteral("MI 5 1"));
    EXPECT_EQ(e->box(0).AdresStr, QStringLiteral("5"));
    EXPECT_FALSE(e->box(0).Secili);
    EXPECT_EQ(g->item(0, 2)->text(), QStringLiteral("5"));
    // The dialog was opened with the operand the row held before the edit, MI 3.
    EXPECT_EQ(dialog.inputs.back().Opr, QStringLiteral("MI"));
    EXPECT_EQ(dialog.inputs.back().AdresStr, QStringLiteral("3"));

    // Cancel by Enter: both counters as they were.
    g->setCurrentCell(0, 1);
    // The cell is made current and the cancel queued before the key is sent, since Enter edits the
    // current row at once.
    dialog.cancel();
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_EQ(used(QStringLiteral("MI"), 5), 1);
    EXPECT_EQ(firstRow(e->KId), QStringLiteral("MI 5 1"));
}

TEST_F(BoxListTest, AnOperandNeverEnteredIsStoredOnlyWhenNotADoubleClick)
{
    TSCDKontak* e = boxOf(41, 104, 18);
    ASSERT_NE(e, nullptr);
    BoxParameterList& list = form->list();
    form->prepare(*e, editing->fbParamRows(*e));
    state.projectModified = false;
    // A cancelled double click must not even rewrite the row, so the modified flag stays false.
    dialog.cancel();
    list.editRow(1, Trigger::DoubleClick);
    EXPECT_FALSE(state.projectModified);
    EXPECT_FALSE(e->box(1).Secili);
    for (Trigger t : {Trigger::Enter, Trigger::Ellipsis}) {
        // Cleared on each pass, so that the flag set by one trigger cannot pass for the next.
        state.projectModified = false;
        dialog.cancel();
        list.editRow(1, t);
        EXPECT_TRUE(state.projectModified); // "??" stored again
    }
    // A double click that gets an operand stores it.
    dialog.answer(QStringLiteral("MW"), QStringLiteral("2"));
    list.editRow(0, Trigger::DoubleClick);
    EXPECT_EQ(firstRow(e->KId), QStringLiteral("MW 2 11"));
    EXPECT_EQ(list.rows()[0].Opr, QStringLiteral("MW"));
}

TEST_F(BoxListTest, ASubprogramCallTakesItsNumberFromThePickerOnEveryTrigger)
{
    // Added in reverse, B as number 2 before A as number 1, so a list in order of insertion would
    // show B at index 1 and fail the check below.
    addSubprogramRow(QStringLiteral("B"), 2);
    addSubprogramRow(QStringLiteral("A"), 1);
    TSCDKontak* e = boxOf(36, 104, 18);
    ASSERT_NE(e, nullptr);
    BoxParameterList& list = form->list();
    form->prepare(*e, editing->fbParamRows(*e));
    // The sum over all counters, compared at the end: a subprogram number is stored under "#" with
    // type 999 and must not count as an operand in use.
    const int usedBefore = count(QStringLiteral("SELECT coalesce(sum(USED), 0) FROM OPRDESCLISTE"));

    subprograms.answer = QStringLiteral("-1");
    list.editRow(0, Trigger::DoubleClick);
    EXPECT_EQ(firstRow(e->KId), QStringLiteral("?? ?? NULL"));
    EXPECT_EQ(list.rows()[0].Opr, QStringLiteral("??"));
    // In subprogram number order.
    ASSERT_EQ(subprograms.shown.size(), 3u);
    EXPECT_EQ(subprograms.shown[1], std::make_pair(1, QStringLiteral("A")));

    for (Trigger t : {Trigger::DoubleClick, Trigger::Ellipsis, Trigger::Enter}) {
        // The trigger's own enum value serves as the picked number, so each pass writes a
        // different one and a trigger that stored nothing would be noticed.
        subprograms.answer = QString::number(int(t));
        list.editRow(0, t);
        EXPECT_EQ(firstRow(e->KId), QStringLiteral("# %1 999").arg(int(t)));
    }
    // One call that picked nothing and three that picked a number.
    EXPECT_EQ(subprograms.calls, 4);
    EXPECT_EQ(e->box(0).Opr, QStringLiteral("#"));
    EXPECT_EQ(list.rows()[0].AdresStr, QString::number(int(Trigger::Enter)));
    EXPECT_EQ(count(QStringLiteral("SELECT coalesce(sum(USED), 0) FROM OPRDESCLISTE")), usedBefore);
}

TEST_F(BoxListTest, EveryColumnShowsItsWholeTextInBothLanguages)
{
    addSubprogramRow(QStringLiteral("Conveyor control"), 1);
    TSCDKontak* e = boxOf(36, 104, 18);
    ASSERT_NE(e, nullptr);
    subprograms.answer = QStringLiteral("1");
    form->prepare(*e, editing->fbParamRows(*e));
    form->list().editRow(0, Trigger::DoubleClick);
    for (int language : {1, 2}) {
        SCOPED_TRACE(language);
        dm->language.select(dm->lng, language);
        // Prepared again after the language changes, so that the texts and column widths are those
        // of the language being measured.
        form->prepare(*e, editing->fbParamRows(*e));
        form->show();
        // Lets the pending show and layout events run before any width is read.
        QCoreApplication::processEvents();
        testsupport::expectColumnsFit(form->grid());
        // The operand's text and the ellipsis over the cell's right end both fit.
        const QTableWidget* g = form->grid();
        for (int r = 0; r < g->rowCount(); ++r) {
            const QWidget* ellipsis = g->cellWidget(r, 1);
            ASSERT_NE(ellipsis, nullptr);
            const int text = QFontMetrics(g->font()).horizontalAdvance(g->item(r, 1)->text());
            // The button covers the right end of the cell, so the column must hold the text and
            // the button side by side.
            EXPECT_GE(g->columnWidth(1), text + ellipsis->sizeHint().width()) << r;
        }
        form->hide();
    }
}
