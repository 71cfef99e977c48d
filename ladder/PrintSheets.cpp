#include "ladder/PrintSheets.h"

#include "core/Language.h"
#include "platform/prompts/Prompts.h"

#include <QApplication>
#include <QDate>
#include <QFontMetrics>
#include <QLocale>
#include <QPrinter>

namespace ladder {

using core::TXT;

WaitCursor::WaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Let the cursor show before the work starts; user input waits.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

int documentPasses(QPrinter& printer)
{
    // Read before the count is set to 1 below, or the number of copies would be lost.
    const int copies = std::max(1, printer.copyCount());
    if (printer.supportsMultipleCopies())
        return 1;
    printer.setCopyCount(1);
    return copies;
}

QRect PrintBitmap(const QSize& page, const QSize& printable)
{
    // 64-bit values keep the products from overflowing at high resolutions.
    const qint64 w = page.width(), h = page.height();
    const qint64 W = printable.width(), H = printable.height();
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0)
        return {};
    // w / h > W / H, compared without division.
    if (w * H > W * h)
        return QRect(0, 0, int(W), int(h * W / w));
    // A page of 800 x 1000 on 400 x 400 is limited by its height: 800 * 400 / 1000 gives 320 x
    // 400.
    return QRect(0, 0, int(w * H / h), int(H));
}

QString printDate(const QDate& date, const QLocale& locale)
{
    // The separator is the first character of the short date format that is no field letter,
    // no blank and no quote; a format without one (the C locale's "d MMM yyyy") keeps "/".
    QString separator = QStringLiteral("/");
    for (const QChar c : locale.dateFormat(QLocale::ShortFormat)) {
        if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\'')) {
            separator = c;
            break;
        }
    }
    return date.toString(QStringLiteral("dd/MM/yyyy")).replace(QLatin1Char('/'), separator);
}

QFont layoutFont(int points)
{
    QFont f(QStringLiteral("Liberation Sans"));
    // 12 points become 16 pixels; a pixel size keeps the font in layout units, independent of the
    // printer's resolution.
    f.setPixelSize(qRound(points * 96.0 / 72.0));
    return f;
}

void textAt(QPainter& painter, int x, int y, const QString& text)
{
    // drawText places the baseline at y, so the ascent is added to start from the top.
    if (!text.isEmpty())
        painter.drawText(QPointF(x, y + QFontMetrics(painter.font()).ascent()), text);
}

SheetPainter::SheetPainter(QPrinter& printer, QSize layout) : printer_(printer), layout_(layout) {}

bool SheetPainter::begin()
{
    printer_.setFullPage(false);
    return painter_.begin(&printer_);
}

QPainter& SheetPainter::nextPage()
{
    // Starting the painter already opened the first sheet.
    if (pages_ > 0)
        printer_.newPage();
    ++pages_;
    // Undoes any transform or clipping left from the previous page.
    painter_.resetTransform();
    painter_.setClipping(false);
    painter_.setViewport(PrintBitmap(layout_, printer_.pageRect(QPrinter::DevicePixel).size().toSize()));
    painter_.setWindow(QRect(QPoint(0, 0), layout_));
    painter_.setPen(QPen(QColor(Qt::black), 1));
    painter_.setBrush(Qt::NoBrush);
    return painter_;
}

bool SheetPainter::end() { return painter_.isActive() && painter_.end(); }

void reportPrintFailure(platform::Prompts& prompts, const core::Language& language)
{
    prompts.message(language.caption(TXT(5300)), platform::Prompts::Icon::Error);
}

} // namespace ladder
