/*
 * Prints a table of the used addresses and their descriptions for each chosen operand type.
 * operandprint shows the print dialog, reads all tables into memory and then draws the whole
 * document once per pass, so a database error ends the job before any sheet is started. Each pass
 * has its own OperandPages, which tracks the vertical position, the page number and the current
 * painter. YeniSayfa has to run before TabloYaz, because there is no painter until a page is
 * started.
 */
#include "ladder/OperandPrint.h"

#include "core/ProjectSchema.h"
#include "core/TDM1.h"
#include "platform/canvas/PixelRect.h"
#include "platform/db/Database.h"
#include "platform/prompts/Prompts.h"

#include <QFontMetrics>
#include <QPrinter>

namespace ladder {

namespace {

constexpr int kLeft = 150;
constexpr int kHeaderY = 100;

// One type's lines, held in memory so that every pass draws the same data without a new query.
struct TypeTable {
    QString code;
    QString title;
    std::vector<OperandLine> lines;
};

} // namespace

// The inner query casts address texts to numbers before DISTINCT, so "007" and "7" become one line
// for 7. The GLOB test drops texts with any character other than a digit, such as "-5" or "1.5". A
// parameter whose element has no KontakLayout row is kept, since NOT EXISTS holds for it.
std::vector<OperandLine> printedOperands(db::Database& project, const QString& opr)
{
    // The address number is read from the address text here: the rows are left as they are.
    // Message variables (owner 99999) keep their element's key in Adres and are taken as
    // they are.
    db::Query q(project, QStringLiteral(
        "SELECT u.Adres AS Adres, "
        "  (SELECT d.DESCRIPTION FROM OPRDESCLISTE d WHERE d.OPR = u.Opr AND d.ADRES = u.Adres "
        "   ORDER BY CASE WHEN d.CPUMODEL = ? THEN 0 ELSE 1 END, d.rowid LIMIT 1) AS DESCRIPTION "
        "FROM (SELECT DISTINCT p.Opr AS Opr, CAST(p.AdresStr AS INTEGER) AS Adres FROM KontakParList p "
        "      WHERE p.Opr = ? AND p.AdresStr <> '' AND p.AdresStr NOT GLOB '*[^0-9]*' "
        "        AND (p.KeyKontId = ? OR NOT EXISTS (SELECT 1 FROM KontakLayout k "
        "             WHERE k.KId = p.KeyKontId AND k.KTipID IN (72, 75)))) u "
        "ORDER BY u.Adres"));
    // Values follow the order of the question marks: the preferred CPU model for the description,
    // the type, then the owner that bypasses the exclusion of kinds 72 and 75.
    q.open({core::schema::kOperandRowModel, opr, core::schema::kVariableKontId});
    std::vector<OperandLine> lines;
    lines.reserve(size_t(q.recordCount()));
    for (const db::Row& r : q.rows())
        lines.push_back({int(r.value(QStringLiteral("Adres")).toLongLong()), r.asString(QStringLiteral("DESCRIPTION"))});
    return lines;
}

// The sheet painter is held by reference and must outlive this object; the header is copied.
OperandPages::OperandPages(SheetPainter& sheets, const OperandSheetHeader& header) : sheets_(sheets), header_(header) {}

void OperandPages::YeniSayfa()
{
    // Each page may have a different painter, so pointers taken before this call must be fetched
    // again.
    painter_ = &sheets_.nextPage();
    QPainter& p = *painter_;
    y_ = kOperandFirstLine;
    ++page_;
    const int width = kOperandSheet.width();
    p.fillRect(QRect(QPoint(0, 0), kOperandSheet), Qt::white);
    p.setPen(Qt::black);
    p.setFont(layoutFont(42));
    const QFontMetrics m(p.font());
    // Centred by measured width: a name 1000 pixels wide on the 4500 pixel sheet starts at x 1750.
    textAt(p, (width - m.horizontalAdvance(header_.projectName)) / 2, kHeaderY, header_.projectName);
    textAt(p, kLeft, kHeaderY, QStringLiteral("TaloSoft"));
    const int second = kHeaderY + m.height();
    const QString pageText = QStringLiteral("Sayfa ") + QString::number(page_);
    textAt(p, (width - m.horizontalAdvance(pageText)) / 2, second, pageText);
    textAt(p, width - m.horizontalAdvance(header_.date), second, header_.date);
}

void OperandPages::SayfaSonuCheck()
{
    // A line at y 6400 still goes on this page and one at 6401 opens the next.
    if (y_ > kOperandPageEnd) {
        SayfaYaz();
        YeniSayfa();
    }
}

void OperandPages::TabloYaz(const QString& opr, const QString& title, const std::vector<OperandLine>& lines)
{
    if (lines.empty())
        return;
    SayfaSonuCheck();
    QPainter* p = painter_;
    p->setFont(layoutFont(60));
    p->setPen(Qt::black);
    textAt(*p, kLeft, y_, title);
    y_ += QFontMetrics(p->font()).height() + 10;

    const QFont lineFont = layoutFont(40);
    const QPen hairline(QColor(Qt::black), 0);
    const int h = QFontMetrics(lineFont).height();
    for (const OperandLine& line : lines) {
        SayfaSonuCheck();
        // The check above may have started a page, which changes the painter and leaves the
        // header's font and pen set, so all are set again for each line.
        p = painter_;
        p->setFont(lineFont);
        // The frames in the thinnest line the printer draws: a pixel of this large layout is
        // less than a pixel of most printers.
        p->setPen(hairline);
        p->setBrush(Qt::white);
        canvas::drawPixelRect(*p, kLeft, y_, 395, y_ + h + 5);
        textAt(*p, 155, y_ + 2, opr);
        textAt(*p, 246, y_ + 2, QString::number(line.address));
        // Starts at x 395, where the address box ends, so the two boxes share an edge.
        canvas::drawPixelRect(*p, 395, y_, 1950, y_ + h + 5);
        const QString description = line.description.isEmpty() ? QStringLiteral("  ") : line.description;
        textAt(*p, 400, y_ + 2, description);
        y_ += h + 5;
    }
    // The gap may carry y_ past the page end. The break waits until another table has lines to
    // draw, so the last table is not followed by an empty page.
    y_ += 2 * h;
}

void OperandPages::SayfaYaz()
{
    // Drawn straight onto its sheet: nothing is left to copy.
    painter_ = nullptr;
}

PrintResult operandprint(QPrinter& printer, platform::Prompts& prompts, core::TDM1& dm, const QStringList& types,
                         const OperandSheetHeader& header)
{
    printer.setCopyCount(1);
    if (!prompts.printDialog(printer, platform::PrintOptions()))
        return PrintResult::Cancelled;

    std::vector<TypeTable> tables;
    try {
        // Looping over the fixed list, not the ticked codes, sets the table order, ignores unknown
        // codes and prints a repeated code once.
        for (const OperandPrintType& t : kOperandPrintTypes) {
            const QString code = QString::fromLatin1(t.code);
            if (types.contains(code))
                tables.push_back({code, QString::fromLatin1(t.title), printedOperands(dm.D1, code)});
        }
    } catch (const db::Error& e) {
        prompts.message(e.message(), platform::Prompts::Icon::Error);
        return PrintResult::Failed;
    }

    // Read after the dialog, where the user may have changed the number of copies.
    const int passes = documentPasses(printer);
    bool printed = false;
    {
        WaitCursor wait;
        SheetPainter sheets(printer, kOperandSheet);
        if (sheets.begin()) {
            for (int pass = 0; pass < passes; ++pass) {
                // A new object per pass restarts the page numbers at 1.
                OperandPages pages(sheets, header);
                // The first page is started even when every table is empty, so the document then
                // has one page with just the header.
                pages.YeniSayfa();
                for (const TypeTable& t : tables)
                    pages.TabloYaz(t.code, t.title, t.lines);
                pages.SayfaYaz();
            }
            printed = sheets.end();
        }
    }
    // Tested outside the block, so the wait cursor and the sheet painter are already destroyed
    // when the failure is reported.
    if (!printed) {
        reportPrintFailure(prompts, dm.language);
        return PrintResult::Failed;
    }
    return PrintResult::Printed;
}

} // namespace ladder
