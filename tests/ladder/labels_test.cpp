// Network labels: add with the shift of what lies below, rename, delete, network numbers.

#include "EditorFixture.h"

using ladder::LadderEditor;
using ladder::TSCDDikBag;
using ladder::TSCDNetwork;

namespace {

// Scripted prompts that also keep the default text of each input box.
class RecordingPrompts : public platform::ScriptedPrompts {
public:
    // Notes the default text, then leaves the scripted answer and its checks to the base class.
    std::optional<QString> inputText(const QString& title, const QString& label, const QString& initial) override
    {
        initials << initial;
        return ScriptedPrompts::inputText(title, label, initial);
    }
    QStringList initials;
};

// Works on the main program, which starts with one label, Program start, at height 0. Its rows are
// 102 apart, with cells at 18, 120 and 222. Tests change labels through the editor's actions and
// compare the tables, the drawn shapes and the tree, which have to agree.
class LabelTest : public testsupport::EditorTest {
protected:
    int row0 = 0, row1 = 0, row2 = 0;

    // Contacts on rows 0, 1 and 2 of the main program.
    void threeRows()
    {
        row0 = element(mainKey, 2, 32, 18, mainLabel);
        row1 = element(mainKey, 2, 32, 120, mainLabel);
        row2 = element(mainKey, 2, 104, 222, mainLabel);
        ASSERT_TRUE(reload());
    }

    // The caption is queued before the action runs, because the action asks for it at once. An
    // empty optional is a cancelled box, an empty string a confirmed box without text.
    void addLabel(const std::optional<QString>& caption)
    {
        prompts.expectInput(text(216), caption);
        editor->Act_Network_ekleExecute();
    }

    // Rows with NetNo 0 are checksum rows that share the table with the labels, so they are left
    // out.
    int labelRows() { return count(QStringLiteral("SELECT count(*) FROM NetworkList WHERE NetNo <> 0")); }
};

} // namespace

// Everything from the cursor's row down moves by one row of 102, and the label goes onto the band
// of the moved row: 120 becomes 222, and 222 - 18 = 204 is the label's height. Row 0 above the
// cursor stays, and the page grows from 1000 to 1102.
TEST_F(LabelTest, AddingALabelOpensARowAboveTheCursorRow)
{
    threeRows();
    view.resize(800, 300);
    view.show();
    editor->AnaScrollPozisyonla(40, 120);
    ASSERT_EQ(editor->AnaScroll->Top(), 120);
    view.setVerticalPosition(-150);
    // Read back instead of assuming -150, since the view may limit the position it is given.
    const int scroll = view.verticalPosition();
    editor->awaitingParameters = true;

    addLabel(QStringLiteral("Motor"));

    EXPECT_EQ(ky(row0), 18);
    EXPECT_EQ(ky(row1), 222);
    EXPECT_EQ(ky(row2), 324);
    EXPECT_EQ(shapeOfKId(0, row1)->Top(), 222);
    EXPECT_EQ(shapeOfKId(0, row2)->Top(), 324);
    EXPECT_EQ(shapeOfKId(0, row0)->Top(), 18);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM NetworkList WHERE NetCaption = 'Motor' AND NetHeight = 204 "
                                   "AND NetNo = 1 AND NetLayerNo = ?"),
                    {mainKey}),
              1);
    const auto labels = shapesOf<TSCDNetwork>(0);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[1]->bounds(), (canvas::Bounds{1, 204, 721, 219}));
    EXPECT_EQ(labels[1]->NetNo, 1);
    EXPECT_EQ(labels[1]->ResimX, 35);
    EXPECT_EQ(labels[1]->brush().color(), QColor(255, 255, 0));
    EXPECT_EQ(editor->pageHeight(), 1102);
    EXPECT_EQ(count(QStringLiteral("SELECT NetBoy FROM ProjeData")), 1102);
    EXPECT_EQ(editor->railOf(0)->Bottom(), 1102);
    // The cursor stays with its row and the view scrolls by the same 102, so the row keeps its
    // place on screen.
    EXPECT_EQ(editor->AnaScroll->Top(), 222);
    EXPECT_EQ(view.verticalPosition(), scroll - 102);
    EXPECT_FALSE(editor->awaitingParameters);
    EXPECT_TRUE(state.projectModified);
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(tree.topLevelItem(0)->child(1)->text(0), QStringLiteral("Motor"));
}

// A row takes one label, and being on the band counts as being on its row. In the first two cases
// no prompt is queued, since the action has to stop before asking. The last two tell an empty
// answer from a cancelled one, and neither may shift rows or grow the page.
TEST_F(LabelTest, AddingDoesNothingOnALabelledRowOrWithoutCaption)
{
    threeRows();
    struct Case {
        const char* what;
        int x, y;
        bool asks;
        std::optional<QString> answer;
    } cases[] = {
        {"row 0 has Program start", 40, 20, false, {}},
        {"cursor on a label band", 40, 5, false, {}},
        {"empty caption", 40, 120, true, QString()},
        {"cancelled", 40, 120, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editor->AnaScrollPozisyonla(c.x, c.y);
        if (c.asks)
            prompts.expectInput(text(216), c.answer);
        editor->Act_Network_ekleExecute();
        EXPECT_EQ(labelRows(), 1);
        EXPECT_EQ(ky(row1), 120);
        EXPECT_EQ(editor->pageHeight(), 1000);
    }
    EXPECT_FALSE(state.projectModified);
}

TEST_F(LabelTest, AddingBetweenLinkedRowsKeepsThemJoined)
{
    // A link from row 0 down to row 1 in the gap at 102, and one from row 1 to row 2.
    const int above = element(mainKey, 5, 102, 70, mainLabel);
    // This link starts in row 1 at 120 + 52 = 172, so it belongs to the part that moves.
    const int below = element(mainKey, 5, 174, 172, mainLabel);
    // Called after the two links are added, so that row2 has the highest KId so far and the query
    // below finds just what the label action adds.
    threeRows();
    // A link cursor in row 1 (its top is the middle of the row).
    editor->AnaScroll->setBounds(174, 172, 176, 272);

    addLabel(QStringLiteral("Motor"));

    // Row 1 moved as a whole, including the link that starts in it.
    EXPECT_EQ(ky(row1), 222);
    EXPECT_EQ(ky(below), 274);
    EXPECT_EQ(ky(above), 70);
    // A new link in the gap of the opened row continues the one from row 0.
    db::Query added(dm->D1, QStringLiteral("SELECT KId, Kx, Ky, KTipID, KPageNo FROM KontakLayout WHERE KId > ?"));
    added.open({row2});
    // One new link, not two: the link from row 1 to row 2 moves with its row and leaves no hole to
    // bridge. The one from row 0 still ends at 172, so the new piece runs from 172 to 274 through
    // the opened row.
    ASSERT_EQ(added.recordCount(), 1);
    const db::Row& r = added.row();
    EXPECT_EQ(r.asInteger(QStringLiteral("Kx")), 102);
    EXPECT_EQ(r.asInteger(QStringLiteral("Ky")), 172);
    EXPECT_EQ(r.asInteger(QStringLiteral("KTipID")), 5);
    EXPECT_EQ(r.asInteger(QStringLiteral("KPageNo")), mainKey);
    canvas::Shape* link = shapeOfKId(0, r.asInteger(QStringLiteral("KId")));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->bounds(), (canvas::Bounds{102, 172, 104, 274}));
    EXPECT_EQ(static_cast<TSCDDikBag*>(link)->KnetNo, mainLabel);
    // The same rows come back from the tables.
    ASSERT_TRUE(reload());
    // The two links from the start and the one that the action added.
    EXPECT_EQ(shapesOf<TSCDDikBag>(0).size(), 3u);
}

TEST_F(LabelTest, RenameKeepsHeightAndEmptiesNotes)
{
    RecordingPrompts recording;
    recording.setFailureHandler([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
    // A second editor on the same tables, view and tree, because the fixture's editor was not
    // built with the recording prompts.
    ladder::LadderEditor own(*dm, view, recording, *help, tree, status);
    ASSERT_TRUE(own.projeyukle());
    // Gives the notes a value first, so that finding them empty after the rename proves something.
    dm->D1.exec(QStringLiteral("UPDATE NetworkList SET NetNotes = 'old' WHERE NetID = ?"), {mainLabel});
    own.AnaScrollPozisyonla(40, 5);   // on the Program start band
    ASSERT_EQ(own.AnaScroll->Top(), 0);

    struct Case {
        std::optional<QString> answer;
        const char* expected;
    } cases[] = {{QStringLiteral("Start"), "Start"}, {std::nullopt, "Start"}, {QString(), ""}};
    // The cases build on each other: cancelling keeps the "Start" of the first case, and the empty
    // answer is accepted as a caption.
    for (const Case& c : cases) {
        recording.expectInput(dm->language.hint(core::TXT(14)), c.answer);
        own.Act_NetworkAdDegisExecute();
        EXPECT_EQ(dm->D1.scalar(QStringLiteral("SELECT NetCaption FROM NetworkList WHERE NetID = ?"), {mainLabel}).toString(),
                  QLatin1String(c.expected));
        EXPECT_EQ(dm->D1.scalar(QStringLiteral("SELECT NetNotes FROM NetworkList WHERE NetID = ?"), {mainLabel}).toString(),
                  QString());
        EXPECT_EQ(count(QStringLiteral("SELECT NetHeight FROM NetworkList WHERE NetID = ?"), {mainLabel}), 0);
        EXPECT_EQ(own.labelAt(30, 0)->NetCaption, QLatin1String(c.expected));
        EXPECT_EQ(tree.topLevelItem(0)->child(0)->text(0), QLatin1String(c.expected));
    }
    // The box offers the present caption. The third default is "Start" because the second box was
    // cancelled.
    EXPECT_EQ(recording.initials, (QStringList{QStringLiteral("Program start"), QStringLiteral("Start"),
                                               QStringLiteral("Start")}));

    own.AnaScrollPozisyonla(40, 120);
    // Away from a label the action shows a message and asks for no text; that nothing remains
    // queued proves the message came.
    recording.expectMessage(text(513));
    own.Act_NetworkAdDegisExecute();
    EXPECT_EQ(recording.remaining(), 0);
}

// Deleting works on the band at 102 and not from the cell at 120 below it, which gets a message
// instead of the question. After Yes the contact keeps the NetID of the label that is gone, so
// KnetNo can hold an id without a row in NetworkList.
TEST_F(LabelTest, DeleteAsksAndLeavesTheElementsNetworkNumber)
{
    const int net = dm->DBNetworkekle(102, mainKey, 1, QStringLiteral("Second"));
    const int contact = element(mainKey, 2, 32, 120, net);
    ASSERT_TRUE(reload());

    editor->AnaScrollPozisyonla(40, 120);
    prompts.expectMessage(text(512));
    editor->Act_NetsilExecute();

    editor->AnaScrollPozisyonla(40, 105);
    ASSERT_EQ(editor->AnaScroll->Top(), 102);
    prompts.expectQuestion(text(369), platform::Prompts::Answer::No);
    editor->Act_NetsilExecute();
    EXPECT_EQ(labelRows(), 2);
    EXPECT_EQ(shapesOf<TSCDNetwork>(0).size(), 2u);

    prompts.expectQuestion(text(369), platform::Prompts::Answer::Yes);
    editor->Act_NetsilExecute();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM NetworkList WHERE NetID = ?"), {net}), 0);
    EXPECT_EQ(shapesOf<TSCDNetwork>(0).size(), 1u);
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT KnetNo FROM KontakLayout WHERE KId = ?"), {contact}), net);
    EXPECT_TRUE(state.projectModified);
}

// The result is the NetID of the nearest label at or above y. The limit is inclusive: 101 still
// gives Program start and 102 gives Second. Of two labels at 306 the later one wins, and a
// subprogram without labels gives 0.
TEST_F(LabelTest, NetworkNumberOfAPageY)
{
    const int second = dm->DBNetworkekle(102, mainKey, 1, QStringLiteral("Second"));
    // A later label at the same height, and the checksum row of this subprogram's key.
    const int same = dm->DBNetworkekle(306, mainKey, 1, QStringLiteral("A"));
    const int later = dm->DBNetworkekle(306, mainKey, 1, QStringLiteral("B"));
    // At height 200 this row would be the nearest one above y 250, so that case fails if checksum
    // rows are not skipped.
    dm->D1.exec(QStringLiteral("INSERT INTO NetworkList (NetNo, NetLayerNo, NetCaption, NetHeight) VALUES (0, ?, 'sum', 200)"),
                {mainKey});
    const int bare = addSubprogramRow(QStringLiteral("Bare"), 1);
    dm->D1.exec(QStringLiteral("DELETE FROM NetworkList WHERE NetLayerNo = ?"), {bare});
    ASSERT_TRUE(reload());
    ASSERT_NE(same, later);

    struct Case {
        int layer, y, expected;
    } cases[] = {{0, 18, mainLabel}, {0, 120, second}, {0, 101, mainLabel}, {0, 102, second},
                 {0, 250, second},   {0, 400, later},  {1, 120, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(editor->NetNoVer(c.layer, c.y), c.expected) << c.layer << " " << c.y;

    // The checksum row is no label: not drawn, not in the tree.
    EXPECT_EQ(shapesOf<TSCDNetwork>(0).size(), 4u);
    // Program start, Second, A and B.
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 4);
}
