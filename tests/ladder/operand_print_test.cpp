// Printing the operand tables into PDF files read back with poppler.

#include "EditorFixture.h"
#include "PdfReader.h"
#include "core/OperandAreas.h"
#include "core/ProjectSchema.h"
#include "ladder/OperandPrint.h"

#include <QApplication>
#include <QFileInfo>
#include <QPrinter>
#include <QRegularExpression>

using ladder::PrintResult;
using testsupport::pdfPages;
using testsupport::pdfText;
using Choice = platform::ScriptedPrompts::PrintChoice;

namespace {

// Tests write parameter rows with use(), print them through a scripted print dialog into a PDF
// file, and read the text of that file back. What counts is the printed text, together with the
// tables staying as they were.
class OperandPrintTest : public testsupport::EditorTest {
protected:
    QString pdf;
    int owner = 0;   // an element whose parameter rows the tests write

    void SetUp() override
    {
        EditorTest::SetUp();
        pdf = home.file(QStringLiteral("operands.pdf"));
        owner = element(mainKey, 2, 32, 18, mainLabel);
        // Runs after the element is created, so parameter rows that came with it go too. Only rows
        // written by use() are left to be printed.
        dm->D1.exec(QStringLiteral("DELETE FROM KontakParList"));
    }

    // A parameter row of `element` using the operand.
    void use(const QString& opr, const QString& address, int element = 0, int adres = -1)
    {
        // Without an element the row belongs to owner, and without adres the Adres column is
        // worked out from the address text. An explicit adres lets a test make the two disagree.
        // An operand outside the area table, such as #, gets the type id 999.
        const core::OperandArea* area = core::operandArea(opr);
        dm->D1.insert(QStringLiteral("KontakParList"),
                      {QStringLiteral("KeyKontId"), QStringLiteral("KeyprmtId"), QStringLiteral("Opr"),
                       QStringLiteral("Adres"), QStringLiteral("Oprid"), QStringLiteral("AdresStr"),
                       QStringLiteral("KPageNo")},
                      {element ? element : owner, 1, opr, adres >= 0 ? adres : core::addressValue(address),
                       area ? area->typeId : 999, address, mainKey});
    }

    void describe(const QString& opr, int address, const QString& text)
    {
        dm->D1.exec(QStringLiteral("UPDATE OPRDESCLISTE SET DESCRIPTION = ? WHERE CPUMODEL = '1' AND OPR = ? AND ADRES = ?"),
                    {text, opr, address});
    }

    PrintResult print(const QStringList& types, std::optional<Choice> choice)
    {
        // The answer has to be queued before operandprint() asks for it. std::nullopt stands for a
        // cancelled dialog.
        prompts.expectPrint(std::move(choice));
        QPrinter printer(QPrinter::HighResolution);
        ladder::OperandSheetHeader header;
        header.projectName = QStringLiteral("Bottling line");
        header.date = QStringLiteral("21.12.2026");
        return ladder::operandprint(printer, prompts, *dm, types, header);
    }

    Choice toPdf(int copies = 1)
    {
        Choice c;
        c.pdfFile = pdf;
        c.copies = copies;
        return c;
    }

    // Every row of the tables a print might touch, as text.
    QStringList dump()
    {
        QStringList rows;
        // Sorting by rowid keeps the rows in a fixed order, so two dumps are equal only if no row
        // was added, removed or changed in the listed columns.
        for (const char* sql : {"SELECT KeyKontId, KeyprmtId, Opr, Adres, Oprid, AdresStr, KPageNo FROM KontakParList ORDER BY rowid",
                                "SELECT CPUMODEL, OPR, ADRES, DESCRIPTION, USED FROM OPRDESCLISTE ORDER BY rowid",
                                "SELECT KId, KTipID, Kx, Ky FROM KontakLayout ORDER BY rowid"}) {
            db::Query q(dm->D1, QString::fromLatin1(sql));
            q.open();
            for (const db::Row& r : q.rows()) {
                QStringList cells;
                for (int i = 0; i < r.size(); ++i)
                    cells << r.value(i).toString();
                rows << cells.join(QLatin1Char('|'));
            }
        }
        return rows;
    }

    // The operand lines of a text: type and address of each, in order.
    static QStringList lines(const QString& text)
    {
        // A line counts only if digits follow the type, so the title "MI Memory Integers" is not
        // taken for an operand. The multiline option lets ^ match at the start of each line
        // instead of only at the start of the text.
        static const QRegularExpression line(QStringLiteral("^\\s*(MI|MF|QP|IP|MB|SB|TM|TV|SI|CN|MW)\\s+(\\d+)"),
                                             QRegularExpression::MultilineOption);
        QStringList out;
        for (auto m = line.globalMatch(text); m.hasNext();) {
            const QRegularExpressionMatch x = m.next();
            out << x.captured(1) + QLatin1Char(' ') + x.captured(2);
        }
        return out;
    }
};

} // namespace

TEST_F(OperandPrintTest, TablesOfTheTickedTypesInTheirOrder)
{
    use(QStringLiteral("MI"), QStringLiteral("5"));
    use(QStringLiteral("CN"), QStringLiteral("1"));
    use(QStringLiteral("MI"), QStringLiteral("0"));
    use(QStringLiteral("MI"), QStringLiteral("0"));   // used twice, printed once
    use(QStringLiteral("MB"), QStringLiteral("3"));   // not ticked
    describe(QStringLiteral("MI"), 0, QStringLiteral("Conveyor speed"));
    describe(QStringLiteral("CN"), 1, QStringLiteral("Bottles"));
    // The types are ticked as SB, CN, MI, yet MI has to be printed before CN, so the order of the
    // list passed in does not decide. SB is ticked but has no rows and must not leave a title
    // behind.
    ASSERT_EQ(print({QStringLiteral("SB"), QStringLiteral("CN"), QStringLiteral("MI")}, toPdf()), PrintResult::Printed);

    ASSERT_EQ(pdfPages(pdf), 1);
    const QString text = pdfText(pdf);
    const qsizetype mi = text.indexOf(QStringLiteral("MI Memory Integers"));
    const qsizetype cn = text.indexOf(QStringLiteral("Counters"));
    ASSERT_GE(mi, 0) << text.toStdString();
    EXPECT_GT(cn, mi);
    EXPECT_FALSE(text.contains(QStringLiteral("SB System Bits")));
    EXPECT_EQ(lines(text), (QStringList{"MI 0", "MI 5", "CN 1"}));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("MI\\s+0\\s+Conveyor speed")).match(text).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("CN\\s+1\\s+Bottles")).match(text).hasMatch());
    // Only white space may stand between the address and the end of the line, so an operand
    // without a description is still listed.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("MI\\s+5\\s*\\n"), QRegularExpression::MultilineOption)
                    .match(text).hasMatch());   // the empty description
    for (const char* header : {"Bottling line", "TaloSoft", "Sayfa 1", "21.12.2026"})
        EXPECT_TRUE(text.contains(QLatin1String(header))) << header;
    // No override cursor may be left on the application once printing has ended.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(OperandPrintTest, OnlyPlainAddressesOfOrdinaryElements)
{
    // Parameters of elements of types 72 and 75 are left out of the print, so the two MI 1023 rows
    // below must not show up.
    const int email = element(mainKey, 72, 176, 120, mainLabel);
    const int macro = element(mainKey, 75, 176, 222, mainLabel);
    use(QStringLiteral("MI"), QStringLiteral("1023"), email);   // the fixed boxes of the text instructions
    use(QStringLiteral("MI"), QStringLiteral("1023"), macro);
    use(QStringLiteral("MI"), QStringLiteral("??"));
    use(QStringLiteral("MI"), QStringLiteral(""));
    use(QStringLiteral("MI"), QStringLiteral("-4"));
    use(QStringLiteral("MI"), QStringLiteral("012"));
    use(QStringLiteral("#"), QStringLiteral("25"));
    // Here the Adres column holds the key of the owning element, not the address. The printed 9
    // can only come from the address text.
    use(QStringLiteral("MI"), QStringLiteral("9"), core::schema::kVariableKontId, owner);   // a message variable
    ASSERT_EQ(print({QStringLiteral("MI")}, toPdf()), PrintResult::Printed);
    EXPECT_EQ(lines(pdfText(pdf)), (QStringList{"MI 9", "MI 12"}));
}

TEST_F(OperandPrintTest, OperandRowBeforeModuleRowAtOneAddress)
{
    use(QStringLiteral("MI"), QStringLiteral("5"));
    use(QStringLiteral("MI"), QStringLiteral("7"));
    // At MI 5 a module row comes before the operand row in the table; at MI 7 there is only
    // a module row.
    dm->D1.exec(QStringLiteral("DELETE FROM OPRDESCLISTE WHERE CPUMODEL = '1' AND OPR = 'MI' AND ADRES IN (5, 7)"));
    const QStringList columns{QStringLiteral("CPUMODEL"), QStringLiteral("OPR"), QStringLiteral("ADRES"),
                              QStringLiteral("DESCRIPTION"), QStringLiteral("USED")};
    // Rows with CPUMODEL '2' are the module rows and those with '1' the operand rows. The module
    // row for MI 5 goes in first, so taking the first row found would print 0-10VDC.
    dm->D1.insert(QStringLiteral("OPRDESCLISTE"), columns, {QStringLiteral("2"), QStringLiteral("MI"), 5, QStringLiteral("0-10VDC"), 1});
    dm->D1.insert(QStringLiteral("OPRDESCLISTE"), columns, {QStringLiteral("1"), QStringLiteral("MI"), 5, QStringLiteral("Tank level"), 0});
    dm->D1.insert(QStringLiteral("OPRDESCLISTE"), columns, {QStringLiteral("2"), QStringLiteral("MI"), 7, QStringLiteral("4-20mA"), 1});
    ASSERT_EQ(print({QStringLiteral("MI")}, toPdf()), PrintResult::Printed);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("MI\\s+5\\s+Tank level")).match(text).hasMatch()) << text.toStdString();
    // With no operand row at MI 7, the text of the module row is used instead.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("MI\\s+7\\s+4-20mA")).match(text).hasMatch());
    EXPECT_FALSE(text.contains(QStringLiteral("0-10VDC")));
}

TEST_F(OperandPrintTest, LongTableBreaksOntoTheNextPage)
{
    for (int a = 0; a < 200; ++a)
        use(QStringLiteral("MI"), QString::number(a));
    // A second, short table after the long one shows that the print carries on correctly past the
    // page breaks.
    use(QStringLiteral("CN"), QStringLiteral("4"));
    ASSERT_EQ(print({QStringLiteral("MI"), QStringLiteral("CN")}, toPdf()), PrintResult::Printed);
    const int pages = pdfPages(pdf);
    ASSERT_GE(pages, 2);
    QStringList expected;
    for (int a = 0; a < 200; ++a)
        expected << QStringLiteral("MI %1").arg(a);
    expected << QStringLiteral("CN 4");
    // Comparing the whole list in order catches a row that is lost, repeated or moved where one
    // page ends and the next begins.
    EXPECT_EQ(lines(pdfText(pdf)), expected);
    for (int page = 1; page <= pages; ++page) {
        const QString text = pdfText(pdf, page, page);
        EXPECT_TRUE(text.contains(QStringLiteral("Sayfa %1").arg(page))) << page;
        // No page may consist of a header alone, which could happen if a break fell right after
        // the last row.
        EXPECT_FALSE(lines(text).isEmpty()) << page;
    }
    // The title only where the table starts.
    EXPECT_TRUE(pdfText(pdf, 1, 1).contains(QStringLiteral("MI Memory Integers")));
    EXPECT_FALSE(pdfText(pdf, 2, 2).contains(QStringLiteral("MI Memory Integers")));
}

TEST_F(OperandPrintTest, TwoCopiesRepeatTheDocument)
{
    use(QStringLiteral("MI"), QStringLiteral("3"));
    ASSERT_EQ(print({QStringLiteral("MI")}, toPdf(2)), PrintResult::Printed);
    ASSERT_EQ(pdfPages(pdf), 2);
    for (int page : {1, 2}) {
        const QString text = pdfText(pdf, page, page);
        // Page numbers start again with each copy, so the second page of the file also says 1.
        EXPECT_TRUE(text.contains(QStringLiteral("Sayfa 1")));
        EXPECT_EQ(lines(text), QStringList{QStringLiteral("MI 3")});
    }
}

TEST_F(OperandPrintTest, PrintingLeavesTheWorkingCopyAsItWas)
{
    // Adres is 0 while the text says 8. The print has to show MI 8 and still leave the 0 in the
    // table, so the mismatch must not be corrected on the way.
    use(QStringLiteral("MI"), QStringLiteral("8"), 0, 0);   // Adres not equal to its address text
    use(QStringLiteral("MB"), QStringLiteral("2"), core::schema::kVariableKontId, owner);   // a message variable: Adres is its owner
    // Taken after the rows are written, so any difference from the later dump comes from printing.
    const QStringList before = dump();
    state.projectModified = false;
    ASSERT_EQ(print({QStringLiteral("MI"), QStringLiteral("MB")}, toPdf()), PrintResult::Printed);
    EXPECT_EQ(dump(), before);
    EXPECT_FALSE(state.projectModified);
    EXPECT_EQ(lines(pdfText(pdf)), (QStringList{"MI 8", "MB 2"}));
}

TEST_F(OperandPrintTest, CancelledDialogPrintsNothing)
{
    use(QStringLiteral("MI"), QStringLiteral("8"), 0, 0);
    const QStringList before = dump();
    EXPECT_EQ(print({QStringLiteral("MI")}, std::nullopt), PrintResult::Cancelled);
    // A cancelled dialog must not even create an empty file.
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_EQ(dump(), before);
    // The prompts record the options of each print dialog, including a cancelled one; this one
    // must not have offered a page range.
    EXPECT_TRUE(prompts.printOptionsShown().back().pageRange == false);
}
