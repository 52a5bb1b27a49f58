#pragma once
// A grid's column widths: each column's share of the width units, never narrower than its texts
// in the grid's font, fitted into the room the grid has. A width the operator gave a column
// stays until the columns are set anew.

#include <map>

class TParaGrid;

class GridColumnWidths
{
public:
    explicit GridColumnWidths(TParaGrid &grid) : m_grid(grid) {}

    void Fit();
    // A width that stays, as one the operator dragged.
    void Keep(int col, int width);
    void ForgetKept() { m_kept.clear(); }
    // A kept column: its width; any other: its texts'.
    int Least(int col) const;
    // Cells changed: once for all that change together, the columns fit again when one became
    // too narrow for its texts.
    void CellsChanged();

private:
    void WidenClipped();
    // The room a column's caption and cells need in the grid's font.
    int TextWidth(int col) const;

    TParaGrid &m_grid;
    std::map<int, int> m_kept;
    bool m_fitPending = false;
};
