#pragma once
// What the ladder print and the operand print share: the wait cursor, the copies, the date
// of the headers, the layout fonts and a painter that draws pages of a fixed layout size
// straight onto the sheets of a printer, each page scaled to the printable page with its
// aspect ratio kept.

#include <QFont>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>

class QDate;
class QLocale;
class QPrinter;

namespace core { class Language; }
namespace platform { class Prompts; }

namespace ladder {

enum class PrintResult { Printed, Cancelled, Failed };

// The wait cursor for as long as the object lives.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// How many times the document goes into the output. A printer that makes copies itself keeps
// the count and gets the document once; otherwise (a PDF file) the document is repeated once
// per copy and the printer's count becomes 1.
int documentPasses(QPrinter& printer);

// Where a page of `page` size goes on a printable page of `printable` size: at the top left,
// as large as it fits with its aspect ratio kept (integer multiply, then divide).
QRect PrintBitmap(const QSize& page, const QSize& printable);

// "dd/MM/yyyy" with the locale's date separator in place of "/" (a locale whose short
// format has no separator keeps "/").
QString printDate(const QDate& date, const QLocale& locale);

// Liberation Sans at a size in points of a layout of 96 pixels per inch.
QFont layoutFont(int points);

// Text with its cell's top left corner at (x, y), in the painter's font.
void textAt(QPainter& painter, int x, int y, const QString& text);

// Draws pages of one layout size onto successive sheets of a printer.
class SheetPainter {
public:
    SheetPainter(QPrinter& printer, QSize layout);
    // Starts the print job; false when the printer cannot be started.
    bool begin();
    // The painter for the next page: a new sheet before every page but the first, with the
    // layout's coordinates mapped onto it.
    QPainter& nextPage();
    // Ends the job; false when it did not complete.
    bool end();
    int pages() const { return pages_; }

private:
    QPrinter& printer_;
    QSize layout_;
    QPainter painter_;
    int pages_ = 0;
};

// Text 5300, shown when a print job cannot be started or completed.
void reportPrintFailure(platform::Prompts& prompts, const core::Language& language);

} // namespace ladder
