// Subprograms as canvas layers, the project tree, the rails and the page height.

#include "EditorFixture.h"

#include <QAbstractItemDelegate>
#include <QLineEdit>

using ladder::LadderEditor;
using ladder::TSCDNetwork;
using ladder::TSCSolRec;
using ladder::ZNodeData;

namespace {

class SubprogramTest : public testsupport::EditorTest {
protected:
    // Joins the rows as "index:name" in index order, so one string comparison covers the names,
    // their order and gaps in the numbering. Two programs give "0:<main name> 1:Pump".
    QString layerNames()
    {
        db::Query q(dm->D1, QStringLiteral("SELECT Layerindex, LayerAd FROM Layerlist ORDER BY Layerindex"));
        q.open();
        QStringList out;
        for (const db::Row& r : q.rows())
            out << QString::number(r.asInteger(QStringLiteral("Layerindex"))) + QLatin1Char(':') +
                       r.asString(QStringLiteral("LayerAd"));
        return out.join(QLatin1Char(' '));
    }

    // Walks the nodes by the editor's flat index, the one nodeAt() takes, and indents a node that
    // has a parent by two spaces. While each program has one label, the main program is node 0 and
    // its label 1, the first subprogram 2 and its label 3.
    QString treeText()
    {
        QStringList out;
        for (int i = 0; i < editor->nodeCount(); ++i) {
            QTreeWidgetItem* n = editor->nodeAt(i);
            out << (n->parent() ? QStringLiteral("  ") : QString()) + n->text(0);
        }
        return out.join(QLatin1Char('|'));
    }

    // The answer is queued first because Layerekle() asks for the name while it runs. Returns its
    // result: the index of the new layer, or -1 when nothing was added.
    int addByPrompt(const QString& name)
    {
        prompts.expectInput(dm->language.hint(core::TXT(13)), name);
        return editor->Layerekle();
    }

    // Sets the current node and then calls the mouse-up handler directly, so no mouse event is
    // needed. Tests that only need a selected node for an action call setCurrentItem() alone.
    void click(QTreeWidgetItem* node)
    {
        tree.setCurrentItem(node);
        editor->TreeView1MouseUp();
    }
};

} // namespace

TEST_F(SubprogramTest, NewProjectShowsTheMainProgramWithRailLabelAndCursor)
{
    ASSERT_EQ(view.layerCount(), 2);   // the main program and the spare
    EXPECT_EQ(layer(0)->keyId(), mainKey);
    EXPECT_EQ(view.activeLayerIndex(), 0);
    TSCSolRec* rail = editor->railOf(0);
    ASSERT_NE(rail, nullptr);
    EXPECT_EQ(rail->bounds(), (canvas::Bounds{0, 0, 30, 1000}));
    EXPECT_EQ(rail->brush().color(), QColor(192, 192, 192));
    // The row pitch. The cursor rows in the click test below follow from it.
    EXPECT_EQ(rail->SatirAralik, 102);
    EXPECT_TRUE(rail->isLocked());
    ASSERT_NE(editor->railBarOf(0), nullptr);
    EXPECT_EQ(editor->railBarOf(0)->bounds(), (canvas::Bounds{31, 0, 33, 1000}));
    EXPECT_EQ(editor->railOf(1), nullptr);   // the spare has no rail
    const auto labels = shapesOf<TSCDNetwork>(0);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->NetCaption, QStringLiteral("Program start"));
    EXPECT_EQ(labels[0]->NetID, mainLabel);
    EXPECT_EQ(labels[0]->bounds(), (canvas::Bounds{1, 0, 721, 15}));
    ASSERT_NE(editor->AnaScroll, nullptr);
    EXPECT_EQ(editor->AnaScroll->bounds(), (canvas::Bounds{32, 17, 102, 117}));
    EXPECT_EQ(treeText(), QStringLiteral("<0>") + text(234) + QStringLiteral("|  Program start"));
    EXPECT_EQ(LadderEditor::nodeData(tree.currentItem()).kind, ZNodeData::Label);
}

TEST_F(SubprogramTest, AddingASubprogramWritesItsRowsAndShowsIt)
{
    EXPECT_EQ(addByPrompt(QStringLiteral("Pump")), 1);

    EXPECT_EQ(layerNames(), QStringLiteral("0:") + text(234) + QStringLiteral(" 1:Pump"));
    // count() hands back the first value of the result, not a number of rows, so it also serves to
    // read a single key.
    const int key = count(QStringLiteral("SELECT KeyID FROM Layerlist WHERE Layerindex = 1"));
    // NetLayerNo holds the layer's KeyID and not its Layerindex, so label rows stay attached when
    // a delete renumbers the layers.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM NetworkList WHERE NetLayerNo = ? AND NetHeight = 0 AND NetNo = 1 "
                                   "AND NetCaption = 'Program start'"),
                    {key}),
              1);
    EXPECT_TRUE(state.projectModified);
    ASSERT_EQ(view.layerCount(), 3);
    EXPECT_EQ(view.activeLayerIndex(), 1);
    EXPECT_EQ(layer(1)->keyId(), key);
    EXPECT_TRUE(layer(1)->isVisible());
    EXPECT_FALSE(layer(0)->isVisible());
    EXPECT_NE(editor->railOf(1), nullptr);
    EXPECT_EQ(editor->AnaScroll->layer(), layer(1));
    EXPECT_EQ(shapesOf<TSCDNetwork>(1).size(), 1u);
    EXPECT_EQ(tree.topLevelItemCount(), 2);
    // The new subprogram's label becomes current, not its root node. The data of a label node
    // carries the index and name of the program it belongs to, hence "Pump" and not the caption
    // "Program start".
    const ZNodeData current = LadderEditor::nodeData(tree.currentItem());
    EXPECT_EQ(current.kind, ZNodeData::Label);
    EXPECT_EQ(current.index, 1);
    EXPECT_EQ(current.name, QStringLiteral("Pump"));
    EXPECT_EQ(status.text(), QString(17, QLatin1Char(' ')) + text(214) + QStringLiteral("Pump"));

    // No name, or Cancel: nothing changes.
    state.projectModified = false;
    // An empty string is a confirmed prompt without a name, std::nullopt is Cancel. Both must
    // return -1 and leave the tables, the layers and the modified flag as they were.
    EXPECT_EQ(addByPrompt(QString()), -1);
    prompts.expectInput(QString(), std::nullopt);
    EXPECT_EQ(editor->Layerekle(), -1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Layerlist")), 2);
    EXPECT_EQ(view.layerCount(), 3);
    EXPECT_FALSE(state.projectModified);
}

TEST_F(SubprogramTest, DeleteIsRefusedForTheMainProgramAndFirstNodes)
{
    addByPrompt(QStringLiteral("Pump"));
    // A second label of the main program.
    const int second = dm->DBNetworkekle(204, mainKey, 1, QStringLiteral("Second"));
    // The label was written to the database directly, so the tree is rebuilt before any index is
    // used. The order is then 0 main program, 1 and 2 its labels, 3 Pump, 4 Pump's label.
    editor->TreeviewUpdate();
    struct Case {
        const char* what;
        QTreeWidgetItem* node;
    } cases[] = {
        {"no node", nullptr},
        {"main program", editor->nodeAt(0)},
        {"first label of the main program", editor->nodeAt(1)},
        {"second label of the main program", editor->nodeAt(2)},
        {"first label of a subprogram", editor->nodeAt(4)},
    };
    // Guards the indices above: if the order of the nodes changed, the cases would silently test
    // other nodes than their texts say.
    ASSERT_EQ(LadderEditor::nodeData(cases[3].node).key, second);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tree.setCurrentItem(c.node);
        prompts.expectMessage(text(511));
        editor->Act_LayerSilExecute();
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Layerlist")), 2);
        // Both labels of the main program must survive each refusal. Pump's label has another
        // NetLayerNo and is not counted.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM NetworkList WHERE NetLayerNo = ?"), {mainKey}), 2);
    }
    // Cancel at the confirmation.
    tree.setCurrentItem(editor->nodeAt(3));
    // Pump's own node is the one that gets as far as the question, and Cancel there must leave the
    // row and the layer in place.
    prompts.expectQuestion(QStringLiteral("\"Pump") + text(211), platform::Prompts::Answer::Cancel);
    editor->Act_LayerSilExecute();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Layerlist")), 2);
    EXPECT_EQ(view.layerCount(), 3);
}

TEST_F(SubprogramTest, DeletingAMiddleSubprogramRemovesItsRowsAndRenumbers)
{
    // The lambda runs at once and reads the key while Pump is still layer 1. The later checks go
    // by keys, because Fan moves from index 2 to index 1 when Pump is deleted.
    const int pump = [&] { addByPrompt(QStringLiteral("Pump")); return layer(1)->keyId(); }();
    addByPrompt(QStringLiteral("Fan"));
    const int fan = layer(2)->keyId();
    // Elements with operands on Pump and on the main program; MB 7 is used by both.
    const int onPump = element(pump, 2, 32, 18);
    // Each of the two elements names MB 7 and each is followed by one usedset(), so the operand
    // has two uses before the delete. Removing Pump has to take back one of them, which the check
    // for USED = 1 verifies.
    dm->DBParUpdate(onPump, 2, QStringLiteral("7"), QStringLiteral("MB"), 5);
    dm->usedset(QStringLiteral("MB"), QStringLiteral("7"), 1);
    const int onMain = element(mainKey, 2, 32, 18);
    dm->DBParUpdate(onMain, 2, QStringLiteral("7"), QStringLiteral("MB"), 5);
    dm->usedset(QStringLiteral("MB"), QStringLiteral("7"), 1);
    const int box = element(pump, 4, 104, 18);
    // A text row and a message variable of the box, and the checksum row.
    dm->D1.exec(QStringLiteral("INSERT INTO OPRDESCLISTE (OPR, ADRES, OPRTIPID, USED, DESCRIPTION) VALUES ('', 99999, ?, 1, 'x')"),
                {box});
    // Neither the page 5001 nor the key 99999 leads to Pump. The row is tied to it through Adres,
    // which holds the box, so deleting by page or by element key alone would leave it behind.
    dm->D1.exec(QStringLiteral("INSERT INTO KontakParList (KeyKontId, Adres, KPageNo) VALUES (99999, ?, 5001)"), {box});
    // This row has a NetLayerNo that matches neither Pump nor the main program, and it must still
    // be there after the delete.
    dm->D1.exec(QStringLiteral("INSERT INTO NetworkList (NetNo, NetLayerNo, NetCaption) VALUES (0, 1500, 'sum')"));
    ASSERT_TRUE(reload());
    tree.setCurrentItem(editor->nodeAt(2));   // Pump
    ASSERT_EQ(LadderEditor::nodeData(tree.currentItem()).name, QStringLiteral("Pump"));
    // Cleared after the setup, so that the check further down proves that the delete itself set
    // the flag.
    state.projectModified = false;

    prompts.expectQuestion(QStringLiteral("\"Pump"), platform::Prompts::Answer::Ok);
    editor->Act_LayerSilExecute();

    EXPECT_EQ(layerNames(), QStringLiteral("0:") + text(234) + QStringLiteral(" 1:Fan"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KontakLayout WHERE KPageNo = ?"), {pump}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KontakParList WHERE KPageNo = ? OR KeyKontId IN (?, ?)"),
                    {pump, onPump, box}),
              0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KontakParList WHERE KeyKontId = 99999")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM OPRDESCLISTE WHERE ADRES = 99999")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM NetworkList WHERE NetLayerNo = ?"), {pump}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM NetworkList WHERE NetNo = 0")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT USED FROM OPRDESCLISTE WHERE OPR = 'MB' AND ADRES = 7")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KontakLayout WHERE KId = ?"), {onMain}), 1);
    EXPECT_TRUE(state.projectModified);

    // Main program, Fan and the spare. The missing rail on layer 2 shows that the spare is still
    // the last one.
    ASSERT_EQ(view.layerCount(), 3);
    EXPECT_EQ(layer(0)->keyId(), mainKey);
    EXPECT_EQ(layer(1)->keyId(), fan);
    EXPECT_NE(editor->railOf(1), nullptr);
    EXPECT_EQ(editor->railOf(2), nullptr);
    EXPECT_EQ(treeText(), QStringLiteral("<0>") + text(234) + QStringLiteral("|  Program start|<1>Fan|  Program start"));
    // The node at the remembered position is Fan's now, and Fan is shown.
    EXPECT_EQ(LadderEditor::nodeData(tree.currentItem()).name, QStringLiteral("Fan"));
    EXPECT_EQ(view.activeLayerIndex(), 1);
    EXPECT_EQ(editor->AnaScroll->layer(), layer(1));
    // Rails of all subprogram layers follow the page after the delete.
    editor->setPageHeight(1204);
    // setPageHeight() comes first and this call then brings the rails to the new height. Fan's
    // rail has to follow although its layer changed its index.
    editor->LaerBoyFormatla();
    EXPECT_EQ(editor->railOf(1)->Bottom(), 1204);
}

TEST_F(SubprogramTest, DeletingTheLastSubprogramFallsBackToTheLastRemainingOne)
{
    addByPrompt(QStringLiteral("Pump"));
    prompts.expectQuestion(QStringLiteral("\"Pump"), platform::Prompts::Answer::Ok);
    tree.setCurrentItem(editor->nodeAt(2));
    editor->Act_LayerSilExecute();
    EXPECT_EQ(view.layerCount(), 2);
    EXPECT_EQ(view.activeLayerIndex(), 0);
    // Nodes 2 and 3 went away with Pump, so the remembered position no longer exists. The current
    // node becomes the root of the remaining program, not its label at 1.
    EXPECT_EQ(tree.currentItem(), editor->nodeAt(0));
    // Adding Pump had moved the cursor to Pump's layer, so it must not disappear together with
    // that layer.
    EXPECT_NE(editor->AnaScroll, nullptr);
}

TEST_F(SubprogramTest, RenameStoresTheBareName)
{
    QTreeWidgetItem* root = editor->nodeAt(0);
    ASSERT_TRUE(root->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(editor->nodeAt(1)->flags() & Qt::ItemIsEditable);
    tree.setCurrentItem(root);

    // The in-place editor starts on the name without the "<0>" prefix.
    QLineEdit line;
    // The delegate is driven with a line edit of the test's own, which runs the same load and
    // store steps without opening an editor in the tree.
    QAbstractItemDelegate* delegate = tree.itemDelegate();
    const QModelIndex index = tree.model()->index(0, 0);
    delegate->setEditorData(&line, index);
    EXPECT_EQ(line.text(), text(234));
    // The quote would end an SQL string literal if the name were pasted into the statement. The
    // name must arrive in the table character for character.
    line.setText(QStringLiteral("Pump'; DROP TABLE Layerlist; --"));
    delegate->setModelData(&line, tree.model(), index);

    EXPECT_EQ(layerNames(), QStringLiteral("0:Pump'; DROP TABLE Layerlist; --"));
    EXPECT_EQ(root->text(0), QStringLiteral("<0>Pump'; DROP TABLE Layerlist; --"));
    EXPECT_TRUE(state.projectModified);
    // Rebuilding from the stored row shows that the "<0>" prefix was not saved with the name;
    // otherwise it would appear twice here. The label's data must carry the new name as well.
    editor->TreeviewUpdate();
    EXPECT_EQ(editor->nodeAt(0)->text(0), QStringLiteral("<0>Pump'; DROP TABLE Layerlist; --"));
    EXPECT_EQ(LadderEditor::nodeData(editor->nodeAt(1)).name, QStringLiteral("Pump'; DROP TABLE Layerlist; --"));
}

TEST_F(SubprogramTest, TreeClicksRestoreTheCursorOfSubprogramNodesOnly)
{
    // Lower than the page of 1000, so that the view has room to scroll to -200.
    view.resize(800, 300);
    view.show();
    addByPrompt(QStringLiteral("Pump"));
    click(editor->nodeAt(0));
    ASSERT_EQ(view.activeLayerIndex(), 0);
    // 330 holds three whole pitches of 102, so the cursor's top becomes 3 * 102 + 18 = 324 and its
    // bottom 424, as checked after the return.
    editor->AnaScrollPozisyonla(40, 330);   // row 3
    view.setVerticalPosition(-200);
    ASSERT_EQ(view.verticalPosition(), -200);

    click(editor->nodeAt(2));   // Pump: nothing remembered there
    EXPECT_EQ(view.activeLayerIndex(), 1);
    EXPECT_EQ(editor->AnaScroll->bounds(), (canvas::Bounds{32, 17, 102, 117}));
    EXPECT_EQ(editor->AnaScroll->layer(), layer(1));

    click(editor->nodeAt(0));
    EXPECT_EQ(editor->AnaScroll->bounds(), (canvas::Bounds{32, 324, 102, 424}));
    EXPECT_EQ(view.verticalPosition(), -200);
    EXPECT_EQ(status.text(), QString(17, QLatin1Char(' ')) + text(214) + text(234));

    // Leaving through a label node keeps what was remembered before.
    editor->AnaScrollPozisyonla(40, 540);
    // Set by hand to show that a click in the tree ends the wait for parameters.
    editor->awaitingParameters = true;
    click(editor->nodeAt(3));   // Pump's label
    EXPECT_EQ(view.activeLayerIndex(), 1);
    EXPECT_FALSE(editor->awaitingParameters);
    EXPECT_EQ(view.verticalPosition(), 0);   // scrolled to the label at 0
    click(editor->nodeAt(0));
    // By the same sum 540 had put the cursor in row 5 at 528. That place is not remembered because
    // a label node was clicked to leave, so the 324 from the earlier click comes back.
    EXPECT_EQ(editor->AnaScroll->Top(), 324);
}

TEST_F(SubprogramTest, PageHeightFitsEveryRailAndIsStored)
{
    addByPrompt(QStringLiteral("Pump"));
    state.projectModified = false;
    for (int h : {1000, 1510}) {
        SCOPED_TRACE(h);
        editor->setPageHeight(h);
        editor->LaerBoyFormatla();
        EXPECT_EQ(count(QStringLiteral("SELECT NetBoy FROM ProjeData")), h);
        // Two rails, for the main program and Pump. Layer 2 is the spare and has none, so a higher
        // bound would dereference null.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(editor->railOf(i)->Bottom(), h);
            EXPECT_EQ(editor->railBarOf(i)->Bottom(), h);
        }
    }
    EXPECT_FALSE(state.projectModified);   // a property, not a change of the ladder

    // The margin is half the width beyond 734, in whole pixels and not below zero: (800 - 734) / 2
    // = 33 and (1000 - 734) / 2 = 133, while 735 leaves 1 / 2 = 0 and 500 is cut to 0.
    struct Case {
        int width;
        int margin;
    } cases[] = {{800, 33}, {735, 0}, {734, 0}, {500, 0}, {1000, 133}};
    for (const Case& c : cases) {
        view.resize(c.width, 300);
        EXPECT_EQ(editor->marginver(), c.margin) << c.width;
    }
}

TEST_F(SubprogramTest, ActionsShowTheirHelpOrAreRefusedWhileRunning)
{
    addByPrompt(QStringLiteral("Pump"));
    // With Pump's node current the delete action would get as far as its question, so a missing
    // check for help or running mode would show up.
    tree.setCurrentItem(editor->nodeAt(2));
    struct Case {
        const char* what;
        int topic;
        void (LadderEditor::*action)();
    } cases[] = {
        {"add subprogram", 1000, &LadderEditor::Act_LayerEkleExecute},
        {"delete subprogram", 1001, &LadderEditor::Act_LayerSilExecute},
        {"add label", 1010, &LadderEditor::Act_Network_ekleExecute},
        {"rename label", 1012, &LadderEditor::Act_NetworkAdDegisExecute},
        {"delete label", 1011, &LadderEditor::Act_NetsilExecute},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shell.clear();
        // Entered again for every action, since the calls that follow in the same round expect the
        // refusal message and no help.
        help->enterHelpMode();
        (editor.get()->*c.action)();
        ASSERT_EQ(shell.calls().size(), 1);
        EXPECT_EQ(shell.calls()[0].topic, c.topic);

        // Pointers to the two flags let one loop switch each on by itself and off again, so either
        // one alone must be enough to refuse.
        for (bool* flag : {&state.onlineLink, &state.simulation}) {
            *flag = true;
            prompts.expectMessage(text(515));
            (editor.get()->*c.action)();
            *flag = false;
        }
    }
    // After all the help calls and refusals there are still two programs with one label each.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Layerlist")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM NetworkList")), 2);
}
