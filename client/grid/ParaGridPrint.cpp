#include "ParaGrid.h"

#include "ClientTexts.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <cmath>
#include <stdexcept>

void TParaGrid::Print(const QStringList &headerLines, int fontSize, QPrinter &printer)
{
    CommitEdit();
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
    const int g = int(std::nearbyint(h / 7.0));
    const int pw = painter.device()->width();
    const int ph = painter.device()->height();
    const int lm = pw / 10;
    const int tm = ph / 30;
    const int w = fm.horizontalAdvance(QLatin1Char('A'));
    int y = tm + h + g;
    int page = 1;

    const auto put = [&](int x, const QString &text) {
        painter.drawText(x, y + fm.ascent(), text);
        return fm.horizontalAdvance(text);
    };
    const auto pageHead = [&] {
        const QString now = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
        put(lm, QStringLiteral("%1 %2  -%3-").arg(Title, now).arg(page));
        y += h + g;
    };
    const auto width = [&](int col) { return std::max(6, Style(col).Length); };
    // Prints columns first.. of a row; the first always, so a block never stays empty.
    const auto printRow = [&](int row, int first) {
        int x = lm;
        int col = first;
        for (; col < ColCount() && (col == first || x < pw - lm / 2 - width(col) * w); ++col) {
            if (col == first)
                x += put(x, FitToWidth(GetCell(0, row), width(0)) + QLatin1Char(' '));
            x += put(x, FitToWidth(GetCell(col, row), width(col)) + QLatin1Char(' '));
        }
        y += h + g;
        return col;
    };

    pageHead();
    for (const QString &line : headerLines) {
        put(lm, line);
        y += h + g;
    }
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
