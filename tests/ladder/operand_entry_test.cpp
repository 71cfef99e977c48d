// The operand entry dialog: what it accepts, what it gives back, and its list of operands.

#include "EditorFixture.h"
#include "core/OperandAreas.h"
#include "ladder/OperandEntry.h"
#include "ladder/Tfrm_AdresGiris.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using ladder::checkOperand;
using ladder::OperandCheck;

// Each area is tried at 0, at its highest address and one past it. For MW, 511 passes and 512
// fails on the address field, so a limit that is off by one shows up in one of the three calls.
TEST(OperandCheckTest, AcceptsEachAreaFromZeroToItsHighestAddress)
{
    // Every area is offered here, in table order, so a refusal below can only come from the
    // address. The type id check further down relies on that order as well.
    QStringList all;
    for (const core::OperandArea& a : core::kOperandAreas)
        all << QString::fromLatin1(a.code);
    // These limits are written out rather than read from core::kOperandAreas, so a limit changed
    // in that table fails here until this list is changed too.
    const QList<std::pair<const char*, int>> highest = {{"MI", 1023}, {"MF", 1023}, {"QP", 1023}, {"IP", 1023},
                                                          {"MB", 1023}, {"SB", 127},  {"TM", 127},  {"TV", 127},
                                                          {"SI", 255},  {"CN", 127},  {"MW", 511}};
    // An area added to the core table without a row here stops the test instead of going
    // unchecked.
    ASSERT_EQ(highest.size(), int(core::kOperandAreas.size()));
    for (const auto& [code, top] : highest) {
        const QString area = QString::fromLatin1(code);
        SCOPED_TRACE(code);
        EXPECT_EQ(checkOperand(all, area, QStringLiteral("0")).failed, OperandCheck::Field::None);
        EXPECT_EQ(checkOperand(all, area, QString::number(top)).failed, OperandCheck::Field::None);
        EXPECT_EQ(checkOperand(all, area, QString::number(top + 1)).failed, OperandCheck::Field::Address);
        // Type ids count the areas from 1 in table order. MF is second and has id 2, the number
        // the dialog gives back as Oprid, so reordering the table changes ids.
        EXPECT_EQ(core::operandArea(area)->typeId, all.indexOf(area) + 1);
    }
}

TEST(OperandCheckTest, AddressesAreStoredAsPlainDecimalAndConstantsHaveOneForm)
{
    // MF is a real area but is left out of this list, so its case below proves that the offered
    // areas decide, not the full table.
    const QStringList items = {QStringLiteral("MI"), QStringLiteral("MB"), QStringLiteral("#")};
    struct Case {
        const char* area;
        const char* typed;
        OperandCheck::Field failed;
        const char* stored;
    };
    // Leading zeros are dropped and never mean octal: "010" is ten. An address is digits only,
    // without sign or blank. A constant may have a minus sign and a dot with digits on both sides,
    // and it keeps its trailing zeros: "-007.50" becomes "-7.50". Form alone is not enough, since
    // "-9999999" is refused as well.
    const Case cases[] = {
        {"MB", "007", OperandCheck::Field::None, "7"},
        {"MB", "010", OperandCheck::Field::None, "10"},
        {"MB", "0", OperandCheck::Field::None, "0"},
        {"MB", "0000", OperandCheck::Field::None, "0"},
        {"mb", "12", OperandCheck::Field::None, "12"},   // the area is upper-cased
        {"MI", "-1", OperandCheck::Field::Address, ""},
        {"MI", "+5", OperandCheck::Field::Address, ""},
        {"MI", "5a", OperandCheck::Field::Address, ""},
        {"MI", "abc", OperandCheck::Field::Address, ""},
        {"MI", " 5", OperandCheck::Field::Address, ""},
        {"MI", "$1F", OperandCheck::Field::Address, ""},
        {"MI", "", OperandCheck::Field::Address, ""},
        {"MI", "99999999999", OperandCheck::Field::Address, ""},
        {"MF", "1", OperandCheck::Field::Area, ""},       // not offered by this parameter
        {"XY", "1", OperandCheck::Field::Area, ""},
        {"#", "2.5", OperandCheck::Field::None, "2.5"},
        {"#", "-3", OperandCheck::Field::None, "-3"},
        {"#", "010", OperandCheck::Field::None, "10"},
        {"#", "-007.50", OperandCheck::Field::None, "-7.50"},
        {"#", "0.25", OperandCheck::Field::None, "0.25"},
        {"#", "2,5", OperandCheck::Field::Address, ""},
        {"#", "1e3", OperandCheck::Field::Address, ""},
        {"#", "inf", OperandCheck::Field::Address, ""},
        {"#", "nan", OperandCheck::Field::Address, ""},
        {"#", " 5 ", OperandCheck::Field::Address, ""},
        {"#", "5.", OperandCheck::Field::Address, ""},
        {"#", ".5", OperandCheck::Field::Address, ""},
        {"#", "-9999999", OperandCheck::Field::Address, ""},
        {"#", "", OperandCheck::Field::Address, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.area) + " " + c.typed);
        const OperandCheck r = checkOperand(items, QString::fromLatin1(c.area), QString::fromLatin1(c.typed));
        EXPECT_EQ(r.failed, c.failed);
        // The stored text is compared for accepted operands only; the empty strings in the refused
        // rows are just fillers.
        if (c.failed == OperandCheck::Field::None)
            EXPECT_EQ(r.AdresStr, QString::fromLatin1(c.stored));
        // constantRefused separates a bad constant from a bad address: "abc" fails on the address
        // field for both MI and #, but sets the flag only for #. The dialog test below expects a
        // message in the constant case.
        EXPECT_EQ(r.constantRefused, c.failed == OperandCheck::Field::Address && QString::fromLatin1(c.area) == "#");
    }
}

// A code counts only once its colon is reached, so "MI:MF" gives MI alone. The empty piece between
// two colons is skipped, and a null string gives an empty list.
TEST(OperandCheckTest, TheAreasOfAParameterEndWithTheirColon)
{
    EXPECT_EQ(ladder::parseOps(QStringLiteral("MI:MF:")), (QStringList{QStringLiteral("MI"), QStringLiteral("MF")}));
    EXPECT_EQ(ladder::parseOps(QStringLiteral("MI:MF")), (QStringList{QStringLiteral("MI")}));
    EXPECT_EQ(ladder::parseOps(QStringLiteral("MI::#:")), (QStringList{QStringLiteral("MI"), QStringLiteral("#")}));
    EXPECT_TRUE(ladder::parseOps(QString()).isEmpty());
}

namespace {

// Each test gets its own dialog on the fixture's database. The dialog can be opened several times
// within a test, because open() prepares it anew each time.
class OperandDialogTest : public testsupport::EditorTest {
protected:
    std::unique_ptr<ladder::Tfrm_AdresGiris> dlg;
    // One entry per onLabelChanged call, as area, address and description joined by blanks, for
    // example "MF 12 Speed". It stays empty when nothing was accepted.
    QStringList refreshed;

    void SetUp() override
    {
        // The dialog is built on dm and prompts, which belong to the fixture, so the base set-up
        // has to run before it.
        EditorTest::SetUp();
        dlg = std::make_unique<ladder::Tfrm_AdresGiris>(*dm, prompts);
        dlg->onLabelChanged = [this](const QString& a, const QString& n, const QString& d) {
            refreshed << a + QLatin1Char(' ') + n + QLatin1Char(' ') + d;
        };
    }

    // This updates a row and never inserts one. The operand must already be in OPRDESCLISTE under
    // CPUMODEL '1', otherwise nothing changes and the test goes on without its description.
    void describe(const QString& opr, int adres, const QString& text)
    {
        dm->D1.exec(QStringLiteral("UPDATE OPRDESCLISTE SET DESCRIPTION = ? WHERE CPUMODEL = '1' AND OPR = ? AND ADRES = ?"),
                    {text, opr, adres});
    }

    // The description and the type id are markers that do not depend on the operand. Cancel must
    // hand both back untouched, while accepting replaces them: for MF 12 the 3 becomes 2.
    ladder::TOprData input(const QString& ops, const QString& opr, const QString& adres)
    {
        ladder::TOprData d;
        d.OPS = ops;
        d.Opr = opr;
        d.AdresStr = adres;
        d.Aciklama = QStringLiteral("caller's");
        d.Oprid = 3;
        return d;
    }

    // prepare() loads the operand before the dialog is shown. open() returns at once, unlike
    // exec(), so the test can press keys while the dialog is up and read result() afterwards.
    void open(const ladder::TOprData& in)
    {
        dlg->prepare(in);
        dlg->open();
    }
};

} // namespace

TEST_F(OperandDialogTest, OpensOnTheStoredDescriptionAndGivesBackTheTypedOperand)
{
    describe(QStringLiteral("MI"), 0, QStringLiteral("Zero"));
    describe(QStringLiteral("MF"), 12, QStringLiteral("Speed"));
    open(input(QStringLiteral("MI:MF:"), QStringLiteral("??"), QStringLiteral("??")));
    EXPECT_EQ(dlg->AreaBox->currentText(), QStringLiteral("MI"));
    EXPECT_EQ(dlg->AddressEdit->text(), QStringLiteral("0"));
    EXPECT_EQ(dlg->DescriptionEdit->text(), QStringLiteral("Zero"));
    EXPECT_EQ(dlg->listed().size(), 1024u);

    // A digit in the area box goes to the address field.
    dlg->AreaBox->setFocus();
    // Index 1 is MF, the second area in "MI:MF:".
    dlg->AreaBox->setCurrentIndex(1);
    // The field held "0" and still holds "0" after this key, so the digit replaced the old text
    // rather than adding to it. The next keys are appended, which gives "012".
    QTest::keyClick(dlg->AreaBox->lineEdit(), '0');
    EXPECT_EQ(dlg->AddressEdit->text(), QStringLiteral("0"));
    QTest::keyClicks(dlg->AddressEdit, QStringLiteral("12"));
    EXPECT_EQ(dlg->AreaBox->currentText(), QStringLiteral("MF"));
    EXPECT_EQ(dlg->AddressEdit->text(), QStringLiteral("012"));
    // Return in the address field accepts the dialog. "012" is given back as "12", and the
    // description is found under that address too.
    QTest::keyClick(dlg->AddressEdit, Qt::Key_Return);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(dlg->output().Opr, QStringLiteral("MF"));
    EXPECT_EQ(dlg->output().AdresStr, QStringLiteral("12"));
    EXPECT_EQ(dlg->output().Oprid, 2);
    EXPECT_EQ(dlg->output().Aciklama, QStringLiteral("Speed"));
    // The callback runs once on acceptance, even though the description was already stored and
    // nobody edited it.
    EXPECT_EQ(refreshed, QStringList{QStringLiteral("MF 12 Speed")});
}

TEST_F(OperandDialogTest, RefusalsKeepTheDialogOpenAndCancelGivesBackTheInput)
{
    const ladder::TOprData in = input(QStringLiteral("MW:#:"), QStringLiteral("MW"), QStringLiteral("4"));
    open(in);
    // 512 is one past the highest MW address. MI 1, tried next, is a valid operand but is not
    // among the areas of "MW:#:". Neither refusal has a message queued for it.
    dlg->AddressEdit->setText(QStringLiteral("512"));
    EXPECT_FALSE(dlg->girisyap());
    EXPECT_TRUE(dlg->isVisible());
    dlg->AreaBox->setEditText(QStringLiteral("MI"));
    dlg->AddressEdit->setText(QStringLiteral("1"));
    EXPECT_FALSE(dlg->girisyap());
    // A constant of another form is refused with its text.
    dlg->AreaBox->setEditText(QStringLiteral("#"));
    dlg->AddressEdit->setText(QStringLiteral("1e3"));
    // The expected message has to be queued before the call that shows it.
    prompts.expectMessage(text(2402));
    EXPECT_FALSE(dlg->girisyap());
    // An edit made just before Cancel must not reach the output.
    dlg->DescriptionEdit->setText(QStringLiteral("changed"));

    dlg->CancelButton->click();
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    // All four fields are compared with the input, including the marker id 3, which is not the id
    // of MW. This shows that the input itself comes back and is not worked out again from the
    // operand.
    const ladder::TOprData& out = dlg->output();
    EXPECT_EQ(out.Opr, in.Opr);
    EXPECT_EQ(out.AdresStr, in.AdresStr);
    EXPECT_EQ(out.Aciklama, in.Aciklama);
    EXPECT_EQ(out.Oprid, in.Oprid);
    EXPECT_TRUE(refreshed.isEmpty());
}

TEST_F(OperandDialogTest, AConstantHasTypeId999AndNoDescription)
{
    open(input(QStringLiteral("MI:#:"), QStringLiteral("#"), QStringLiteral("2.5")));
    // A constant has no address to pick from, so the grid is hidden, and the description passed in
    // by the caller is not shown.
    EXPECT_FALSE(dlg->OperandGrid->isVisible());
    EXPECT_TRUE(dlg->DescriptionEdit->text().isEmpty());
    dlg->AddressEdit->setText(QStringLiteral("-010.5"));
    ASSERT_TRUE(dlg->girisyap());
    EXPECT_EQ(dlg->output().Opr, QStringLiteral("#"));
    EXPECT_EQ(dlg->output().AdresStr, QStringLiteral("-10.5"));
    // 999 stands in for an area's type id, which runs from 1 to 11.
    EXPECT_EQ(dlg->output().Oprid, 999);
    EXPECT_TRUE(dlg->output().Aciklama.isEmpty());
}

TEST_F(OperandDialogTest, ATypedDescriptionIsStoredForTheEnteredOperandAfterASearch)
{
    describe(QStringLiteral("MB"), 3, QStringLiteral("Door open"));
    describe(QStringLiteral("MB"), 4, QStringLiteral("Door closed"));
    open(input(QStringLiteral("MB:"), QStringLiteral("MB"), QStringLiteral("9")));
    // Cleared after opening, so the check further down proves that storing the description set it.
    state.projectModified = false;

    // The search lists the matches of every area; the typed text stays the description
    // of MB 9, and the rows that matched keep theirs.
    dlg->DescriptionEdit->setFocus();
    // keyClicks adds to the text already there, so the field is emptied before the search is
    // typed.
    dlg->DescriptionEdit->clear();
    QTest::keyClicks(dlg->DescriptionEdit, QStringLiteral("Door"));
    ASSERT_EQ(dlg->listed().size(), 2u);
    ASSERT_TRUE(dlg->girisyap());
    EXPECT_EQ(dlg->output().AdresStr, QStringLiteral("9"));
    EXPECT_EQ(dlg->output().Aciklama, QStringLiteral("Door"));
    EXPECT_EQ(editor->DescVer(QStringLiteral("MB"), QStringLiteral("9")), QStringLiteral("Door"));
    EXPECT_EQ(editor->DescVer(QStringLiteral("MB"), QStringLiteral("3")), QStringLiteral("Door open"));
    EXPECT_TRUE(state.projectModified);

    // Enter with exactly one match takes that operand.
    open(input(QStringLiteral("MB:"), QStringLiteral("MB"), QStringLiteral("1")));
    dlg->DescriptionEdit->setFocus();
    dlg->DescriptionEdit->clear();
    QTest::keyClicks(dlg->DescriptionEdit, QStringLiteral("Door c"));
    QTest::keyClick(dlg->DescriptionEdit, Qt::Key_Return);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(dlg->output().AdresStr, QStringLiteral("4"));
    EXPECT_EQ(dlg->output().Aciklama, QStringLiteral("Door closed"));
}

TEST_F(OperandDialogTest, EnterOnTheButtonsPressesThem)
{
    describe(QStringLiteral("MB"), 3, QStringLiteral("Door open"));
    describe(QStringLiteral("MB"), 4, QStringLiteral("Door closed"));
    // A search that finds several rows, or none: Enter moves to OK, and Enter there accepts.
    for (const char* typed : {"Door", "Nothing like this"}) {
        SCOPED_TRACE(typed);
        open(input(QStringLiteral("MB:"), QStringLiteral("MB"), QStringLiteral("9")));
        // A widget reports hasFocus() only in the active window, so the focus check below depends
        // on this line.
        QApplication::setActiveWindow(dlg.get());
        dlg->DescriptionEdit->setFocus();
        dlg->DescriptionEdit->clear();
        QTest::keyClicks(dlg->DescriptionEdit, QString::fromLatin1(typed));
        QTest::keyClick(dlg->DescriptionEdit, Qt::Key_Return);
        ASSERT_TRUE(dlg->isVisible());
        // The first Return only moves the focus. The dialog must still be open here, and only the
        // second Return, on OK, accepts MB 9.
        ASSERT_TRUE(dlg->OkButton->hasFocus());
        QTest::keyClick(dlg->OkButton, Qt::Key_Return);
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(dlg->output().AdresStr, QStringLiteral("9"));
    }

    const ladder::TOprData in = input(QStringLiteral("MB:"), QStringLiteral("MB"), QStringLiteral("9"));
    open(in);
    dlg->AddressEdit->setText(QStringLiteral("5"));
    dlg->CancelButton->setFocus();
    // Key_Enter is the key of the number pad, while the loop above uses Key_Return. With the focus
    // on Cancel it must press Cancel, so the typed 5 is dropped and 9 comes back.
    QTest::keyClick(dlg->CancelButton, Qt::Key_Enter);
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_EQ(dlg->output().AdresStr, in.AdresStr);
}

TEST_F(OperandDialogTest, AConstantKeepsTheFieldsInPlaceAndLeavesNoHole)
{
    open(input(QStringLiteral("MI:#:"), QStringLiteral("MI"), QStringLiteral("1")));
    QApplication::setActiveWindow(dlg.get());
    // Pending layout events are handled first, otherwise the geometry kept for comparison might
    // not be final.
    QCoreApplication::processEvents();
    const QRect area = dlg->AreaBox->geometry();
    const QRect address = dlg->AddressEdit->geometry();
    const QRect description = dlg->DescriptionEdit->geometry();
    const int fullHeight = dlg->height();

    // The second round catches a drift that only shows when the grid has been hidden and brought
    // back once already.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        dlg->AreaBox->setFocus();
        dlg->AreaBox->setEditText(QStringLiteral("#"));
        dlg->AddressEdit->setFocus();   // leaving the area box applies it
        QCoreApplication::processEvents();
        ASSERT_FALSE(dlg->OperandGrid->isVisible());
        EXPECT_EQ(dlg->AreaBox->geometry(), area);
        EXPECT_EQ(dlg->AddressEdit->geometry(), address);
        // Only the corner is compared for the description, so its size may differ while the grid
        // is hidden. The area and address fields must keep their full geometry.
        EXPECT_EQ(dlg->DescriptionEdit->geometry().topLeft(), description.topLeft());
        // The buttons follow the fields closely: no empty band where the grid was.
        const int gap = dlg->OkButton->geometry().top() - dlg->DescriptionEdit->geometry().bottom();
        EXPECT_LT(gap, 40) << gap;

        dlg->AreaBox->setFocus();
        dlg->AreaBox->setEditText(QStringLiteral("MI"));
        dlg->AddressEdit->setFocus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(dlg->OperandGrid->isVisible());
        EXPECT_EQ(dlg->height(), fullHeight) << "the grid gets its height back";
        EXPECT_EQ(dlg->AreaBox->geometry(), area);
    }
}

TEST_F(OperandDialogTest, AnAddressTypedAfterASearchIsLookedUpInTheEnteredArea)
{
    describe(QStringLiteral("MI"), 5, QStringLiteral("Pump speed"));
    describe(QStringLiteral("MB"), 5, QStringLiteral("Valve open"));
    describe(QStringLiteral("MI"), 7, QStringLiteral("Pump hours"));
    struct Case {
        const char* name;
        const char* search;  // typed into the description field
        const char* address; // then typed into the address field
        const char* description;
    };
    // In the first case "Valve" lists only MB 5, yet typing 5 must find MI 5, because the area box
    // still says MI. In the second, "Pump s" lists MI 5 alone, and MI 7 must be found although the
    // list does not show it.
    const Case cases[] = {
        {"the search lists another area's row with that address", "Valve", "5", "Pump speed"},
        {"the search does not list the entered operand", "Pump s", "7", "Pump hours"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(input(QStringLiteral("MI:MB:"), QStringLiteral("MI"), QStringLiteral("0")));
        dlg->DescriptionEdit->setFocus();
        dlg->DescriptionEdit->clear();
        QTest::keyClicks(dlg->DescriptionEdit, QString::fromLatin1(c.search));
        // The order matters: the search has to be on the list before the address is typed, as that
        // is the state under test.
        dlg->AddressEdit->setFocus();
        dlg->AddressEdit->clear();
        QTest::keyClicks(dlg->AddressEdit, QString::fromLatin1(c.address));
        EXPECT_EQ(dlg->DescriptionEdit->text(), QString::fromLatin1(c.description));
        ASSERT_TRUE(dlg->girisyap());
        EXPECT_EQ(dlg->output().Opr, QStringLiteral("MI"));
        EXPECT_EQ(dlg->output().Aciklama, QString::fromLatin1(c.description));
        // Accepting must leave all three stored descriptions as they were, so neither the search
        // text nor a found row's text lands on another operand.
        EXPECT_EQ(editor->DescVer(QStringLiteral("MI"), QStringLiteral("5")), QStringLiteral("Pump speed"));
        EXPECT_EQ(editor->DescVer(QStringLiteral("MB"), QStringLiteral("5")), QStringLiteral("Valve open"));
        EXPECT_EQ(editor->DescVer(QStringLiteral("MI"), QStringLiteral("7")), QStringLiteral("Pump hours"));
    }
}
