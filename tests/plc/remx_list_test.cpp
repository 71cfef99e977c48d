// The remote PLC list editor on a product folder of its own: Add, cell edits through the
// table's editor (a refused cell keeps its value), the masked password column, Delete.
#include "PlcFixture.h"

#include "plc/PlcList.h"
#include "plc/Tfrm_REMXPLCListe.h"
#include "plc/Tfrm_REMXPLCler.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

class RemxListTest : public testsupport::PlcTest {
protected:
    // Types `value` into the cell through the view's editor and presses Enter.
    void type(plc::Tfrm_REMXPLCListe& w, int row, int column, const QString& value)
    {
        const QModelIndex index = w.model().index(row, column);
        w.AdvDBGrid1->setCurrentIndex(index);
        w.AdvDBGrid1->edit(index);
        auto* line = qobject_cast<QLineEdit*>(w.AdvDBGrid1->indexWidget(index));
        // A failed ASSERT leaves this helper but not the test that called it, so the checks after
        // the call still run.
        ASSERT_TRUE(line) << "no editor on column " << column;
        // The password editor must open empty with hidden input, so the stored text cannot be read
        // from it. Leaving it empty is a refused edit and keeps the old password.
        if (column == plc::RemxListModel::Password) {
            EXPECT_EQ(line->echoMode(), QLineEdit::Password);
            EXPECT_TRUE(line->text().isEmpty()) << "the stored password is not put in the editor";
        }
        line->setText(value);
        QTest::keyClick(line, Qt::Key_Return);
    }
    QString cell(plc::Tfrm_REMXPLCListe& w, int row, int column)
    {
        // Reads the display role, the text the table shows, so the password column gives the mask
        // here and not its content.
        return w.model().data(w.model().index(row, column), Qt::DisplayRole).toString();
    }
    // Opens the list file again on each call, so the checks see what was written and not what the
    // model holds in memory.
    db::Database stored() { return db::Database::open(product.plcListPath(), dm->projectPassword()); }
};

} // namespace

TEST_F(RemxListTest, AddEditRefuseDeleteAndTheRowsStored)
{
    plc::PlcList list(dm->DPLCPW, product.plcListPath(), dm->projectPassword());
    // The last argument is the password a newly added row starts with; the query on the second row
    // finds it again.
    plc::Tfrm_REMXPLCListe w(list, dm->language, prompts, QStringLiteral("4711"));
    // A fixed time makes the text of the Added column predictable.
    w.now = [] { return QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7)); };
    w.FormShow();
    w.show();
    EXPECT_EQ(w.windowTitle(), text(707));
    EXPECT_EQ(w.AddButton->text(), text(705));
    EXPECT_EQ(w.DeleteButton->text(), text(706));
    EXPECT_EQ(w.CloseButton->text(), text(412));
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(w.model().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), text(687 + c));
    EXPECT_EQ(w.model().rowCount(), 0);

    QTest::mouseClick(w.AddButton, Qt::LeftButton);
    ASSERT_EQ(w.model().rowCount(), 1);
    // The row is remembered by its key because its position changes: newer rows are placed above
    // it.
    const qint64 kid = w.model().kidAt(0);
    EXPECT_EQ(cell(w, 0, plc::RemxListModel::Name), QStringLiteral("PLC %1").arg(kid));
    EXPECT_EQ(cell(w, 0, plc::RemxListModel::Mac), QString::fromLatin1(plc::kRemxDefaultMac));
    EXPECT_EQ(cell(w, 0, plc::RemxListModel::Password), QString::fromUtf8(plc::RemxListModel::kMask));
    EXPECT_EQ(cell(w, 0, plc::RemxListModel::Added), "2026-03-04 09:05:07");
    EXPECT_FALSE(w.model().flags(w.model().index(0, plc::RemxListModel::Added)) & Qt::ItemIsEditable);

    // Accepted cells, then refused ones that keep the old value.
    type(w, 0, plc::RemxListModel::Name, "Press 3");
    type(w, 0, plc::RemxListModel::Mac, "02:5A:3C:12:34:56");
    type(w, 0, plc::RemxListModel::Password, "a/b?c%");
    // The quote and the semicolons must be stored as plain text; the query below expects the note
    // back unchanged and the table still there.
    type(w, 0, plc::RemxListModel::Notes, "hall 2'; drop table PLClist; --");
    // Four refusals: an empty name, a last pair with one digit, an address of the right form whose
    // second pair is 5B and not 5A, and an empty password.
    type(w, 0, plc::RemxListModel::Name, "");
    type(w, 0, plc::RemxListModel::Mac, "02:5A:3C:12:34:5");
    type(w, 0, plc::RemxListModel::Mac, "02:5B:3C:12:34:56");
    type(w, 0, plc::RemxListModel::Password, "");
    EXPECT_EQ(cell(w, 0, plc::RemxListModel::Name), "Press 3");
    EXPECT_EQ(cell(w, 0, plc::RemxListModel::Mac), "02:5A:3C:12:34:56");
    EXPECT_EQ(cell(w, 0, plc::RemxListModel::Password), QString::fromUtf8(plc::RemxListModel::kMask));
    for (int r = 0; r < w.model().rowCount(); ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_FALSE(cell(w, r, c).contains("a/b?c%")) << "a password shown in clear";

    // Add stores the cell being typed first; the new row comes first (newest).
    w.now = [] { return QDateTime(QDate(2026, 3, 5), QTime(10, 0, 0)); };
    const QModelIndex name = w.model().index(0, plc::RemxListModel::Name);
    w.AdvDBGrid1->setCurrentIndex(name);
    w.AdvDBGrid1->edit(name);
    auto* line = qobject_cast<QLineEdit*>(w.AdvDBGrid1->indexWidget(name));
    ASSERT_TRUE(line);
    // Return is not pressed, so the text is still only in the editor when Add is clicked. If Add
    // reloaded the rows first, the edit would be lost.
    line->setText("Press 4");
    QTest::mouseClick(w.AddButton, Qt::LeftButton);
    ASSERT_EQ(w.model().rowCount(), 2);
    EXPECT_EQ(cell(w, 1, plc::RemxListModel::Name), "Press 4");
    const qint64 second = w.model().kidAt(0);
    EXPECT_NE(second, kid);

    {
        // The block limits the life of this extra connection to the checks, so it is gone before
        // the deletes below.
        db::Database db = stored();
        db::Query q = db.query("select PLCAD, MACadr, PW, PLCNOTLAR from PLClist where KId = ?;");
        q.open({kid});
        ASSERT_FALSE(q.eof());
        EXPECT_EQ(q.row().asString("PLCAD"), "Press 4");
        EXPECT_EQ(q.row().asString("MACadr"), "02:5A:3C:12:34:56");
        EXPECT_EQ(q.row().asString("PW"), "a/b?c%");
        EXPECT_EQ(q.row().asString("PLCNOTLAR"), "hall 2'; drop table PLClist; --");
        EXPECT_EQ(db.scalar("select PW from PLClist where KId = ?;", {second}).toString(), "4711");
    }

    // Delete asks first: Cancel keeps the row, OK deletes the current one.
    w.AdvDBGrid1->setCurrentIndex(w.model().index(0, 0));
    // The answer has to be lined up before the click, because the question is asked while the
    // click is being handled.
    prompts.expectQuestion(text(685), platform::Prompts::Answer::Cancel);
    QTest::mouseClick(w.DeleteButton, Qt::LeftButton);
    EXPECT_EQ(w.model().rowCount(), 2);
    prompts.expectQuestion(text(685), platform::Prompts::Answer::Ok);
    QTest::mouseClick(w.DeleteButton, Qt::LeftButton);
    ASSERT_EQ(w.model().rowCount(), 1);
    EXPECT_EQ(w.model().kidAt(0), kid);
    EXPECT_EQ(stored().scalar("select count(*) from PLClist;").toInt(), 1);
    EXPECT_EQ(list.rows().front().password, "a/b?c%");

    // A new window over the same file shows what was stored.
    plc::Tfrm_REMXPLCListe again(list, dm->language, prompts, QStringLiteral("4711"));
    again.FormShow();
    ASSERT_EQ(again.model().rowCount(), 1);
    EXPECT_EQ(cell(again, 0, plc::RemxListModel::Name), "Press 4");
}
