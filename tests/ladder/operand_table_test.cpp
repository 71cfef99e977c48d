// The operand table page: types, rows of a type, edit rules, power-on checks, bold rows.

#include "ProjectFixture.h"
#include "core/NewProject.h"
#include "ladder/OperandTable.h"
#include "ladder/OperandTablePage.h"
#include "platform/prompts/ScriptedPrompts.h"

#include <QFont>
#include <QTableView>

using ladder::OperandRowModel;
using ladder::PowerOnCheck;

namespace {

// Each test works on a freshly created project. Messages the page shows are scripted in prompts,
// and label changes are collected in labelRefreshes.
class OperandTableTest : public testsupport::ProjectTest {
protected:
    platform::ScriptedPrompts prompts;
    // One entry per changed label, area and address joined without a blank, for example
    // "MI5=Pump".
    QStringList labelRefreshes;

    void SetUp() override
    {
        ProjectTest::SetUp();
        // A failure reported by the scripted prompts becomes a failure of the running test;
        // ADD_FAILURE records it and lets the test go on.
        prompts.setFailureHandler([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
        // A fatal failure in SetUp keeps the test body from running, so no test works on a project
        // that was not created.
        ASSERT_TRUE(core::YeniProjeYap(*dm, home.file(QStringLiteral("p.vrp"))).created);
        // Revision 20 is one where IP values are limited to 0 to 255. The edit test lowers it to
        // 10 to get the rules without that range.
        state.projectFormatRevision = 20;
        // Cleared after the project is made, so a flag seen later comes from the test's own edits.
        state.projectModified = false;
        dm->operandLabelChanged = [this](const QString& opr, const QString& adres, const QString& text) {
            labelRefreshes << opr + adres + QLatin1Char('=') + text;
        };
    }

    // The caption is looked up at the time of the call, so the result follows a language selected
    // in between.
    QString text(int id) { return dm->language.caption(core::TXT(id)); }
};

} // namespace

TEST(PowerOnCheck, ValuesByAreaAndRevision)
{
    // What is stored is the value as the generated program takes it.
    struct Case {
        const char* area;
        // It is 1 in the rows for IP, MB and SB, and 2 in those for MI, MW and MF.
        int kind;
        const char* value;
        int revision;
        PowerOnCheck expected;
        // Compared only for accepted values, so the empty string in a refused row is not checked.
        // For MI it is a real result: an empty value is accepted and stays empty.
        const char* stored;
    } cases[] = {
        {"IP", 1, "255", 20, PowerOnCheck::Accepted, "255"},
        {"IP", 1, "0", 20, PowerOnCheck::Accepted, "0"},
        {"IP", 1, "010", 20, PowerOnCheck::Accepted, "10"},
        {"IP", 1, "300", 20, PowerOnCheck::InputOutOfRange, ""},
        {"IP", 1, "-1", 20, PowerOnCheck::InputOutOfRange, ""},
        {"IP", 1, "x", 20, PowerOnCheck::InputOutOfRange, ""},
        {"IP", 1, "", 20, PowerOnCheck::InputOutOfRange, ""},
        // Older projects have no range for the filter, but it still goes into C.
        {"IP", 1, "300", 10, PowerOnCheck::Accepted, "300"},
        {"IP", 1, "x", 10, PowerOnCheck::NotANumber, ""},
        {"MI", 2, "-12345", 20, PowerOnCheck::Accepted, "-12345"},
        {"MI", 2, "00012", 20, PowerOnCheck::Accepted, "12"},
        {"MI", 2, "08", 20, PowerOnCheck::Accepted, "8"},
        {"MI", 2, " 5", 20, PowerOnCheck::Accepted, "5"},
        {"MI", 2, "2147483647", 20, PowerOnCheck::Accepted, "2147483647"},
        {"MI", 2, "2147483648", 20, PowerOnCheck::NotANumber, ""},
        {"MI", 2, "+5", 20, PowerOnCheck::NotANumber, ""},
        {"MI", 2, "0x1A", 20, PowerOnCheck::NotANumber, ""},
        {"MI", 2, "1.5", 20, PowerOnCheck::NotANumber, ""},
        {"MI", 2, "abc", 20, PowerOnCheck::NotANumber, ""},
        {"MI", 2, "1; exit(0)", 20, PowerOnCheck::NotANumber, ""},
        {"MI", 2, "", 20, PowerOnCheck::Accepted, ""},
        {"MW", 2, "65535", 20, PowerOnCheck::Accepted, "65535"},
        {"MW", 2, "65536", 20, PowerOnCheck::NotANumber, ""},
        {"MW", 2, "-1", 20, PowerOnCheck::NotANumber, ""},
        {"MF", 2, "1.5", 20, PowerOnCheck::Accepted, "1.5"},
        {"MF", 2, "-.5", 20, PowerOnCheck::Accepted, "-0.5"},
        {"MF", 2, "007.25", 20, PowerOnCheck::Accepted, "7.25"},
        {"MF", 2, "5.", 20, PowerOnCheck::Accepted, "5"},
        {"MF", 2, "1,5", 20, PowerOnCheck::NotANumber, ""},
        {"MF", 2, "1e3", 20, PowerOnCheck::NotANumber, ""},
        {"MF", 2, "1000000000000000000000000000000000000000", 20, PowerOnCheck::NotANumber, ""},
        {"MB", 1, "1", 20, PowerOnCheck::Accepted, "1"},
        {"MB", 1, "01", 20, PowerOnCheck::Accepted, "1"},
        {"MB", 1, "2", 20, PowerOnCheck::NotANumber, ""},
        {"SB", 1, "0", 20, PowerOnCheck::Accepted, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.area) + " '" + c.value + "' " + std::to_string(c.revision));
        // The filler shows whether an accepted value was written at all. Without it, the accepted
        // empty MI value would also pass if checkPowerOn left the string alone.
        QString stored = QStringLiteral("unchanged");
        EXPECT_EQ(ladder::checkPowerOn(QLatin1String(c.area), c.kind, QLatin1String(c.value), c.revision, &stored),
                  c.expected);
        if (c.expected == PowerOnCheck::Accepted)
            EXPECT_EQ(stored, QLatin1String(c.stored));
    }
}

TEST_F(OperandTableTest, TypesRowsHeadersAndOnlineTables)
{
    ladder::OperandTablePage page(*dm, prompts);
    core::OnlineValues values;
    // This fills the type list, shows the rows of the first type and sizes both online tables to
    // 12 * 1024 = 12288 values, one block of 1024 more than there are types.
    page.OprTabSetInit(values);
    EXPECT_EQ(page.types().typeCount(), 11);
    EXPECT_EQ(values.current.size(), 12 * 1024);
    EXPECT_EQ(values.previous.size(), 12 * 1024);
    EXPECT_EQ(page.rows().rowCount(), 1024) << "the first type's rows (MI)";
    EXPECT_EQ(page.rows().data(page.rows().index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("MI"));
    EXPECT_EQ(page.rows().data(page.rows().index(1023, 2), Qt::DisplayRole).toInt(), 1023);

    // The argument is the row in the type list, which is the type id minus one.
    page.DBAdvGrid2ClickCell(3);   // IP, type id 4
    EXPECT_EQ(page.rows().rowCount(), 1024);
    // The header of column 4 depends on the type: caption 413 for IP, 414 for SB. The IP rows of a
    // new project start with the value 10.
    EXPECT_EQ(page.rows().headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), text(413));
    EXPECT_EQ(page.rows().data(page.rows().index(0, 4), Qt::DisplayRole).toString(), QStringLiteral("10"));
    page.DBAdvGrid2ClickCell(5);   // SB
    EXPECT_EQ(page.rows().rowCount(), 128);
    EXPECT_EQ(page.rows().headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), text(414));

    // Module settings rows of the rack share the table but are not shown.
    dm->D1.exec(QStringLiteral("INSERT INTO OPRDESCLISTE (CPUMODEL, OPR, ADRES, OPRTIPID) VALUES ('2', 'SB', 5, 6)"));
    page.DBAdvGrid2ClickCell(5);
    EXPECT_EQ(page.rows().rowCount(), 128);

    // A type without project rows shows an empty grid.
    dm->D1.exec(QStringLiteral("DELETE FROM OPRDESCLISTE WHERE OPRTIPID = 11"));
    // Row 10 is type id 11, whose rows were just deleted. The type can still be clicked, and the
    // rows of the type shown before must not remain.
    page.DBAdvGrid2ClickCell(10);
    EXPECT_EQ(page.rows().rowCount(), 0);
}

TEST_F(OperandTableTest, TypeDescriptionsFollowTheLanguage)
{
    ladder::OperandTablePage page(*dm, prompts);
    core::OnlineValues values;
    for (int language : {1, 2}) {
        SCOPED_TRACE(language);
        dm->language.select(dm->lng, language);
        // The same page is set up again after each change of language, so texts left over from the
        // first pass would fail the second.
        page.OprTabSetInit(values);
        ASSERT_EQ(page.types().typeCount(), 11);
        for (int row = 0; row < page.types().typeCount(); ++row) {
            const auto& t = page.types().type(row);
            const QString shown = page.types().data(page.types().index(row, 1), Qt::DisplayRole).toString();
            // The caption number is the base plus the type's KEYID, so the captions must stay in
            // the order of the ids.
            EXPECT_EQ(shown, text(ladder::kOperandTypeTextBase + t.KEYID)) << t.OPRAD.toStdString();
            EXPECT_FALSE(shown.isEmpty()) << t.OPRAD.toStdString();
        }
    }
    // The English interface says it in English.
    EXPECT_EQ(page.types().data(page.types().index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("Memory integer (32 bit)"));
}

TEST_F(OperandTableTest, EditRulesAndStoring)
{
    ladder::OperandTablePage page(*dm, prompts);
    core::OnlineValues values;
    page.OprTabSetInit(values);
    OperandRowModel& rows = page.rows();

    for (int type : {7, 8, 10}) {   // TM, TV, CN
        // The loop holds type ids, the call takes a row: TM has id 7 and is in row 6.
        page.DBAdvGrid2ClickCell(type - 1);
        SCOPED_TRACE(type);
        EXPECT_FALSE(rows.flags(rows.index(0, 4)) & Qt::ItemIsEditable) << "power-on of timers and counters is read only";
        EXPECT_TRUE(rows.flags(rows.index(0, 3)) & Qt::ItemIsEditable);
    }
    page.DBAdvGrid2ClickCell(0);
    for (int column : {0, 1, 2})
        EXPECT_FALSE(rows.flags(rows.index(0, column)) & Qt::ItemIsEditable) << column;

    // The quote would end an SQL literal early if the text were pasted into the statement, and the
    // Turkish letters would not survive a wrong encoding. The count below finds the row only if
    // the text is stored exactly.
    EXPECT_TRUE(rows.setData(rows.index(5, 3), QStringLiteral("Tank 'A' level çığ"), Qt::EditRole));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM OPRDESCLISTE WHERE OPR = 'MI' AND ADRES = 5 AND DESCRIPTION = ?"),
                    {QStringLiteral("Tank 'A' level çığ")}),
              1);
    EXPECT_TRUE(state.projectModified);
    EXPECT_EQ(labelRefreshes, QStringList{QStringLiteral("MI5=Tank 'A' level çığ")});

    state.projectModified = false;
    // A value that is no number gets caption 2401, an IP value out of range gets 698. Either has
    // to be queued before the edit that shows it.
    prompts.expectMessage(text(2401));
    EXPECT_FALSE(rows.setData(rows.index(5, 4), QStringLiteral("1; exit(0)"), Qt::EditRole));
    // A refused edit must not mark the project as changed.
    EXPECT_FALSE(state.projectModified);
    EXPECT_TRUE(rows.setData(rows.index(5, 4), QStringLiteral("-42"), Qt::EditRole));
    EXPECT_EQ(dm->D1.scalar(QStringLiteral("SELECT POWERON FROM OPRDESCLISTE WHERE OPR = 'MI' AND ADRES = 5")).toString(),
              QStringLiteral("-42"));

    page.DBAdvGrid2ClickCell(3);   // IP
    prompts.expectMessage(text(698));
    EXPECT_FALSE(rows.setData(rows.index(0, 4), QStringLiteral("300"), Qt::EditRole));
    EXPECT_EQ(rows.data(rows.index(0, 4), Qt::DisplayRole).toString(), QStringLiteral("10")) << "the old value stays";
    EXPECT_TRUE(rows.setData(rows.index(0, 4), QStringLiteral("255"), Qt::EditRole));
    EXPECT_TRUE(rows.setData(rows.index(2, 4), QStringLiteral(" 007"), Qt::EditRole));
    EXPECT_EQ(rows.data(rows.index(2, 4), Qt::DisplayRole).toString(), QStringLiteral("7")) << "stored in plain form";
    EXPECT_EQ(dm->D1.scalar(QStringLiteral("SELECT POWERON FROM OPRDESCLISTE WHERE OPR = 'IP' AND ADRES = 2")).toString(),
              QStringLiteral("7"));
    // The same page is still open, so the revision is read at each edit. 300 now passes, and "x"
    // gets the number message instead of the range message.
    state.projectFormatRevision = 10;
    EXPECT_TRUE(rows.setData(rows.index(1, 4), QStringLiteral("300"), Qt::EditRole)) << "older projects: no range";
    prompts.expectMessage(text(2401));
    EXPECT_FALSE(rows.setData(rows.index(1, 4), QStringLiteral("x"), Qt::EditRole)) << "but a whole number";
    // Nothing may be left in the queue: every refused edit really showed its message.
    EXPECT_EQ(prompts.remaining(), 0);
}

TEST_F(OperandTableTest, UsedOperandsAreBoldWhileThePageIsActive)
{
    ladder::OperandTablePage page(*dm, prompts);
    core::OnlineValues values;
    page.OprTabSetInit(values);
    // 1 marks the operand as used and 0 takes the mark away again. Only MI 2 is marked, so row 1
    // serves as the counter-check.
    dm->usedset(QStringLiteral("MI"), QStringLiteral("2"), 1);
    page.DBAdvGrid2ClickCell(0);
    OperandRowModel& rows = page.rows();
    // The font is asked from the model on every call, so the result follows setActive() without a
    // new click on the type.
    auto bold = [&](int row) { return rows.data(rows.index(row, 3), Qt::FontRole).value<QFont>().bold(); };
    EXPECT_FALSE(bold(2)) << "only while the page is active";
    page.setActive(true);
    EXPECT_TRUE(bold(2));
    EXPECT_FALSE(bold(1));
    dm->usedset(QStringLiteral("MI"), QStringLiteral("2"), 0);
    // The type is clicked again after the mark is removed, and only then is the row expected to
    // lose its bold font.
    page.DBAdvGrid2ClickCell(0);
    EXPECT_FALSE(bold(2));
}
