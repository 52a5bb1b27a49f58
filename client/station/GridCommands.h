#pragma once
// The popup commands of the parameter grids that a window puts into its own popup menu: cell
// copy and paste, block paste, table copy, row copy, column fill, restore, row insert and delete.
// The grid is the one the menu was opened on.

#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QWidget;
class TAbfrDlgCopy;
class TParaGrid;

class GridCommands : public QObject
{
    Q_OBJECT
public:
    enum Command { CellCopy, CellPaste, TableCopy, RowCopy, ColumnFill, Restore, RowInsert, RowDelete, BlockPaste };

    // window: parent of the dialogs and the caption they show; grid: the grid of the command.
    GridCommands(QWidget *window, std::function<TParaGrid *()> grid);

    // An item of the command at the end of menu, with its text and help context. Handler errors
    // go to OnError.
    QAction *Attach(QMenu *menu, Command command, int textId, int helpContext);
    void ApplyTexts();

    // The last data row a row copy may reach (default: the grid's last row).
    std::function<int(const TParaGrid *)> UpperRow;
    // The title of a row after rows were inserted or deleted (default: the row number).
    std::function<QString(const TParaGrid *, int row)> RowTitle;
    std::function<void(const QString &)> OnError;

    QString CopiedCell;

    void Run(Command command);

private:
    void CopyRow(TParaGrid &grid);
    void Renumber(TParaGrid &grid) const;

    QWidget *m_window;
    std::function<TParaGrid *()> m_grid;
    TAbfrDlgCopy *m_copyDialog = nullptr;
    struct Item { QAction *action; int textId; int helpContext; int image; };
    std::vector<Item> m_items;
};
