// The keys and fields of the find and the find-and-replace dialogs, driven without a modal
// loop.

#include "EditorFixture.h"
#include "ladder/Find.h"
#include "ladder/FindReplace.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class FindDialogsTest : public testsupport::EditorTest {};

} // namespace

// Follows the keyboard path through the find dialog: a digit pressed in the area box lands in the
// address, letters become capitals, and Enter starts the search and accepts the dialog.
TEST_F(FindDialogsTest, FindMovesToTheAddressUpperCasesItAndSearchesOnEnter)
{
    ladder::Tfrm_find dialog(*dm);
    QStringList searches;
    // Records each search as "area address", so both the values and the number of searches can be
    // checked.
    dialog.onFind = [&](const QString& area, const QString& address) { searches << area + " " + address; };
    dialog.describe = [this](const QString& area, const QString& address) { return editor->DescVer(area, address); };
    dialog.prepareShow();
    ASSERT_GE(dialog.areaBox->count(), 11);
    EXPECT_EQ(dialog.areaBox->itemText(0), "MI");
    EXPECT_EQ(dialog.addressEdit->text(), "0");
    EXPECT_EQ(dialog.windowTitle(), text(265));
    EXPECT_EQ(dialog.cancelButton->text(), text(266));

    dialog.areaBox->setCurrentIndex(dialog.areaBox->findText("MB"));
    // The key goes to the area box, yet the address changes from "0" to "7": the digit is passed
    // on and replaces the old text instead of being appended.
    QTest::keyClick(dialog.areaBox, Qt::Key_7);
    EXPECT_EQ(dialog.addressEdit->text(), "7");   // the digit replaces the address
    QTest::keyClicks(dialog.addressEdit, "x");
    EXPECT_EQ(dialog.addressEdit->text(), "7X");
    QTest::keyClick(dialog.addressEdit, Qt::Key_Return);
    EXPECT_EQ(searches, QStringList{"MB 7X"});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // Kept for the next show.
    dialog.prepareShow();
    EXPECT_EQ(dialog.areaBox->currentText(), "MB");
    EXPECT_EQ(dialog.addressEdit->text(), "7X");
    QTest::mouseClick(dialog.findButton, Qt::LeftButton);
    // The button searches again with the kept values, the second search after the one started by
    // Enter.
    EXPECT_EQ(searches.size(), 2);
}

// Entering an address field puts the typed find area into capitals, while the replacement area
// stays as typed.
TEST_F(FindDialogsTest, ReplaceTakesTheFindAreaInCapitalsAndOffersItsAreas)
{
    ladder::Tfrm_findreplace dialog(*dm, *editor, prompts);
    dialog.prepareShow();
    EXPECT_EQ(dialog.windowTitle(), text(537));
    EXPECT_EQ(dialog.findPanel->title(), text(538));
    EXPECT_EQ(dialog.replacePanel->title(), text(539));

    dialog.findAreaBox->setEditText("ip");
    QFocusEvent in(QEvent::FocusIn);
    // The focus event is sent directly to the field, so the test does not depend on a window that
    // is shown and active.
    QApplication::sendEvent(dialog.replaceAddressEdit, &in);
    EXPECT_EQ(dialog.findAreaBox->currentText(), "IP");
    dialog.replaceAreaBox->setEditText("mb");
    QApplication::sendEvent(dialog.findAddressEdit, &in);
    EXPECT_EQ(dialog.replaceAreaBox->currentText(), "mb");   // taken as typed: refused later

    // A digit typed in the find area moves to the find address and also refills the replacement
    // areas for IP. The "mb" typed before gives way to the first entry, IP.
    QTest::keyClick(dialog.findAreaBox->lineEdit(), Qt::Key_4);
    EXPECT_EQ(dialog.findAddressEdit->text(), "4");
    QStringList offered;
    for (int i = 0; i < dialog.replaceAreaBox->count(); ++i)
        offered << dialog.replaceAreaBox->itemText(i);
    EXPECT_EQ(offered, (QStringList{"IP", "MB", "SB", "TM", "CN"}));
    EXPECT_EQ(dialog.replaceAreaBox->currentText(), "IP");

    // Every activation starts from MI 0 again.
    dialog.prepareShow();
    EXPECT_EQ(dialog.findAreaBox->currentText(), "MI");
    EXPECT_EQ(dialog.findAddressEdit->text(), "0");
}
