#pragma once
// Printing the ladder of the subprogram on screen: the page is cut into slices of 1100
// pixels, and each slice is drawn, stretched, onto a sheet of 1000 x 1800 layout pixels with
// a header (project name, "TaloSoft", the subprogram's name, "Sayfa " and the slice number,
// the date). The shapes of each slice are painted straight onto the printer, so texts stay
// texts and no image of the whole page is made. The keyboard cursor is not printed.

#include "ladder/PrintSheets.h"

#include <QDate>
#include <QLocale>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;
class QPrinter;

namespace canvas {
class DrawingCanvas;
class Shape;
}
namespace core {
class Language;
class TDM1;
}
namespace platform { class Prompts; }

namespace ladder {

inline constexpr int kSliceHeight = 1100;
inline constexpr QSize kLadderSheet{1000, 1800};
// Where a slice goes on its sheet: (50, 100) to (1000, 1700).
inline constexpr QRect kSliceTarget{50, 100, 950, 1600};

// The number of slices that cover a page of that height (at least one).
int SayfaAdetLadderyaz(int pageHeight);

// What the sheets show besides the ladder.
struct LadderSheetHeader {
    QString projectName;     // ProjeData.Projead
    QString subprogramName;  // Layerlist.LayerAd of the subprogram on screen
    QString date;            // printDate()
};

// The header of a subprogram on a canvas: the project's name and the name of the subprogram
// whose Layerindex is the active layer.
LadderSheetHeader ladderSheetHeader(core::TDM1& dm, const canvas::DrawingCanvas& canvas, const QDate& date,
                                    const QLocale& locale);

// Draws sheet `slice` (from 1) in layout coordinates: white, the header, and the band
// 1100 * (slice - 1) to 1100 * slice of the active layer stretched into kSliceTarget.
// `cursor` (may be null) is left out.
void Ladderyaz(QPainter& painter, const canvas::DrawingCanvas& canvas, const canvas::Shape* cursor, int slice,
               const LadderSheetHeader& header);

// The whole print: the print dialog with the pages 1 to the slice count, then every chosen
// slice on its own sheet, the document repeated per copy where the printer does not make
// the copies. Failures to print are shown (text 5300).
PrintResult printLadder(QPrinter& printer, platform::Prompts& prompts, const core::Language& language,
                        const canvas::DrawingCanvas& canvas, const canvas::Shape* cursor,
                        const LadderSheetHeader& header);

} // namespace ladder
