/*
 * Prints a ParaTable through QPainter onto a QPrinter in a fixed-pitch font. Print sets the page
 * geometry, then walks the table in column blocks. Each block runs from a first column to where
 * PrintRow stops for lack of width, and each block is printed row by row. PrintRow places a cell's
 * lines through CellLines, and the width of the cell's first line moves the pen on to the next
 * column. PutLines wraps free text, such as the head lines, to the printed width.
 */
#include "GridPrintout.h"

#include "OXAunit.h"
#include "ParaTable.h"
#include "SysFkts.h"

#include <QDateTime>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <stdexcept>

GridPrintout::GridPrintout(const ParaTable &table, int fontSize) : m_table(table), m_fontSize(fontSize)
{
}

void GridPrintout::Print(const QStringList &headerLines, QPrinter &printer)
{
    printer.setDocName(m_table.Title);
    if (!m_painter.begin(&printer))
        throw std::runtime_error("The printer cannot be opened");
    QFont font(QStringLiteral("Courier"), m_fontSize);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    m_painter.setFont(font);
    m_painter.setPen(Qt::black);

    m_metrics = m_painter.fontMetrics();
    const int h = m_metrics.height();
    // The gap is a seventh of the font height, rounded: a height of 28 gives 28 + 4 = 32 per line.
    m_lineHeight = h + int(std::nearbyint(h / 7.0));
    m_charWidth = m_metrics.horizontalAdvance(QLatin1Char('A'));
    m_pageWidth = m_painter.device()->width();
    m_pageHeight = m_painter.device()->height();
    // The left margin is a tenth of the page and the right one a twentieth: on a 2000-wide page,
    // lines run from 200 to 1900.
    m_left = m_pageWidth / 10;
    m_right = m_pageWidth - m_left / 2;
    m_top = m_pageHeight / 30;
    m_y = m_top + m_lineHeight;

    PageHead();
    for (const QString &line : headerLines)
        PutLines(line);
    // Column 0 holds the row titles that every block repeats, so blocks start at 1. PrintRow
    // always prints its first column, so next is greater than first and the loop ends.
    for (int first = 1; first < m_table.ColCount();) {
        m_y += m_lineHeight;
        const int next = PrintRow(0, first);
        for (int row = 1; row < m_table.RowCount(); ++row) {
            // The row's height is judged by the block's first cell only, placed where it prints,
            // just right of the row titles.
            const int lines = int(CellLines(first, row, m_left + (Chars(0) + 1) * m_charWidth).size());
            // A row that would run below the bottom margin starts a new page, with the head line
            // and the caption row again.
            if (m_y + (lines - 1) * m_lineHeight > m_pageHeight - 2 * m_top) {
                if (!printer.newPage())
                    throw std::runtime_error("The printer cannot start a new page");
                ++m_page;
                m_y = m_top + m_lineHeight;
                PageHead();
                m_y += m_lineHeight;
                PrintRow(0, first);
            }
            PrintRow(row, first);
        }
        first = next;
    }
}

// As wide as the columns may print; a longer line goes on in the next.
void GridPrintout::PutLines(const QString &text)
{
    for (const QString &line : WrapToWidth(text, m_metrics, m_right - m_left)) {
        m_painter.drawText(m_left, m_y + m_metrics.ascent(), line);
        m_y += m_lineHeight;
    }
}

void GridPrintout::PageHead()
{
    PutLines(QStringLiteral("%1 %2  -%3-").arg(m_table.Title, DateTimeText(QDateTime::currentDateTime())).arg(m_page));
}

int GridPrintout::Chars(int col) const
{
    return std::max(6, m_table.Style(col).Length);
}

QStringList GridPrintout::CellLines(int col, int row, int x) const
{
    const QString text = col == 0 ? m_table.GetCell(0, row) : m_table.ShownText(col, row);
    // Whole characters left between x and the margin, less one, and never below 1: 500 pixels at
    // 10 per character give 49.
    const int room = std::max(1, (m_right - x) / m_charWidth - 1);
    if (Chars(col) <= room)
        return {FitToWidth(text, Chars(col))};
    // A column too wide for the rest of the line gets at most its own length of text, broken into
    // lines that each fit the room.
    QStringList lines = WrapToWidth(text.left(Chars(col)), m_metrics, room * m_charWidth);
    for (QString &line : lines)
        line = FitToWidth(line, room);
    return lines;
}

int GridPrintout::PrintRow(int row, int first)
{
    int x = m_left;
    int col = first;
    int lines = 1;
    const auto put = [&](int printed) {
        const QStringList cell = CellLines(printed, row, x);
        for (int i = 0; i < cell.size(); ++i)
            m_painter.drawText(x, m_y + i * m_lineHeight + m_metrics.ascent(), cell.at(i));
        lines = std::max(lines, int(cell.size()));
        // The next column starts after this cell's first line and one space.
        x += m_metrics.horizontalAdvance(cell.constFirst() + QLatin1Char(' '));
    };
    // Further columns go on only while one of their length still ends before the right margin.
    for (; col < m_table.ColCount() && (col == first || x < m_right - Chars(col) * m_charWidth); ++col) {
        if (col == first)
            put(0);
        put(col);
    }
    m_y += lines * m_lineHeight;
    return col;
}
