/*
 * Prints the grid in a fixed-pitch font, after closing any open editor. The page head shows the
 * title, the current time and the page number, and the caller's header lines follow it. The data
 * columns then print in blocks as wide as the page allows, each block starting with its caption
 * row and each row led by its title from column 0. A row that runs past the bottom limit goes on a
 * new page that repeats the page head and the block's caption row. A printer that cannot open or
 * start a page throws std::runtime_error, and the screen cursor is restored however the function
 * ends.
 */
#include "ParaGrid.h"

#include "ClientTexts.h"
#include "OXAunit.h"

#include <QDateTime>
#include <QPainter>
#include <QPrinter>
#include <cmath>
#include <stdexcept>

void TParaGrid::Print(const QStringList &headerLines, int fontSize, QPrinter &printer)
{
    // Its result is ignored, so a refused entry does not stop the print.
    CommitEdit();
    // Its destructor puts back the cursor found on entry, also when a throw leaves the function.
    struct CursorBack
    {
        Qt::CursorShape shape = ScreenCursor();
        ~CursorBack() { SetScreenCursor(shape); }
    } cursorBack;
    SetScreenCursor(Qt::WaitCursor);

    printer.setDocName(Title);
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("The printer cannot be opened");
    QFont font(QStringLiteral("Courier"), fontSize);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    painter.setFont(font);
    painter.setPen(Qt::black);

    const QFontMetrics fm = painter.fontMetrics();
    const int h = fm.height();
    // The gap between lines is a seventh of the line height, rounded: a height of 20 gives 3.
    const int g = int(std::nearbyint(h / 7.0));
    const int pw = painter.device()->width();
    const int ph = painter.device()->height();
    // Left margin a tenth of the page width, top margin a thirtieth of its height; w is one
    // character's advance, the same for every character in this font.
    const int lm = pw / 10;
    const int tm = ph / 30;
    const int w = fm.horizontalAdvance(QLatin1Char('A'));
    int y = tm + h + g;
    int page = 1;

    const auto put = [&](int x, const QString &text) {
        painter.drawText(x, y + fm.ascent(), text);
        return fm.horizontalAdvance(text);
    };
    // As wide as the columns may print; a longer line goes on in the next.
    const auto putLines = [&](const QString &text) {
        for (const QString &line : WrapToWidth(text, fm, pw - lm - lm / 2)) {
            put(lm, line);
            y += h + g;
        }
    };
    const auto pageHead = [&] {
        putLines(QStringLiteral("%1 %2  -%3-").arg(Title, DateTimeText(QDateTime::currentDateTime())).arg(page));
    };
    const auto width = [&](int col) { return std::max(6, Style(col).Length); };
    // Prints columns first.. of a row; the first always, so a block never stays empty.
    const auto printRow = [&](int row, int first) {
        int x = lm;
        int col = first;
        // A further column is printed only if it fits before the right limit: with pw 1000, lm 100
        // and w 10, a column 8 characters wide starts only when x is below 870.
        for (; col < ColCount() && (col == first || x < pw - lm / 2 - width(col) * w); ++col) {
            if (col == first)
                x += put(x, FitToWidth(GetCell(0, row), width(0)) + QLatin1Char(' '));
            x += put(x, FitToWidth(ShownText(col, row), width(col)) + QLatin1Char(' '));
        }
        y += h + g;
        return col;
    };

    pageHead();
    for (const QString &line : headerLines)
        putLines(line);
    // Column 0 leads every row, so blocks start at column 1; next is the first column the caption
    // row could not fit.
    for (int first = 1; first < ColCount();) {
        y += h + g;
        const int next = printRow(0, first);
        for (int row = 1; row < RowCount(); ++row) {
            if (y > ph - 2 * tm) {
                if (!printer.newPage())
                    throw std::runtime_error("The printer cannot start a new page");
                ++page;
                y = tm + h + g;
                pageHead();
                y += h + g;
                printRow(0, first);
            }
            printRow(row, first);
        }
        first = next;
    }
}
