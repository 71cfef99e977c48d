// Find and replace of an operand: the checks of both operands, the rows, boxes, descriptions
// and counters it changes, and the rows it must leave alone.

#include "EditorFixture.h"
#include "core/OperandAreas.h"
#include "core/ProjectSchema.h"
#include "ladder/FindReplace.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using ladder::ReplaceOutcome;
using ladder::Tfrm_findreplace;
using Refused = ladder::ReplaceOutcome::Refused;

namespace {

// Tests compare three places a replacement has to keep in step: the parameter rows, the boxes of
// the shapes on the first layer, and the usage counters.
class FindReplaceTest : public testsupport::EditorTest {
protected:
    // An element with its operands and their counters, as the editor leaves it.
    int placed(int key, int kid, int x, int y, const std::vector<std::pair<const char*, const char*>>& operands)
    {
        const int KId = dm->YeniKyt(key, 0, kid, x, y);
        // Operands are matched to the element's parameter rows by position in rowid order, the
        // order in which parameters() reads them back. The loop stops at the shorter of the two
        // lists.
        db::Query q(dm->D1, QStringLiteral("SELECT KeyprmtId FROM KontakParList WHERE KeyKontId = ? ORDER BY rowid"));
        q.open({KId});
        for (size_t i = 0; i < operands.size() && i < q.rows().size(); ++i) {
            const QString opr = QString::fromLatin1(operands[i].first);
            const QString adres = QString::fromLatin1(operands[i].second);
            // The type stored with the operand comes from its area; "#" is no area and gets 999,
            // and an unknown code gets 0.
            const core::OperandArea* area = core::operandArea(opr);
            dm->DBParUpdate(KId, q.rows()[i].asInteger(QStringLiteral("KeyprmtId")), adres, opr,
                            opr == QStringLiteral("#") ? 999 : (area ? area->typeId : 0));
            dm->usedset(opr, adres, 1);
        }
        return KId;
    }

    // Calls the replacement without the dialog, so the outcome shows which check refused it.
    ReplaceOutcome replace(const QString& fa, const QString& fd, const QString& ra, const QString& rd)
    {
        return ladder::replaceOperand(*dm, *editor, fa, fd, ra, rd);
    }

    int used(const QString& opr, int adres)
    {
        return count(QStringLiteral("SELECT USED FROM OPRDESCLISTE WHERE CPUMODEL = '1' AND OPR = ? AND ADRES = ?"), {opr, adres});
    }

    // One line per parameter row: "Opr AdresStr Oprid Adres".
    QStringList parameters(int KId)
    {
        db::Query q(dm->D1, QStringLiteral("SELECT Opr, AdresStr, Oprid, Adres FROM KontakParList WHERE KeyKontId = ? ORDER BY rowid"));
        q.open({KId});
        QStringList out;
        for (const db::Row& r : q.rows())
            out << QStringLiteral("%1 %2 %3 %4").arg(r.asString("Opr"), r.asString("AdresStr"), r.asString("Oprid"), r.asString("Adres"));
        return out;
    }

    // The same operands as the shape holds them, with the description in place of Adres: "Opr
    // AdresStr Oprid Aciklama". A missing shape gives the single line "no shape", which a failed
    // comparison then shows.
    QStringList boxes(int KId)
    {
        QStringList out;
        const ladder::ElementShape* e = ladder::asElement(shapeOfKId(0, KId));
        if (!e)
            return {"no shape"};
        for (int i = 0; i < e->ParSayisi(); ++i) {
            const ladder::TKontakParametre& b = e->box(i);
            out << QStringLiteral("%1 %2 %3 %4").arg(b.Opr.str(), b.AdresStr.str()).arg(b.Oprid).arg(b.Aciklama.str());
        }
        return out;
    }
};

} // namespace

TEST_F(FindReplaceTest, BothOperandsAreCheckedAgainstTheOperandAreas)
{
    struct Case {
        const char *fa, *fd, *ra, *rd;
        Refused refused;
    };
    // Most areas are tried at their last valid address and the one after it, such as SI 255 and SI
    // 256. Leading zeros are accepted, as in "05" and "007"; a sign, a fraction or an empty
    // address is refused, and area codes must match in case.
    const Case cases[] = {
        {"SI", "255", "MI", "0", Refused::None},
        {"SI", "256", "MI", "0", Refused::FindAddress},
        {"MF", "64", "MF", "1023", Refused::None},
        {"MF", "1024", "MF", "0", Refused::FindAddress},
        {"SB", "127", "SB", "0", Refused::None},
        {"SB", "128", "SB", "0", Refused::FindAddress},
        {"QP", "273", "MB", "0", Refused::None},
        {"QP", "5", "MI", "0", Refused::None},          // any area is a replacement, not only those offered
        {"MI", "05", "MI", "007", Refused::None},
        {"MI", "-1", "MI", "0", Refused::FindAddress},
        {"MI", "", "MI", "0", Refused::FindAddress},
        {"MI", "1.5", "MI", "0", Refused::FindAddress},
        {"MI", "1", "MW", "512", Refused::ReplaceAddress},
        {"MI", "1", "SI", "256", Refused::ReplaceAddress},
        {"MI", "1", "MI", "-3", Refused::ReplaceAddress},
        {"mi", "1", "MI", "0", Refused::FindArea},
        {"XX", "1", "MI", "0", Refused::FindArea},
        {"MI", "1", "mw", "0", Refused::ReplaceArea},
        {"MI", "1", "#", "0", Refused::ReplaceArea},
    };
    for (const Case& c : cases) {
        const ReplaceOutcome o = replace(c.fa, c.fd, c.ra, c.rd);
        EXPECT_EQ(o.refused, c.refused) << c.fa << " " << c.fd << " -> " << c.ra << " " << c.rd;
        // No element is placed in this test, so accepted pairs also replace nothing; only refused
        // tells the cases apart.
        EXPECT_EQ(o.replaced, 0);
    }
    EXPECT_FALSE(state.projectModified);

    // The order counts, as the dialog fills its box from it. The find area itself is always among
    // those offered but not always first: CN stands fifth in its own list.
    EXPECT_EQ(ladder::replacementAreasFor("QP"), (QStringList{"QP", "MB", "SB"}));
    EXPECT_EQ(ladder::replacementAreasFor("CN"), (QStringList{"IP", "MB", "SB", "TM", "CN", "QP"}));
    EXPECT_EQ(ladder::replacementAreasFor("SI"), (QStringList{"MI", "TV", "SI", "MW"}));
    EXPECT_EQ(ladder::replacementAreasFor("MF"), (QStringList{"MF"}));
    // An unknown code gives no list at all, which differs from an empty one.
    EXPECT_FALSE(ladder::replacementAreasFor("mi"));
}

TEST_F(FindReplaceTest, MI5BecomesMW7InRowsBoxesDescriptionsAndCounters)
{
    // "# 5" has the searched number but not the searched area, so it must survive while the MI 5
    // beside it changes.
    const int add = placed(mainKey, 4, 32, 18, {{"MI", "9"}, {"MI", "5"}, {"#", "5"}});
    // This element already holds MW 7, so the counter of the new operand starts at 1 and not at 0.
    const int eq = placed(mainKey, 8, 176, 18, {{"MI", "5"}, {"MW", "7"}});
    const int other = placed(mainKey, 2, 248, 18, {{"MB", "5"}});
    // A row stored with a leading zero is not the address 5.
    const int zero = placed(mainKey, 8, 32, 120, {{"MI", "1"}, {"MI", "2"}});
    dm->D1.exec("UPDATE KontakParList SET AdresStr = '05' WHERE KeyKontId = ? AND AdresStr = '2'", {zero});
    // A message variable: its Opr packs area, line, column and width.
    dm->D1.insert("KontakParList", {"KeyKontId", "KeyprmtId", "Opr", "AdresStr", "Adres", "Oprid", "KPageNo"},
                  {core::schema::kVariableKontId, 1, "MI01020304", "5", add, 1, core::schema::kVariableBase + 1});
    dm->usedset("MI", "5", 1);
    // An e-mail element's placeholder.
    const int mail = dm->YeniKyt(mainKey, 0, 72, 32, 222);
    // Written directly and without usedset, so these rows name MI 5 but add nothing to its
    // counter.
    dm->D1.exec("UPDATE KontakParList SET Opr = 'MI', AdresStr = '5', Oprid = 1 WHERE KeyKontId = ?", {mail});
    dm->D1.exec("UPDATE OPRDESCLISTE SET DESCRIPTION = 'Speed' WHERE CPUMODEL = '1' AND OPR = 'MW' AND ADRES = 7");
    // The rows and the description were changed by SQL behind the editor's back; the reload brings
    // the shapes in line with them.
    ASSERT_TRUE(reload());
    state.projectModified = false;
    const QStringList mailBefore = parameters(mail);
    // One use each from add, eq and the message variable.
    ASSERT_EQ(used("MI", 5), 3);
    ASSERT_EQ(used("MW", 7), 1);
    // The fourth field, Adres, is read beforehand because the replacement has to leave it as it
    // was.
    const QString adresOfAdd = parameters(add)[1].section(' ', 3);

    // Queued before degistir() runs. The message ends with the number of rows replaced: one in add
    // and one in eq.
    prompts.expectMessage(text(543) + "2");
    Tfrm_findreplace dialog(*dm, *editor, prompts);
    dialog.findAreaBox->setEditText("MI");
    // The typed address is taken as a number, so "05" finds rows stored as "5"; the row stored as
    // "05" is still left alone.
    dialog.findAddressEdit->setText("05");
    dialog.replaceAreaBox->setEditText("MW");
    dialog.replaceAddressEdit->setText("7");
    dialog.degistir();

    EXPECT_EQ(parameters(add), (QStringList{"MI 9 1 9", "MW 7 11 " + adresOfAdd, "# 5 999 5"}));
    // Opr, AdresStr and Oprid change, while Adres keeps the 5 it had.
    EXPECT_EQ(parameters(eq), (QStringList{"MW 7 11 5", "MW 7 11 7"}));
    EXPECT_EQ(parameters(other), (QStringList{"MB 5 5 5"}));
    EXPECT_EQ(parameters(zero), (QStringList{"MI 1 1 1", "MI 05 1 2"}));
    EXPECT_EQ(parameters(mail), mailBefore);
    EXPECT_EQ(count("SELECT count(*) FROM KontakParList WHERE KeyKontId = 99999 AND Opr = 'MI01020304' AND AdresStr = '5' "
                    "AND Oprid = 1"),
              1);
    // The box takes the description of the new operand, not that of the one it replaces.
    EXPECT_EQ(boxes(add)[1], "MW 7 11 Speed");
    EXPECT_EQ(boxes(eq), (QStringList{"MW 7 11 Speed", "MW 7 11 Speed"}));
    // Two of the three uses moved, so MI 5 goes from 3 to 1 and MW 7 from 1 to 3.
    EXPECT_EQ(used("MI", 5), 1);   // the message variable's use stays
    EXPECT_EQ(used("MW", 7), 3);
    EXPECT_TRUE(state.projectModified);
}

TEST_F(FindReplaceTest, NothingFoundShows545AndChangesNothing)
{
    const int a = placed(mainKey, 2, 32, 18, {{"MI", "5"}});
    const int mail = dm->YeniKyt(mainKey, 0, 72, 32, 222);
    dm->D1.exec("UPDATE KontakParList SET Opr = 'MI', AdresStr = '100', Oprid = 7 WHERE KeyKontId = ?", {mail});
    ASSERT_TRUE(reload());
    state.projectModified = false;
    const QStringList before = parameters(a);

    Tfrm_findreplace dialog(*dm, *editor, prompts);
    // MI 6 is used nowhere; TM 100 only by the e-mail's placeholder.
    for (const char* find : {"6", "100"}) {
        // One message is expected per pass, as each search without a hit shows its own.
        prompts.expectMessage(text(545));
        dialog.findAreaBox->setEditText(QString::fromLatin1(find) == "100" ? "TM" : "MI");
        dialog.findAddressEdit->setText(find);
        dialog.replaceAreaBox->setEditText("MI");
        dialog.replaceAddressEdit->setText("8");
        dialog.degistir();
    }
    // A refused check shows nothing.
    dialog.replaceAddressEdit->setText("5000");
    // The find fields still hold TM 100 from the last pass, so the replacement address is what
    // gets refused. No message is queued for this call.
    dialog.degistir();
    EXPECT_EQ(parameters(a), before);
    EXPECT_EQ(used("MI", 8), 0);
    EXPECT_FALSE(state.projectModified);

    // The replacement areas follow the find area.
    dialog.findAreaBox->setEditText("QP");
    // Called directly, so the check does not depend on which event of the box triggers the
    // refresh.
    dialog.combo2refresh();
    ASSERT_EQ(dialog.replaceAreaBox->count(), 3);
    EXPECT_EQ(dialog.replaceAreaBox->itemText(2), "SB");
    // The MI left over from the searches is not in the new list; the find area becomes the choice.
    EXPECT_EQ(dialog.replaceAreaBox->currentText(), "QP");
}

TEST_F(FindReplaceTest, AreaCodesTypedIntoBothAreaBoxesAreTakenAsTyped)
{
    const int a = placed(mainKey, 2, 32, 18, {{"MB", "5"}});
    ASSERT_TRUE(reload());
    Tfrm_findreplace dialog(*dm, *editor, prompts);
    dialog.prepareShow();
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // Without an active window no widget has the focus and the keys below would have no target, so
    // the test stops here if activation fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // Keys go where the focus is, as the user's do.
    auto type = [](const QString& keys) {
        // The focus is looked up anew for every key, because a letter can move it to another
        // field.
        for (QChar k : keys)
            QTest::keyClick(QApplication::focusWidget(), k.toLatin1());
    };

    dialog.findAreaBox->setFocus();
    // Emptied first, so the two letters typed are the whole text of the box.
    dialog.findAreaBox->lineEdit()->clear();
    type("MB"); // the second letter moves on to the address
    EXPECT_EQ(dialog.findAreaBox->currentText(), "MB");
    EXPECT_EQ(QApplication::focusWidget(), dialog.findAddressEdit);
    // Selected so that the typed digit replaces any text already in the field.
    dialog.findAddressEdit->selectAll();
    type("5");
    EXPECT_EQ(dialog.findAddressEdit->text(), "5");

    dialog.replaceAreaBox->setFocus();
    dialog.replaceAreaBox->lineEdit()->clear();
    type("MB");
    EXPECT_EQ(dialog.replaceAreaBox->currentText(), "MB");
    // The focus is set here explicitly, so this half does not rely on the second letter moving it
    // on.
    dialog.replaceAddressEdit->setFocus();
    dialog.replaceAddressEdit->selectAll();
    type("9");

    prompts.expectMessage(text(543) + "1");
    dialog.degistir();
    // Only the address changes from 5 to 9; the type of MB and the old Adres, both 5, remain.
    EXPECT_EQ(parameters(a), QStringList{"MB 9 5 5"});
}
