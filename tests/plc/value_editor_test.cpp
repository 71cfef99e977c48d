// The value editor with a recording writer: the bit toggle, the numeric entry and its
// refusals, the keypad, and which path a value takes.
#include "PlcFixture.h"

#include "plc/Tfrm_DegerEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace testsupport;

namespace {

// Drives the value editor without a controller: its two write hooks append area, element and text
// to a list, one for the link and one for the simulator. A test opens the editor through
// openWith(), acts on its buttons or edit field, then compares the lists, so both the written text
// and the chosen path are visible. The fields have to be set before open(), since the panel, the
// caption and the starting value come from them. Kind 1 shows the bit panel and kind 2 the number
// panel.
class ValueEditorTest : public PlcTest {
protected:
    void SetUp() override
    {
        PlcTest::SetUp();
        editor = std::make_unique<plc::TfrmDegerEdit>(dm->language, prompts);
        editor->hooks.DegerYaz = [this](int a, int e, const QString& t) {
            link << QStringLiteral("%1 %2 %3").arg(a).arg(e).arg(t);
        };
        editor->hooks.SimDegerYaz = [this](int a, int e, const QString& t) {
            sim << QStringLiteral("%1 %2 %3").arg(a).arg(e).arg(t);
        };
        // Read through the fixture, so a test can switch the simulator on or off after the editor
        // exists.
        editor->hooks.simulationRunning = [this] { return simulation; };
    }
    void openWith(int area, int element, int tip, const QString& value, bool plcYaz = true)
    {
        editor->PLCYaz = plcYaz;
        editor->DegerMetni = value;
        editor->OperandAdi = QStringLiteral("XX");
        editor->EditAlanNo = area;
        editor->EditEleman = element;
        editor->EditTip = tip;
        // Makes the editor take its kind from EditTip; when this is false, the operandTableKind
        // hook decides.
        editor->ElemandanAcildi = true;
        editor->open();
    }

    std::unique_ptr<plc::TfrmDegerEdit> editor;
    QStringList link, sim;
    bool simulation = false;
};

TEST_F(ValueEditorTest, TheBitButtonWritesTheInvertedLowBit)
{
    // The lowest bit is flipped and the rest kept, so 3 becomes 2, and an empty value counts as 0.
    // The button offers Reset for exactly 1, which is why 3 still shows Set.
    const struct {
        const char* from;
        const char* written;
        const char* button;
    } cases[] = {{"", "1", "Set"}, {"1", "0", "Reset"}, {"0", "1", "Set"}, {"3", "2", "Set"}};
    for (const auto& c : cases) {
        openWith(5, 7, 1, QString::fromLatin1(c.from));
        EXPECT_EQ(editor->bitButton()->text(), QString::fromLatin1(c.button)) << c.from;
        // isVisibleTo() asks whether the panel would show along with the editor, so it tells the
        // chosen panel apart from the window's own state.
        EXPECT_TRUE(editor->bitPanel()->isVisibleTo(editor.get()));
        EXPECT_FALSE(editor->numberPanel()->isVisibleTo(editor.get()));
        EXPECT_EQ(editor->size(), QSize(174, 110));
        editor->bitButton()->click();
        EXPECT_EQ(link.takeLast(), QStringLiteral("5 7 ") + QString::fromLatin1(c.written));
        // The field must follow the write, or a second press would send the same value again.
        EXPECT_EQ(editor->DegerMetni, QString::fromLatin1(c.written));
    }
    openWith(5, 7, 1, QStringLiteral("1"));
    EXPECT_EQ(editor->label()->text(), QStringLiteral("XX 7"));
    EXPECT_EQ(editor->label()->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    // After the 1 is turned to 0 the caption goes from green to red and the button from Reset to
    // Set.
    editor->bitClick();
    EXPECT_EQ(editor->bitButton()->text(), QStringLiteral("Set"));
    EXPECT_EQ(editor->label()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

TEST_F(ValueEditorTest, EnterWritesTheTextAsItStandsOrRefusesIt)
{
    openWith(1, 3, 2, QStringLiteral("0"));
    EXPECT_TRUE(editor->numberPanel()->isVisibleTo(editor.get()));
    EXPECT_EQ(editor->size(), QSize(160, 233));
    editor->edit()->setText(QStringLiteral("12"));
    editor->enterPressed();
    openWith(2, 4, 2, QStringLiteral("0.000"));
    editor->edit()->setText(QStringLiteral("1.5"));
    editor->keypad(QStringLiteral("Enter"));
    // The text is sent as typed: 1.5 is not brought to the 0.000 form the editor was opened with.
    EXPECT_EQ(link, QStringList({"1 3 12", "2 4 1.5"}));

    const struct {
        int area;
        const char* text;
    } refused[] = {{2, "1,5"}, {1, "abc"}, {1, "12.5"}, {1, "12.000"}, {5, "256"}};
    // Area 2 takes a decimal point but no comma. Area 1 takes whole numbers and refuses even
    // 12.000, and 256 in area 5 is one more than a byte can hold.
    for (const auto& r : refused) {
        openWith(r.area, 1, 2, QString());
        prompts.expectMessage(text(4161));
        editor->edit()->setText(QString::fromLatin1(r.text));
        editor->enterPressed();
        EXPECT_TRUE(editor->isVisible()) << r.text;
        EXPECT_EQ(editor->edit()->text(), QString::fromLatin1(r.text)) << "the text stays to be mended";
    }
    // Still the two writes from above, so no refused text reached the link.
    EXPECT_EQ(link.size(), 2);
}

TEST_F(ValueEditorTest, TheKeypadTypesIntoTheEditWithADecimalPoint)
{
    openWith(2, 0, 2, QString());
    editor->edit()->clear();
    // The keys build -1.57 and the last one, <, removes the 7.
    for (const char* k : {"-", "1", ".", "5", "7", "<"})
        editor->key(QString::fromLatin1(k))->click();
    EXPECT_EQ(editor->edit()->text(), QStringLiteral("-1.5"));
    editor->key(QStringLiteral("Enter"))->click();
    EXPECT_EQ(link, QStringList({"2 0 -1.5"}));
}

TEST_F(ValueEditorTest, TheSimulatorTakesTheValueWhileItRunsElseNothingWithoutTheLink)
{
    simulation = true;
    openWith(1, 2, 2, QStringLiteral("0"), false);
    editor->edit()->setText(QStringLiteral("9"));
    editor->enterPressed();
    EXPECT_EQ(sim, QStringList({"1 2 9"}));
    EXPECT_TRUE(link.isEmpty());

    simulation = false;
    openWith(5, 2, 1, QStringLiteral("0"), false);
    // With neither the link nor a running simulator both entry ways are tried, and the single
    // entry in sim is the one from the first half.
    editor->bitClick();
    editor->edit()->setText(QStringLiteral("1"));
    editor->enterPressed();
    EXPECT_EQ(sim.size(), 1);
    EXPECT_TRUE(link.isEmpty());
    EXPECT_EQ(editor->DegerMetni, QStringLiteral("0")) << "nothing written, nothing changed";
}

TEST_F(ValueEditorTest, TheKindComesFromTheOperandTableUnlessOpenedFromAnElement)
{
    int tableKind = 2;
    // Captured by reference, so a later change of tableKind is seen at the next formtazele().
    editor->hooks.operandTableKind = [&] { return tableKind; };
    openWith(5, 1, 1, QStringLiteral("0"));
    EXPECT_TRUE(editor->bitPanel()->isVisibleTo(editor.get()));
    // Changing the flag alone does not switch the panel; formtazele() has to run for the kind to
    // be read again.
    editor->ElemandanAcildi = false;
    editor->formtazele();
    EXPECT_TRUE(editor->numberPanel()->isVisibleTo(editor.get()));
    tableKind = 1;
    editor->formtazele();
    EXPECT_TRUE(editor->bitPanel()->isVisibleTo(editor.get()));
    editor->close();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->EditAlanNo, 5) << "closing keeps the fields";
}

} // namespace
