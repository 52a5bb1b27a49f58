// The grid's column widths: each column's share of the width units, never narrower than its texts,
// fitted into the room the grid has.
#include "ParaGrid.h"

#include <QFontMetrics>
#include <QScrollBar>
#include <algorithm>
#include <cstdint>

namespace {
constexpr int MeasuredRows = 300;   // cells measured for a column's width
constexpr int TextMargin = 10;      // room around a cell's text

// What the widths need beyond the room comes off the columns wider than their least width, in
// proportion to what each has above it.
void FitIntoRoom(std::vector<int> &widths, const std::vector<int> &least, int room)
{
    int64_t total = 0, surplus = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        total += widths.at(i);
        surplus += widths.at(i) - least.at(i);
    }
    const int64_t cut = std::min(total - room, surplus);
    if (cut <= 0)
        return;
    int64_t taken = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        const int64_t share = cut * (widths.at(i) - least.at(i)) / surplus;
        widths.at(i) -= int(share);
        taken += share;
    }
    for (size_t i = 0; i < widths.size() && taken < cut; ++i) {
        if (widths.at(i) > least.at(i)) {
            --widths.at(i);
            ++taken;
        }
    }
}
} // namespace

void TParaGrid::FitColumnWidths()
{
    // The share of the width units, but no column narrower than its caption and cells in the
    // grid's font; a column the operator sized keeps its width. The grid shows whole where the
    // room allows it.
    m_fitPending = false;
    const int room = viewport()->width();
    std::vector<int> widths = ColumnWidths(room, showGrid() ? 1 : 0);
    std::vector<int> least(widths.size());
    for (size_t col = 0; col < widths.size(); ++col) {
        least.at(col) = LeastWidth(int(col));
        widths.at(col) = m_ownWidths.contains(int(col)) ? least.at(col) : std::max(widths.at(col), least.at(col));
    }
    FitIntoRoom(widths, least, room);
    for (size_t col = 0; col < widths.size(); ++col)
        setColumnWidth(int(col), widths.at(col));
}

int TParaGrid::LeastWidth(int col) const
{
    const auto own = m_ownWidths.find(col);
    return own != m_ownWidths.end() ? own->second : TextWidth(col);
}

QSize TParaGrid::sizeHint() const
{
    // Room for every column at its least width.
    int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    for (int col = 0; col < ColCount(); ++col)
        width += LeastWidth(col);
    return QSize(width, QTableView::sizeHint().height());
}

void TParaGrid::KeepColumnWidth(int col, int width)
{
    setColumnWidth(col, width);
    m_ownWidths[col] = width;
}

void TParaGrid::WidenClippedColumns()
{
    m_fitPending = false;
    updateGeometry();
    for (int col = 0; col < ColCount(); ++col) {
        if (columnWidth(col) < LeastWidth(col)) {
            FitColumnWidths();
            return;
        }
    }
}

QString TParaGrid::ShownText(int col, int row) const
{
    return row > 0 && IsSteppedType(Style(col).ParaColumnType) ? DisplayText(col, row) : GetCell(col, row);
}

int TParaGrid::TextWidth(int col) const
{
    const QFontMetrics metrics(font());
    int widest = 0;
    for (int row = 0; row < std::min(RowCount(), MeasuredRows); ++row)
        widest = std::max(widest, metrics.horizontalAdvance(ShownText(col, row)));
    return widest + TextMargin;
}

void TParaGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    FitColumnWidths();
}
