// Printing the ladder of the subprogram on screen, into PDF files read back with poppler.

#include "EditorFixture.h"
#include "PdfReader.h"
#include "ladder/LadderPaint.h"
#include "ladder/LadderPrint.h"

#include <QApplication>
#include <QFileInfo>
#include <QPrinter>

using ladder::PrintResult;
using testsupport::pdfPageImage;
using testsupport::pdfPages;
using testsupport::pdfText;
using Choice = platform::ScriptedPrompts::PrintChoice;

namespace {

// Where a point of a sheet's layout lands in an image of the PDF page at `dpi`.
struct SheetMap {
    double scale = 0;    // image pixels per layout pixel
    QPointF origin;      // the layout's (0, 0) in the image

    // Truncates to whole pixels, so checks of thin lines need a few pixels of tolerance.
    QPoint at(double x, double y) const { return QPoint(int(origin.x() + x * scale), int(origin.y() + y * scale)); }

    // Repeats the scaling of the print on a reference printer that paints nothing, so that tests
    // can say where a layout point should land.
    static SheetMap of(QSize layout, int dpi)
    {
        QPrinter reference(QPrinter::HighResolution);
        // Set before the page rectangle is read, so that the measurements are those of PDF output.
        reference.setOutputFormat(QPrinter::PdfFormat);
        const QRect target = ladder::PrintBitmap(layout, reference.pageRect(QPrinter::DevicePixel).size().toSize());
        const double devicePerLayout = double(target.height()) / layout.height();
        SheetMap m;
        // Device pixels per layout pixel, divided by the printer's dots per inch, gives inches;
        // times dpi gives image pixels.
        m.scale = devicePerLayout / reference.resolution() * dpi;
        // The printable area's corner is read in points, 72 to the inch, because the image shows
        // the whole paper, margins included.
        m.origin = reference.pageRect(QPrinter::Point).topLeft() * (dpi / 72.0);
        return m;
    }
};

// A point of the ladder page on the sheet of its slice.
QPointF onSheet(double pageX, double pageY, int slice, double pageWidth = 720)
{
    // Slices count from 1 and the page y is taken relative to the slice's top. With slices of 1100
    // drawn 1600 high, page y 1650 on slice 2 lies (1650 - 1100) * 1600 / 1100 = 800 below the top
    // of the target.
    return {ladder::kSliceTarget.left() + pageX * ladder::kSliceTarget.width() / pageWidth,
            ladder::kSliceTarget.top() + (pageY - ladder::kSliceHeight * (slice - 1)) * ladder::kSliceTarget.height() /
                                             double(ladder::kSliceHeight)};
}

// The limits leave a band of greys that is neither white nor dark, so a blurred edge pixel there
// matches neither test. Red needs a high red channel, so a red pixel is not taken for a dark one.
bool isWhite(QRgb c) { return qRed(c) > 245 && qGreen(c) > 245 && qBlue(c) > 245; }
bool isDark(QRgb c) { return qRed(c) < 150 && qGreen(c) < 150 && qBlue(c) < 150; }
bool isRed(QRgb c) { return qRed(c) > 180 && qGreen(c) < 120 && qBlue(c) < 120; }

int countIn(const QImage& img, QRect r, bool (*test)(QRgb))
{
    int n = 0;
    // Clipping keeps pixel() within the image; a rectangle wholly outside becomes empty and counts
    // 0.
    r = r.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += test(img.pixel(x, y)) ? 1 : 0;
    return n;
}

// Prints the view's ladder through printLadder into a PDF in the test's home folder and reads
// pages, text and pixels back from that file. The print dialog is scripted: print() queues the
// choice that printLadder then asks for.
class LadderPrintTest : public testsupport::EditorTest {
protected:
    QString pdf;
    // A member and not a local, because installLadderPaint is given its address.
    ladder::ElementPictures symbols;

    void SetUp() override
    {
        EditorTest::SetUp();
        symbols = pictures.painterPictures();
        ladder::installLadderPaint(view, &symbols);
        pdf = home.file(QStringLiteral("ladder.pdf"));
    }

    void setPageHeight(int h)
    {
        editor->setPageHeight(h);
        editor->LaerBoyFormatla();
    }

    ladder::LadderSheetHeader header()
    {
        // A fixed date and locale make the header's date the same on every machine.
        return ladder::ladderSheetHeader(*dm, view, QDate(2026, 12, 21), QLocale(QLocale::German, QLocale::Germany));
    }

    PrintResult print(std::optional<Choice> choice)
    {
        // An empty choice stands for a cancelled dialog.
        prompts.expectPrint(std::move(choice));
        // A new printer for each call, so copies or a page range chosen in one print do not carry
        // over to the next.
        QPrinter printer(QPrinter::HighResolution);
        return ladder::printLadder(printer, prompts, dm->language, view, editor->AnaScroll, header());
    }

    // With from and to left at 0 the whole ladder is printed; 2 and 3 print sheets 2 to 3.
    static Choice toPdf(const QString& file, int copies = 1, int from = 0, int to = 0)
    {
        Choice c;
        c.pdfFile = file;
        c.copies = copies;
        c.fromPage = from;
        c.toPage = to;
        return c;
    }

    QString subprogramName()
    {
        return dm->D1.scalar(QStringLiteral("SELECT LayerAd FROM Layerlist WHERE Layerindex = 0")).toString();
    }
};

} // namespace

TEST(LadderPrintLayout, SlicesThatCoverThePage)
{
    // Height divided by 1100 and rounded up, with one sheet as the minimum: 1100 gives 1, 1101
    // gives 2, and 0 still gives 1.
    const std::pair<int, int> cases[] = {{1000, 1}, {1100, 1}, {1101, 2}, {1102, 2}, {2200, 2}, {2201, 3}, {0, 1}};
    for (const auto& [height, slices] : cases)
        EXPECT_EQ(ladder::SayfaAdetLadderyaz(height), slices) << height;
}

TEST(LadderPrintLayout, PageScaledToThePrintableAreaWithItsAspectKept)
{
    // The smaller of the two scales wins and fractions are cut off: 1000 * 7016 / 1800 = 3897.8
    // gives 3897. A printable area without width gives a null rectangle.
    struct Case {
        QSize page, printable;
        QRect expected;
    } cases[] = {
        {{1000, 1800}, {4960, 7016}, {0, 0, 3897, 7016}},   // the sheet is the narrower: full height
        {{1000, 1800}, {1000, 1000}, {0, 0, 555, 1000}},    // 1000 * 1000 / 1800 = 555.5, truncated
        {{4500, 6500}, {9000, 9000}, {0, 0, 6230, 9000}},
        {{1000, 1800}, {1000, 3000}, {0, 0, 1000, 1800}},   // the printable area is the narrower: full width
        {{1000, 1800}, {0, 3000}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ladder::PrintBitmap(c.page, c.printable), c.expected) << c.printable.width() << "x" << c.printable.height();
}

TEST(LadderPrintLayout, DateUsesTheSystemSeparator)
{
    // Day and month are different single digits, so both the zero padding and the order show in
    // the result.
    const QDate d(2026, 3, 7);
    EXPECT_EQ(ladder::printDate(d, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("07.03.2026"));
    // The locale supplies just the separator: the day stays first even where the local custom puts
    // the month first.
    EXPECT_EQ(ladder::printDate(d, QLocale(QLocale::English, QLocale::UnitedStates)), QStringLiteral("07/03/2026"));
    EXPECT_EQ(ladder::printDate(d, QLocale(QLocale::Swedish, QLocale::Sweden)), QStringLiteral("07-03-2026"));
    EXPECT_EQ(ladder::printDate(d, QLocale(QLocale::Turkish, QLocale::Turkey)), QStringLiteral("07.03.2026"));
    // Formats whose first non-letter is a blank ("d MMM yyyy" of the C locale, "yy. M. d.")
    // still give separators, never blanks.
    EXPECT_EQ(ladder::printDate(d, QLocale::c()), QStringLiteral("07/03/2026"));
    EXPECT_EQ(ladder::printDate(d, QLocale(QLocale::Korean, QLocale::SouthKorea)), QStringLiteral("07.03.2026"));
}

TEST(LadderPrintLayout, CopiesMadeOnceIntoAPdfFile)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setCopyCount(3);
    // The case under test: a printer that cannot repeat pages itself, so the caller has to run the
    // document several times.
    ASSERT_FALSE(printer.supportsMultipleCopies());
    EXPECT_EQ(ladder::documentPasses(printer), 3);
    // Put back to 1 so that the copies are not asked for twice, once by the passes and once by the
    // printer.
    EXPECT_EQ(printer.copyCount(), 1);
}

TEST_F(LadderPrintTest, PageCountFollowsThePageHeight)
{
    const std::pair<int, int> cases[] = {{1000, 1}, {1102, 2}, {2200, 2}, {2201, 3}};
    for (const auto& [height, sheets] : cases) {
        SCOPED_TRACE(height);
        setPageHeight(height);
        ASSERT_EQ(print(toPdf(pdf)), PrintResult::Printed);
        EXPECT_EQ(pdfPages(pdf), sheets);
        // The list grows with each print of this loop; the last entry belongs to the one just
        // made.
        const platform::PrintOptions offered = prompts.printOptionsShown().back();
        EXPECT_TRUE(offered.pageRange);
        EXPECT_EQ(offered.firstPage, 1);
        EXPECT_EQ(offered.lastPage, sheets);
    }
    // A null override cursor means that any wait cursor set during printing was taken off again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(LadderPrintTest, ChosenPagesOnlyWithTheirHeaders)
{
    // 4000 / 1100 = 3.6, rounded up to 4.
    setPageHeight(4000);   // four slices
    ASSERT_EQ(print(toPdf(pdf, 1, 2, 3)), PrintResult::Printed);
    ASSERT_EQ(pdfPages(pdf), 2);
    const QString first = pdfText(pdf, 1, 1);
    const QString second = pdfText(pdf, 2, 2);
    // The header keeps the sheet's number within the whole ladder, so the first page of this file
    // says 2.
    EXPECT_TRUE(first.contains(QStringLiteral("Sayfa 2"))) << first.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("Sayfa 3"))) << second.toStdString();
    for (const QString& page : {first, second}) {
        EXPECT_TRUE(page.contains(subprogramName())) << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("TaloSoft")));
        EXPECT_TRUE(page.contains(QStringLiteral("21.12.2026")));
    }
    // The rail's row numbers of the slice only: rows 12 to 21 lie in page y 1100..2200.
    static const QRegularExpression row11(QStringLiteral("\\b11\\b")), row12(QStringLiteral("\\b12\\b"));
    EXPECT_TRUE(row12.match(first).hasMatch());
    // Row 11 runs from 18 + 10 * 102 = 1038 to 1138 and is cut at 1100, yet its number may not
    // appear on this sheet. The word boundaries keep "11" from matching inside a longer number.
    EXPECT_FALSE(row11.match(first).hasMatch());
    // Without page numbers pdfText reads the whole file, so the sheets left out are looked for on
    // both pages.
    const QString all = pdfText(pdf);
    EXPECT_FALSE(all.contains(QStringLiteral("Sayfa 1")));
    EXPECT_FALSE(all.contains(QStringLiteral("Sayfa 4")));
}

TEST_F(LadderPrintTest, TwoCopiesGiveThePagesTwice)
{
    setPageHeight(2200);
    ASSERT_EQ(print(toPdf(pdf, 2)), PrintResult::Printed);
    ASSERT_EQ(pdfPages(pdf), 4);
    // Copies come as complete sets, 1 2 1 2, not 1 1 2 2: page 3 gives (3 - 1) % 2 + 1 = 1.
    for (int page = 1; page <= 4; ++page)
        EXPECT_TRUE(pdfText(pdf, page, page).contains(QStringLiteral("Sayfa %1").arg((page - 1) % 2 + 1))) << page;
}

TEST_F(LadderPrintTest, HeaderCarriesTheProjectName)
{
    // Early enough, because print() builds the header when it is called.
    dm->D1.exec(QStringLiteral("UPDATE ProjeData SET Projead = ?"), {QStringLiteral("Bottling line")});
    ASSERT_EQ(print(toPdf(pdf)), PrintResult::Printed);
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("Bottling line")));
}

TEST_F(LadderPrintTest, RailAndBoxAtTheirScaledPlacesWithoutTheCursor)
{
    const int box = element(mainKey, 30, 32 + 72 * 2, 18 + 102 * 2, mainLabel);   // TON on cells 2 and 3 of row 2
    ASSERT_GT(box, 0);
    // Writes the operand straight into the table, past the operand dialog; the reload below brings
    // it to the shapes.
    dm->D1.exec(QStringLiteral("UPDATE KontakParList SET Opr = 'TM', AdresStr = '12', Oprid = 7 WHERE KeyKontId = ? AND "
                               "KeyprmtId = 54"),
                {box});
    ASSERT_TRUE(reload());
    // Without a cursor on the page, the check at the end that it is not printed would prove
    // nothing.
    ASSERT_NE(editor->AnaScroll, nullptr);
    ASSERT_EQ(print(toPdf(pdf)), PrintResult::Printed);

    // The box's operand stays text.
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("TM 12")));

    const int dpi = 150;
    // Rendered at the dpi also given to SheetMap::of; with two different values the mapped points
    // would miss their targets.
    const QImage img = pdfPageImage(pdf, 1, dpi);
    ASSERT_FALSE(img.isNull());
    const SheetMap map = SheetMap::of(ladder::kLadderSheet, dpi);
    auto pixel = [&](double pageX, double pageY) {
        const QPointF s = onSheet(pageX, pageY, 1);
        return img.pixel(map.at(s.x(), s.y()));
    };
    // The rail, grey with white row numbers, down the whole page.
    EXPECT_TRUE(isDark(pixel(6, 400)));
    // Close to the page's end at 1000, so a rail drawn too short is noticed.
    EXPECT_TRUE(isDark(pixel(6, 990)));
    // Nothing below the page's end, nor in an empty cell.
    EXPECT_TRUE(isWhite(pixel(15, 1050)));
    EXPECT_TRUE(isWhite(pixel(32 + 72 * 6 + 35, 18 + 102 * 5 + 50)));
    // Outside the slice's place on the sheet.
    EXPECT_TRUE(isWhite(img.pixel(map.at(25, 900))));
    // These two are layout points, not page points. The slice ends at 100 + 1600 = 1700 on the
    // sheet, so y 1750 is below it.
    EXPECT_TRUE(isWhite(img.pixel(map.at(500, 1750))));

    // The box's frame: its left edge is a dark line two pixels inside the element.
    const QPointF top = onSheet(32 + 72 * 2 + 2, 18 + 102 * 2 + 30, 1);
    const QPoint p = map.at(top.x(), top.y());
    // Searches 3 pixels to either side, as scaling and truncation can shift a thin line.
    EXPECT_GT(countIn(img, QRect(p.x() - 3, p.y(), 7, 1), isDark), 0);
    const QPointF inside = onSheet(32 + 72 * 2 + 70, 18 + 102 * 2 + 5, 1);
    EXPECT_TRUE(isWhite(img.pixel(map.at(inside.x(), inside.y()))));

    // The keyboard cursor (red) is on the page but not on the sheet.
    const canvas::Bounds c = editor->AnaScroll->bounds();
    const QPointF a = onSheet(c.Left, c.Top, 1), b = onSheet(c.Right, c.Bottom, 1);
    // Widened by 3 pixels on each side, so that a red outline drawn on the edge of the bounds
    // would be counted too.
    EXPECT_EQ(countIn(img, QRect(map.at(a.x(), a.y()) - QPoint(3, 3), map.at(b.x(), b.y()) + QPoint(3, 3)), isRed), 0);
}

TEST_F(LadderPrintTest, LastSheetCarriesOnlyTheRowsLeft)
{
    // Two pixel rows more than one slice holds, the remainder the second sheet has to show.
    setPageHeight(1102);
    ASSERT_EQ(print(toPdf(pdf)), PrintResult::Printed);
    ASSERT_EQ(pdfPages(pdf), 2);
    // Finer than in the test above, because the strip looked for is less than 3 layout pixels
    // high.
    const int dpi = 300;
    const QImage img = pdfPageImage(pdf, 2, dpi);
    const SheetMap map = SheetMap::of(ladder::kLadderSheet, dpi);
    // Page rows 1100 and 1101 of the rail: 2 * 1600 / 1100 layout rows below y 100.
    const QPointF rowsLeft = onSheet(6, 1100.9, 2);
    EXPECT_TRUE(isDark(img.pixel(map.at(rowsLeft.x(), rowsLeft.y()))));
    // From just past the page's end at 1102 to near the slice's end at 2200, where a rail drawn
    // for a full slice would show.
    for (double pageY : {1103.0, 1110.0, 1500.0, 2150.0}) {
        const QPointF below = onSheet(6, pageY, 2);
        EXPECT_TRUE(isWhite(img.pixel(map.at(below.x(), below.y())))) << pageY;
    }
}

TEST_F(LadderPrintTest, CancelledDialogPrintsNothing)
{
    EXPECT_EQ(print(std::nullopt), PrintResult::Cancelled);
    // The file name is made in SetUp, but nothing may be created under it before the dialog is
    // accepted.
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(LadderPrintTest, FileThatCannotBeWrittenIsReported)
{
    // The folder does not exist, so the file cannot be opened. The prompts are queued in the order
    // they come: the dialog, then the error.
    prompts.expectPrint(toPdf(home.file(QStringLiteral("missing/folder/ladder.pdf"))));
    prompts.expectMessage(text(5300), platform::Prompts::Icon::Error);
    QPrinter printer(QPrinter::HighResolution);
    EXPECT_EQ(ladder::printLadder(printer, prompts, dm->language, view, editor->AnaScroll, header()), PrintResult::Failed);
    // The failing path has to restore the cursor as well.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(LadderPrintTest, PrintingLeavesTheWorkingCopyAsItWas)
{
    element(mainKey, 30, 32 + 72 * 2, 18, mainLabel);
    ASSERT_TRUE(reload());
    // Flattens the tables into one list of strings, a line per row with its columns joined.
    // Ordering by rowid gives two dumps of unchanged tables the same order, so they can be
    // compared directly.
    auto dump = [this] {
        QStringList rows;
        for (const char* table : {"KontakLayout", "KontakParList", "Layerlist", "NetworkList", "ProjeData", "OPRDESCLISTE"}) {
            db::Query q(dm->D1, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table)));
            q.open();
            for (const db::Row& r : q.rows()) {
                QStringList cells;
                for (int i = 0; i < r.size(); ++i)
                    cells << r.value(i).toString();
                rows << cells.join(QLatin1Char('|'));
            }
        }
        return rows;
    };
    const QStringList before = dump();
    // Catches a shape, such as the cursor, that is taken off the layer for printing and not put
    // back, or one left behind.
    const int shapes = view.activeLayer()->shapeCount();
    // Cleared after the set-up, so a flag found set below can come only from printing.
    state.projectModified = false;
    ASSERT_EQ(print(toPdf(pdf)), PrintResult::Printed);
    EXPECT_EQ(dump(), before);
    EXPECT_FALSE(state.projectModified);
    EXPECT_EQ(view.activeLayer()->shapeCount(), shapes);
}
