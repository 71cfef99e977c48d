/*
 * Prints a ladder page as a run of sheets. printLadder counts the slices, lets the dialog narrow
 * them, and has Ladderyaz draw each chosen slice on a sheet taken from SheetPainter. The header
 * texts come in ready-made, as ladderSheetHeader builds them, so the drawing itself needs no
 * database.
 */
#include "ladder/LadderPrint.h"

#include "core/ProjectSchema.h"
#include "core/TDM1.h"
#include "platform/canvas/DrawingCanvas.h"
#include "platform/canvas/Shape.h"
#include "platform/prompts/Prompts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace ladder {

int SayfaAdetLadderyaz(int pageHeight)
{
    // Rounds up: 1100 gives 1, 1101 gives 2, and a height of 0 still gives 1.
    return std::max(1, (pageHeight + kSliceHeight - 1) / kSliceHeight);
}

LadderSheetHeader ladderSheetHeader(core::TDM1& dm, const canvas::DrawingCanvas& canvas, const QDate& date,
                                    const QLocale& locale)
{
    LadderSheetHeader h;
    h.date = printDate(date, locale);
    // Without an open database the names stay empty and only the date is filled in.
    if (!dm.D1.isOpen())
        return h;
    h.projectName = dm.D1.scalar(QStringLiteral("SELECT Projead FROM ProjeData ORDER BY rowid LIMIT 1")).toString();
    h.subprogramName = dm.D1.scalar(QStringLiteral("SELECT LayerAd FROM Layerlist WHERE Layerindex = ? "
                                                   "ORDER BY rowid LIMIT 1"),
                                    {canvas.activeLayerIndex()})
                           .toString();
    return h;
}

void Ladderyaz(QPainter& p, const canvas::DrawingCanvas& canvas, const canvas::Shape* cursor, int slice,
               const LadderSheetHeader& header)
{
    const int width = kLadderSheet.width();
    p.fillRect(QRect(QPoint(0, 0), kLadderSheet), Qt::white);

    // Header in size 12.
    p.setFont(layoutFont(12));
    p.setPen(Qt::black);
    const QFontMetrics m(p.font());
    textAt(p, (width - m.horizontalAdvance(header.projectName)) / 2, 10, header.projectName);
    textAt(p, 50, 10, QStringLiteral("TaloSoft"));
    textAt(p, width - m.horizontalAdvance(header.subprogramName), 10, header.subprogramName);
    const int second = 10 + m.height();
    const QString pageText = QStringLiteral("Sayfa ") + QString::number(slice);
    textAt(p, (width - m.horizontalAdvance(pageText)) / 2, second, pageText);
    textAt(p, width - m.horizontalAdvance(header.date), second, header.date);

    // The band of the page, stretched into its place on the sheet.
    const double pageWidth = canvas.pageWidth();
    const double top = double(kSliceHeight) * (slice - 1);
    // The last band can be short: on a page 1500 high, slice 2 starts at 1100 and is 400 high. A
    // slice past the page's end gives zero or less and gets only the header.
    const double bandHeight = std::min<double>(kSliceHeight, canvas.pageHeight() - top);
    if (pageWidth <= 0 || bandHeight <= 0)
        return;
    p.save();
    p.setClipRect(kSliceTarget);
    p.translate(kSliceTarget.left(), kSliceTarget.top());
    // The vertical scale uses the full slice height, not bandHeight, so a short last band is not
    // stretched more than the others: 400 pixels become about 582.
    p.scale(kSliceTarget.width() / pageWidth, double(kSliceTarget.height()) / kSliceHeight);
    p.translate(0, -top);
    const QRectF band(0, top, pageWidth, bandHeight);
    // Cuts shapes that cross a slice boundary, so that each sheet shows only its own part.
    p.setClipRect(band, Qt::IntersectClip);
    canvas.renderActiveLayer(p, band, [cursor](const canvas::Shape& s) { return &s == cursor; });
    p.restore();
}

PrintResult printLadder(QPrinter& printer, platform::Prompts& prompts, const core::Language& language,
                        const canvas::DrawingCanvas& canvas, const canvas::Shape* cursor,
                        const LadderSheetHeader& header)
{
    // Rounded up so that a fractional height such as 1100.5 still gets its second slice.
    const int slices = SayfaAdetLadderyaz(int(std::ceil(canvas.pageHeight())));
    printer.setCopyCount(1);
    printer.setFromTo(1, slices);
    platform::PrintOptions options;
    options.pageRange = true;
    options.firstPage = 1;
    options.lastPage = slices;
    if (!prompts.printDialog(printer, options))
        return PrintResult::Cancelled;

    int from = 1, to = slices;
    // In Qt a fromPage of 0 means that no range is set, so all slices are printed.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(slices, printer.toPage() > 0 ? printer.toPage() : slices);
    }
    const int passes = documentPasses(printer);

    bool printed = false;
    {
        // The block destroys sheets and wait before a failure is reported.
        WaitCursor wait;
        SheetPainter sheets(printer, kLadderSheet);
        if (sheets.begin()) {
            for (int pass = 0; pass < passes; ++pass)
                for (int slice = from; slice <= to; ++slice)
                    Ladderyaz(sheets.nextPage(), canvas, cursor, slice, header);
            printed = sheets.end();
        }
    }
    if (!printed) {
        reportPrintFailure(prompts, language);
        return PrintResult::Failed;
    }
    return PrintResult::Printed;
}

} // namespace ladder
