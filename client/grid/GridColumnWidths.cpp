#include "GridColumnWidths.h"

#include "ParaGrid.h"

#include <QFontMetrics>
#include <QTimer>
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

void GridColumnWidths::Fit()
{
    // The share of the width units, but no column narrower than its caption and cells in the
    // grid's font; a kept column keeps its width. The grid shows whole where the room allows it.
    m_fitPending = false;
    const int room = m_grid.viewport()->width();
    std::vector<int> widths = m_grid.ColumnWidths(room, m_grid.showGrid() ? 1 : 0);
    std::vector<int> least(widths.size());
    for (size_t col = 0; col < widths.size(); ++col) {
        least.at(col) = Least(int(col));
        widths.at(col) = m_kept.contains(int(col)) ? least.at(col) : std::max(widths.at(col), least.at(col));
    }
    FitIntoRoom(widths, least, room);
    for (size_t col = 0; col < widths.size(); ++col)
        m_grid.setColumnWidth(int(col), widths.at(col));
}

int GridColumnWidths::Least(int col) const
{
    const auto kept = m_kept.find(col);
    return kept != m_kept.end() ? kept->second : TextWidth(col);
}

void GridColumnWidths::Keep(int col, int width)
{
    m_grid.setColumnWidth(col, width);
    m_kept[col] = width;
}

void GridColumnWidths::CellsChanged()
{
    if (m_fitPending)
        return;
    m_fitPending = true;
    QTimer::singleShot(0, &m_grid, [this] {
        if (m_fitPending)
            WidenClipped();
    });
}

void GridColumnWidths::WidenClipped()
{
    m_fitPending = false;
    m_grid.updateGeometry();
    for (int col = 0; col < m_grid.ColCount(); ++col) {
        if (m_grid.columnWidth(col) < Least(col)) {
            Fit();
            return;
        }
    }
}

int GridColumnWidths::TextWidth(int col) const
{
    const QFontMetrics metrics(m_grid.font());
    int widest = 0;
    for (int row = 0; row < std::min(m_grid.RowCount(), MeasuredRows); ++row)
        widest = std::max(widest, metrics.horizontalAdvance(m_grid.ShownText(col, row)));
    return widest + TextMargin;
}
