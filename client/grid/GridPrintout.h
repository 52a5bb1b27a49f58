#pragma once
// A grid's printout: under a head line of title, date and page number, the table in blocks of
// columns as wide as the page, each block led by the row titles. Cells are cut to their column's
// length; a column wider than the page breaks its texts into lines inside the margin.

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

class ParaTable;
class QPrinter;

class GridPrintout
{
public:
    GridPrintout(const ParaTable &table, int fontSize);

    // The head lines, then the table; file and printer errors throw.
    void Print(const QStringList &headerLines, QPrinter &printer);

private:
    void PutLines(const QString &text);
    void PageHead();
    // Columns first.. of a row, as many as fit; the first always. The column after them.
    int PrintRow(int row, int first);
    // A cell's text in lines no wider than the room from x to the margin.
    QStringList CellLines(int col, int row, int x) const;
    int Chars(int col) const;

    const ParaTable &m_table;
    const int m_fontSize;
    QPainter m_painter;
    QFontMetrics m_metrics{QFont()};
    int m_lineHeight = 0;       // a line and the gap below it
    int m_charWidth = 0;
    int m_pageWidth = 0;
    int m_pageHeight = 0;
    int m_left = 0;             // left margin
    int m_right = 0;            // where the printed lines end
    int m_top = 0;
    int m_y = 0;
    int m_page = 1;
};
