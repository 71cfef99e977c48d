// Watch lists on a project database, and the watch window polling the stand-in.
#include "LinkFixture.h"

#include "core/ProjectSchema.h"
#include "plc/Tfrm_DegerEdit.h"
#include "plc/Tfrm_WatchPen.h"

#include <QLineEdit>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>

using namespace testsupport;

namespace {

class WatchTest : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        project = db::Database::memory();
        core::schema::createProjectTables(project);
        store = std::make_unique<plc::WatchListStore>(project);
    }
    void TearDown() override
    {
        // The window goes first because it was given a bare pointer to the editor, and both go
        // before the base takes down the link they use.
        window.reset();
        editor.reset();
        LinkTest::TearDown();
    }
    void makeWindow()
    {
        // The editor has to exist before the window, which takes its pointer.
        editor = std::make_unique<plc::TfrmDegerEdit>(dm->language, prompts);
        editor->hooks.DegerYaz = [this](int a, int e, const QString& t) { link->DegerYaz(a, e, t); };
        window = std::make_unique<plc::Tfrm_WatchPen>(project, dm->s1, state, *link, dm->language, prompts,
                                                      editor.get());
        // The link uses this hook to close the window when the connection is lost; without it the
        // drop test would wait in vain.
        link->hooks.closeWatch = [this] {
            ++watchClosed;
            window->reject();
        };
        window->show();
    }
    // Counts in the table itself, so rows left behind by a deleted list would still be found.
    int rows(int key) { return project.scalar(QStringLiteral("SELECT COUNT(*) FROM WATCHOPRS WHERE WATCHID = ?"), {key}).toInt(); }
    QString cell(int row, int column)
    {
        return window->model().data(window->model().index(row, column), Qt::DisplayRole).toString();
    }

    db::Database project;
    std::unique_ptr<plc::WatchListStore> store;
    std::unique_ptr<plc::TfrmDegerEdit> editor;
    std::unique_ptr<plc::Tfrm_WatchPen> window;
};

TEST_F(WatchTest, ListsAreNamedByTheirCountAndTheLastOneStays)
{
    const QList<plc::WatchList> first = store->lists();
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0].name, QStringLiteral("Link1")) << "a new project has its first list";
    // With the table empty the count starts at 0, and the next name is the count plus one: Link1.
    project.exec(QStringLiteral("DELETE FROM WATCHLIST"));
    store->addList();
    EXPECT_EQ(store->lists().last().name, QStringLiteral("Link1"));
    store->addList();
    const int third = store->addList();
    EXPECT_EQ(store->lists().last().name, QStringLiteral("Link3"));
    // The renamed list still counts as the third, so the next one is Link4 and not another Link3.
    store->renameList(third, QStringLiteral("Pumps"));
    store->addList();
    EXPECT_EQ(store->lists().last().name, QStringLiteral("Link4")) << "by count, whatever the names";

    store->addRow(third, std::nullopt);
    store->addRow(third, std::nullopt);
    const int other = store->lists().first().key;
    store->addRow(other, std::nullopt);
    EXPECT_TRUE(store->deleteList(third));
    EXPECT_EQ(rows(third), 0) << "its rows go with it";
    EXPECT_EQ(rows(other), 1);
    // The assertion also ends the loop, which would otherwise run on if a deletion failed.
    while (store->lists().size() > 1)
        ASSERT_TRUE(store->deleteList(store->lists().last().key));
    EXPECT_FALSE(store->deleteList(store->lists().first().key));
    EXPECT_EQ(store->lists().size(), 1);
}

TEST_F(WatchTest, NewRowsFollowTheCurrentOneAndLabelsComeFromModelOne)
{
    const int key = store->lists().first().key;
    store->addRow(key, std::nullopt);
    QList<plc::WatchRow> r = store->rows(key);
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].area, 0);
    EXPECT_EQ(r[0].address, 1);
    store->setRow(r[0].rowid, 5, 7);
    // Given a current row, the new one takes its area and the next address: 5 and 7 lead to 5 and
    // 8. Without one it starts at area 0, address 1.
    store->addRow(key, store->rows(key).first());
    r = store->rows(key);
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[1].area, 5);
    EXPECT_EQ(r[1].address, 8);

    // The same operand described for CPUMODEL 2 must not supply the label; the row for model 1
    // added next does.
    project.insert(core::schema::kOprDescListe,
                   {QStringLiteral("CPUMODEL"), QStringLiteral("OPRTIPID"), QStringLiteral("ADRES"), QStringLiteral("DESCRIPTION")},
                   {QStringLiteral("2"), 5, 7, QStringLiteral("other model")});
    EXPECT_TRUE(store->label(5, 7).isEmpty());
    project.insert(core::schema::kOprDescListe,
                   {QStringLiteral("CPUMODEL"), QStringLiteral("OPRTIPID"), QStringLiteral("ADRES"), QStringLiteral("DESCRIPTION")},
                   {QStringLiteral("1"), 5, 7, QStringLiteral("Pump on")});
    EXPECT_EQ(store->label(5, 7), QStringLiteral("Pump on"));

    makeWindow();
    EXPECT_EQ(window->windowTitle(), text(272));
    EXPECT_EQ(window->tabs()->tabText(0), QStringLiteral("Link1"));
    EXPECT_EQ(cell(0, plc::WatchModel::Name), QStringLiteral("MB"));
    EXPECT_EQ(cell(0, plc::WatchModel::Label), QStringLiteral("Pump on"));
    EXPECT_EQ(cell(0, plc::WatchModel::Tip), QStringLiteral("1"));
    EXPECT_TRUE(cell(1, plc::WatchModel::Label).isEmpty());
    // The key and kind columns stay in the model, where cell() can read them, but are hidden from
    // the user.
    EXPECT_TRUE(window->grid()->isColumnHidden(plc::WatchModel::Key));
    EXPECT_TRUE(window->grid()->isColumnHidden(plc::WatchModel::Tip));
}

TEST_F(WatchTest, WindowListCommandsAskFirst)
{
    makeWindow();
    window->addList();
    EXPECT_EQ(window->tabs()->count(), 2);
    EXPECT_EQ(window->tabs()->tabText(1), QStringLiteral("Link2"));
    // Renaming and deleting act on the current tab, which is the list just added.
    prompts.expectInput(text(281), QStringLiteral("Tanks"));
    window->renameList();
    EXPECT_EQ(window->tabs()->tabText(1), QStringLiteral("Tanks"));
    prompts.expectInput(text(281), std::nullopt);
    window->renameList();
    EXPECT_EQ(window->tabs()->tabText(1), QStringLiteral("Tanks")) << "cancel keeps the name";
    prompts.expectQuestion(text(388), platform::Prompts::Answer::Cancel);
    window->deleteList();
    EXPECT_EQ(window->tabs()->count(), 2);
    prompts.expectQuestion(text(388), platform::Prompts::Answer::Ok);
    window->deleteList();
    EXPECT_EQ(window->tabs()->count(), 1);
    // Even after Ok the last list stays, as in the store.
    prompts.expectQuestion(text(388), platform::Prompts::Answer::Ok);
    window->deleteList();
    EXPECT_EQ(window->tabs()->count(), 1) << "never the last";
    window->addRow();
    window->addRow();
    EXPECT_EQ(window->model().rowCount(), 2);
    window->deleteRow();
    EXPECT_EQ(window->model().rowCount(), 1);

    state.busy = true;   // a controller operation runs
    // While another operation runs the button must spring back and no timer may start, so polling
    // does not mix with that operation.
    window->startButton()->click();
    EXPECT_FALSE(window->startButton()->isChecked());
    EXPECT_FALSE(window->directTimer()->isActive());
}

TEST_F(WatchTest, DirectPollDecodesRowsInOrderAndAClickWritesThroughTheEditor)
{
    const int key = store->lists().first().key;
    // Adds an empty row and then sets it, so an address can be left out, which addRow() alone
    // would fill with 1.
    auto row = [&](int area, std::optional<int> address) {
        const qint64 id = store->addRow(key, std::nullopt);
        store->setRow(id, area, address);
    };
    row(5, 7);
    row(1, std::nullopt);   // no address
    row(0, 1);              // a new row's area 0
    row(1, 5);
    fakeplc::Options o;
    o.sets << QStringLiteral("MB[7]=1") << QStringLiteral("MI[5]=-1");
    startStandIn(o);
    linkDown = false;
    link->Act_LinkExecute();   // the ladder link goes off; the watch window polls over the channel alone
    makeWindow();
    window->startButton()->click();
    ASSERT_TRUE(window->startButton()->isChecked());
    // Stopped so that polls come just from the loop below; the button stays checked, so the window
    // still counts as watching.
    window->directTimer()->stop();
    for (int i = 0; i < 3; ++i) {
        // Runs the event loop between polls, giving the reply time to arrive before the next poll
        // looks for it.
        QTest::qWait(20);
        window->directPoll();
    }
    EXPECT_EQ(cell(0, plc::WatchModel::Value), QStringLiteral("1"));
    EXPECT_TRUE(cell(1, plc::WatchModel::Value).isEmpty());
    EXPECT_TRUE(cell(2, plc::WatchModel::Value).isEmpty());
    EXPECT_EQ(cell(3, plc::WatchModel::Value), QStringLiteral("-1"));
    EXPECT_EQ(window->model().data(window->model().index(0, plc::WatchModel::Value), Qt::BackgroundRole).value<QColor>(),
              QColor(194, 252, 203));
    // Every request must carry the same two addresses in row order: 8199 is 8192 + 7 for the first
    // row, and 20 is 5 * 4 for the last.
    for (const QString& l : standInLines(QStringLiteral("readplcm")))
        EXPECT_EQ(l, QStringLiteral("readplcm 8199 20")) << "area 0 and the row without address are not polled";

    window->clickCell(3, plc::WatchModel::Value);
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->parentWidget(), window.get()) << "over the modal window, still taking input";
    EXPECT_TRUE(editor->PLCYaz);
    EXPECT_EQ(editor->EditAlanNo, 1);
    EXPECT_EQ(editor->EditEleman, 5);
    EXPECT_EQ(editor->DegerMetni, QStringLiteral("-1"));
    editor->edit()->setText(QStringLiteral("77"));
    editor->enterPressed();
    // The write and the reading back need several rounds before the cell can show the new value.
    for (int i = 0; i < 4; ++i) {
        QTest::qWait(20);
        window->directPoll();
    }
    // 77 is 0x4D, stored low byte first in the four bytes at 5 * 4 = 20.
    EXPECT_EQ(memory(20, 4), QByteArray("\x4D\0\0\0", 4));
    EXPECT_EQ(cell(3, plc::WatchModel::Value), QStringLiteral("77"));

    window->startButton()->click();
    EXPECT_TRUE(cell(0, plc::WatchModel::Value).isEmpty()) << "stopping empties the values";
}

TEST_F(WatchTest, ADropEndsTheLinkAndClosesTheWindow)
{
    const int key = store->lists().first().key;
    const qint64 id = store->addRow(key, std::nullopt);
    store->setRow(id, 1, 1);
    fakeplc::Options o;
    o.dropAfter = QStringLiteral("readplcm");
    startStandIn(o);
    makeWindow();
    window->startButton()->click();
    window->directTimer()->stop();
    // Stops as soon as the window closes, and gives up after 20 waits of 20 ms so that a missed
    // drop fails the test instead of hanging it.
    for (int i = 0; i < 20 && window->isVisible(); ++i) {
        QTest::qWait(20);
        window->directPoll();
    }
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->startButton()->isChecked());
    EXPECT_FALSE(link->LinkAcik());
    EXPECT_TRUE(logLines.contains(text(236)));
}

TEST_F(WatchTest, ClosingWhileAWebPollIsPendingStopsIt)
{
    // Counts the request and write calls, so that a single number shows whether anything went out.
    class Web : public plc::WebValueClient {
    public:
        void setCredentials(const QString&, const QString&) override {}
        void ClearRequests() override { ++calls; }
        void AddRequest(int, int) override { ++calls; }
        void ReadRequested() override { ++calls; }
        QString ValueOf(int, int) const override { return {}; }
        void DegerYaz(int, int, const QString&) override { ++calls; }
        int calls = 0;
    } web;
    link->setWebClient(&web);
    // This target makes the start button choose the web path instead of the direct one.
    state.connectionTarget = QStringLiteral("REMXPLC");
    makeWindow();
    window->startButton()->click();
    EXPECT_TRUE(link->IzlemeWebAcik);
    EXPECT_TRUE(window->webTimer()->isActive());
    window->reject();
    EXPECT_FALSE(link->IzlemeWebAcik);
    // A poll that comes after closing must do nothing, not even clear the requests, so the count
    // stays 0.
    window->webPoll();
    EXPECT_EQ(web.calls, 0);
    // A late answer must not start the timer again once the window is closed.
    link->webAnswer(QStringLiteral("RawOkuOK"));
    EXPECT_FALSE(window->webTimer()->isActive());
}

} // namespace
