/*
 * Builds popup menu items for grid commands and runs each one on whatever grid the grid callback
 * returns at click time, so one object can serve all grids of a window. Attach records each item's
 * text, help context and image, which lets ApplyTexts relabel the items later while keeping their
 * enabled state. An exception from a command becomes text for OnError. CopiedCell is shared by
 * copy and paste on every grid this object serves.
 */
#include "GridCommands.h"

#include "AbfrCopy.h"
#include "ClientTexts.h"
#include "ImageList.h"
#include "ParaGrid.h"

#include <QAction>
#include <QMenu>

namespace {

// The image of each command's item; -1: none.
int CommandImage(GridCommands::Command command)
{
    // CellPaste and BlockPaste share one image; TableCopy has none.
    switch (command) {
    case GridCommands::CellCopy: return 1;
    case GridCommands::CellPaste:
    case GridCommands::BlockPaste: return 2;
    case GridCommands::RowCopy: return 72;
    case GridCommands::ColumnFill: return 73;
    case GridCommands::Restore: return 3;
    case GridCommands::RowInsert: return 75;
    case GridCommands::RowDelete: return 74;
    case GridCommands::TableCopy: return -1;
    }
    // Reached only for a value outside the enum.
    return -1;
}

} // namespace

GridCommands::GridCommands(QWidget *window, std::function<TParaGrid *()> grid)
    : QObject(window), m_window(window), m_grid(std::move(grid))
{
}

QAction *GridCommands::Attach(QMenu *menu, Command command, int textId, int helpContext)
{
    QAction *action = menu->addAction(QString());
    connect(action, &QAction::triggered, this, [this, command] {
        // If OnError is not set, the exception is dropped.
        try {
            Run(command);
        } catch (const std::exception &e) {
            if (OnError)
                OnError(QString::fromLocal8Bit(e.what()));
        }
    });
    // The image is stored so ApplyTexts can pass the same icon again.
    m_items.push_back({action, textId, helpContext, CommandImage(command)});
    LangMenuItem(action, true, ImageListIcon(CommandImage(command)), textId, helpContext);
    return action;
}

void GridCommands::ApplyTexts()
{
    for (const Item &item : m_items)
        LangMenuItem(item.action, item.action->isEnabled(), ImageListIcon(item.image), item.textId, item.helpContext);
}

void GridCommands::Run(Command command)
{
    TParaGrid *grid = m_grid();
    // Without a grid no command does anything, not even Renumber.
    if (grid == nullptr)
        return;
    const int col = grid->Col();
    const int row = grid->Row();
    switch (command) {
    case CellCopy:
        // Paste before any copy writes an empty string, the default of CopiedCell.
        CopiedCell = grid->GetCell(col, row);
        break;
    case CellPaste:
        grid->SetCell(col, row, CopiedCell);
        break;
    case BlockPaste:
        grid->PasteBlock(col, row);
        break;
    case TableCopy:
        grid->CopyTableToClipboard();
        break;
    case RowCopy:
        CopyRow(*grid);
        break;
    case ColumnFill:
        // The current cell's value is written down its column.
        grid->FillColumn(col, grid->GetCell(col, row));
        break;
    case Restore:
        grid->RestoreDefaults();
        break;
    case RowInsert:
        // After an insert or delete, Renumber rewrites the titles in column 0.
        grid->InsertRow(row, QString());
        Renumber(*grid);
        break;
    case RowDelete:
        // Removal needs more than two rows, so at least one data row stays besides row 0. With 3
        // rows one is removed; with 2 nothing is removed, yet the titles are still rewritten.
        if (grid->RowCount() > 2)
            grid->RemoveRow(row);
        Renumber(*grid);
        break;
    }
}

void GridCommands::CopyRow(TParaGrid &grid)
{
    // The dialog is created once, parented to the window, and reused by later row copies.
    if (m_copyDialog == nullptr)
        m_copyDialog = new TAbfrDlgCopy(m_window);
    m_copyDialog->ApplyLanguageTexts();
    m_copyDialog->SourceRow = grid.Row();
    // By default the upper row is the last row index, e.g. 9 for a grid of 10 rows.
    m_copyDialog->UpperRow = UpperRow ? UpperRow(&grid) : grid.RowCount() - 1;
    m_copyDialog->setWindowTitle(m_window->windowTitle());
    // Any result other than Confirmed leaves the grid unchanged.
    if (m_copyDialog->exec() != TAbfrDlgCopy::Confirmed)
        return;
    const RowCopyRange &range = m_copyDialog->CopyRequest();
    grid.CopyRowToRows(range.Source, range.First, range.Last);
}

void GridCommands::Renumber(TParaGrid &grid) const
{
    // Row 0 holds the column titles and is skipped. For a 4-row grid, rows 1 to 3 get RowTitle or
    // "1" to "3".
    for (int row = 1; row < grid.RowCount(); ++row)
        grid.SetCell(0, row, RowTitle ? RowTitle(&grid, row) : QString::number(row));
}
