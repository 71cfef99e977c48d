// The Link button of the main window against the controller stand-in: live values in a box,
// a click on it opens the value editor and its write reaches the controller.
#include "FakePlcProcess.h"
#include "WindowFixture.h"

#include "ladder/CategoryButtons.h"
#include "ladder/ElementEditing.h"
#include "ladder/LadderShapes.h"
#include "ladder/Tfrm_AdresGiris.h"
#include "plc/OnlineLink.h"
#include "plc/PlcActions.h"
#include "plc/Tfrm_DegerEdit.h"
#include "plc/Tfrm_WatchPen.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/canvas/Layer.h"
#include "platform/settings/SettingKeys.h"

#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace {

// Places a contact on the canvas, links the window to a controller process started by the test and
// follows one value both ways. MbSeven answers the operand dialog with MB 7, so the box and the
// value given to the process belong together. The link then brings the value into the box, a click
// on the box opens the value editor, and its write goes to the process and comes back as a new
// reading. Values arrive while the event loop runs, so the test waits with a time limit before it
// checks them.
class MbSeven : public ladder::OperandDialog {
public:
    ladder::TOprData ask(const ladder::TOprData& input, const QString&) override
    {
        ladder::TOprData out = input;
        out.Opr = QStringLiteral("MB");
        out.AdresStr = QStringLiteral("7");
        out.Oprid = 5;
        return out;
    }
};

class LinkWindowTest : public testsupport::WindowTest {
protected:
    void SetUp() override
    {
        namespace k = platform::keys;
        // Set before the base set-up, so the timings are there before the window is made. The
        // short greeting wait keeps the test quick.
        settings.setValue(k::kPlcGreetingWaitMs, 5);
        settings.setValue(k::kPlcReadTimeoutMs, 1500);
        WindowTest::SetUp();
        state.projectPath = home.file(QStringLiteral("p.vrp"));
        ASSERT_TRUE(form->YeniProjeYap(state.projectPath));
    }
    QToolButton* button(const char* name) { return form->findChild<QToolButton*>(QString::fromLatin1(name)); }
    // Draws a contact as a user would, by palette button and mouse click, and returns its shape,
    // or null if the layer holds no element. The caller needs the shape to read its box and find
    // its place on the page.
    ladder::ElementShape* placeContact()
    {
        MbSeven dialog;
        form->editing().setOperandDialog(&dialog);
        auto* bar = form->findChild<ladder::CategoryButtons*>(QStringLiteral("CategoryButtons1"));
        for (int c = 0; c < bar->categoryCount(); ++c)
            for (int i = 0; i < bar->buttonCount(c); ++i)
                if (ladder::CategoryButtons::dataOf(bar->button(c, i)).kid == 1)
                    form->CategoryButtons1ButtonClicked(ladder::CategoryButtons::dataOf(bar->button(c, i)));
        const QPoint p = form->PanEkran->mapFromScene(QPointF(250, 150));
        QTest::mousePress(form->PanEkran->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(form->PanEkran->viewport(), Qt::LeftButton, {}, p);
        // The answering dialog is local to this method, so the window's own dialog must be put
        // back before it goes out of scope.
        form->editing().setOperandDialog(&form->frm_AdresGiris());
        for (canvas::Shape* s : form->PanEkran->activeLayer()->shapes())
            if (ladder::ElementShape* e = ladder::asElement(s))
                return e;
        return nullptr;
    }
};

TEST_F(LinkWindowTest, LiveValuesAndAWriteFromTheValueEditor)
{
    ladder::ElementShape* e = placeContact();
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->box(0).Oprid, 5);

    testsupport::FakePlcProcess fake;
    ASSERT_TRUE(fake.start({"--set", "MB[7]=1"}));
    state.connectionTarget = QStringLiteral("127.0.0.1");
    // Read after the start, since the port belongs to the running process.
    form->plc().PLCPort = QString::number(fake.commandPort);
    form->plc().YerelIP = QStringLiteral("000.000.000.000");
    form->plc().password = QStringLiteral("9052");

    QToolButton* link = button("AdvGlowButton15");
    // Qt ignores mouse clicks on a disabled button, so it is enabled first.
    link->setEnabled(true);
    QTest::mouseClick(link, Qt::LeftButton);
    ASSERT_TRUE(link->isChecked());
    ASSERT_TRUE(state.onlineLink);
    EXPECT_FALSE(button("AdvGlowButton26")->isEnabled()) << "no watch window while the link runs";
    // Waiting keeps events running, so the link can go on reading. It ends as soon as the box
    // shows 1, or fails after 3 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return e->box(0).LinkDeger.str() == QLatin1String("1"); }, 3000));

    // A click on the box opens the editor with its value, to write over the link.
    const ladder::TKontakParametre& b = e->box(0);
    // The box's place is relative to its element, so both are added; 3 more puts the click inside
    // the edge.
    const QPoint p = form->PanEkran->mapFromScene(QPointF(e->Left() + b.left + 3, e->Top() + b.top + 3));
    QTest::mousePress(form->PanEkran->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseRelease(form->PanEkran->viewport(), Qt::LeftButton, {}, p);
    plc::TfrmDegerEdit& editor = form->frmDegerEdit();
    ASSERT_TRUE(editor.isVisible());
    EXPECT_TRUE(editor.PLCYaz);
    EXPECT_EQ(editor.DegerMetni, QStringLiteral("1"));
    // Area 5 and element 7 are the Oprid and address that MbSeven gave the box.
    EXPECT_EQ(editor.EditAlanNo, 5);
    EXPECT_EQ(editor.EditEleman, 7);
    EXPECT_TRUE(editor.bitPanel()->isVisibleTo(&editor));
    // The value is 1, so the click writes 0. The process must see the command, and the box must
    // then show 0 from a later reading.
    editor.bitClick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return fake.saw(QStringLiteral("writeplc 8199 1 00")); }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return e->box(0).LinkDeger.str() == QLatin1String("0"); }, 3000));

    // The second click ends the link, which also empties the box, closes the editor and frees the
    // watch button.
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_FALSE(state.onlineLink);
    EXPECT_TRUE(e->box(0).LinkDeger.isEmpty());
    EXPECT_FALSE(editor.isVisible());
    EXPECT_TRUE(button("AdvGlowButton26")->isEnabled());

    // The watch button opens the watch window (modally; here shown plainly).
    bool shown = false;
    // Shows the window without a modal loop, which would keep the checks below from running.
    form->showWatchModal = [&](QDialog& d) {
        shown = true;
        d.show();
    };
    QTest::mouseClick(button("AdvGlowButton26"), Qt::LeftButton);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(form->frmWatchPen().isVisible());
    EXPECT_EQ(form->frmWatchPen().tabs()->tabText(0), QStringLiteral("Link1"));
    form->frmWatchPen().reject();
}

} // namespace
