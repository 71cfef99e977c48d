// The recent-project list: order, slot choice, and the start page's text.

#include "TempHome.h"
#include "core/Language.h"
#include "core/RecentList.h"
#include "platform/db/Database.h"

#include <QTextDocument>

using core::RecentList;

namespace {

// Checks the recent-project list on an in-memory Projeliste table with three numbered slots, and
// the start page made from it. Entering a project fills an empty slot, reuses the slot it already
// has, or replaces the one opened longest ago; entries() returns the slots with the newest first,
// and recentListHtml() turns them into links that carry the slot number. Times are offsets from
// t0, so the order follows from the numbers in the tests and not from the system clock.
class RecentListTest : public testsupport::HomeTest {
protected:
    db::Database catalogue = db::Database::memory();
    QDateTime t0{QDate(2026, 3, 1), QTime(10, 0)};

    void SetUp() override
    {
        catalogue.createTable(QStringLiteral("Projeliste"), {{QStringLiteral("No"), db::ColumnType::Integer},
                                                              {QStringLiteral("ProjeAd"), db::ColumnType::Text, 255},
                                                              {QStringLiteral("Path"), db::ColumnType::Text, 255},
                                                              {QStringLiteral("Yazan"), db::ColumnType::Text, 255},
                                                              {QStringLiteral("SonOpenTarih"), db::ColumnType::DateTime},
                                                              {QStringLiteral("RevTarih"), db::ColumnType::DateTime}});
        // Only No is set; a row whose other columns are null is an empty slot.
        for (int no = 1; no <= 3; ++no)
            catalogue.insert(QStringLiteral("Projeliste"), {QStringLiteral("No")}, {no});
    }

    QList<int> order(RecentList& list)
    {
        QList<int> out;
        for (const core::RecentSlot& s : list.entries())
            out << s.No;
        return out;
    }
};

} // namespace

TEST_F(RecentListTest, ProjectsFillSlotsAndTheOldestIsReplaced)
{
    RecentList list(catalogue);
    list.enter(QStringLiteral("/p/a.vrp"), QStringLiteral("Ayşe"), t0, t0);
    list.enter(QStringLiteral("/p/b.vrp"), QString(), QDateTime(), t0.addSecs(60));
    list.enter(QStringLiteral("/p/c.vrp"), QString(), QDateTime(), t0.addSecs(120));
    // Slots 1, 2 and 3 were opened at t0, t0+60 and t0+120 seconds, hence 3, 2, 1.
    EXPECT_EQ(order(list), (QList<int>{3, 2, 1})) << "newest first";
    EXPECT_EQ(list.slot(1)->ProjeAd, QStringLiteral("a"));
    EXPECT_EQ(list.slot(1)->Yazan, QStringLiteral("Ayşe"));

    // Every slot used: a new project replaces the least recently opened one (a.vrp).
    list.enter(QStringLiteral("/p/d.vrp"), QString(), QDateTime(), t0.addSecs(180));
    EXPECT_EQ(list.slot(1)->Path, QStringLiteral("/p/d.vrp"));
    // A listed project keeps its slot and moves to the top.
    list.enter(QStringLiteral("/p/b.vrp"), QString(), QDateTime(), t0.addSecs(240));
    // b.vrp in slot 2 now has t0+240 and passes d.vrp at t0+180.
    EXPECT_EQ(order(list).first(), 2);
    // Paths are compared exactly: another case is another file.
    EXPECT_NE(list.slotFor(QStringLiteral("/p/B.vrp")), 2);

    // touch() goes by slot number, not by path, and renews only the opening time: slot 3 moves
    // from t0+120 to t0+300 and passes slot 2 at t0+240.
    list.touch(3, t0.addSecs(300));
    EXPECT_EQ(order(list).first(), 3);

    EXPECT_TRUE(list.updateProject(QStringLiteral("/p/c.vrp"), QStringLiteral("Pres"), QStringLiteral("Ali"), t0));
    EXPECT_EQ(list.slot(3)->ProjeAd, QStringLiteral("Pres"));
    // A path that is not listed gives false; unlike enter(), updateProject() does not take a slot
    // for it.
    EXPECT_FALSE(list.updateProject(QStringLiteral("/p/none.vrp"), QStringLiteral("x"), QString(), t0));
}

TEST_F(RecentListTest, TextEscapesNamesAndListsEmptySlots)
{
    RecentList list(catalogue);
    list.enter(QStringLiteral("/p/A<&B>.vrp"), QStringLiteral("<b>Mallory</b> & co"), t0, t0);
    core::Language language;   // no texts loaded: labels are empty
    const QString html = core::recentListHtml(list.entries(), language);
    QTextDocument doc;
    // Rendering the HTML shows what a reader would see. Escaped names come back as typed, whereas
    // an unescaped <b> would be taken as markup and vanish from the plain text.
    doc.setHtml(html);
    const QString shown = doc.toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("A<&B>"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("<b>Mallory</b> & co"))) << "markup in an author is shown as text";
    EXPECT_TRUE(shown.contains(QStringLiteral("01 Mar 2026 10:00:00")));
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"1\"")));
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"2\""))) << "empty slots are listed too";
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"3\"")));
    // The filled slot 1 has to come before the empty slot 2, which has no opening time to sort by.
    EXPECT_LT(html.indexOf(QStringLiteral("href=\"1\"")), html.indexOf(QStringLiteral("href=\"2\"")));
}
