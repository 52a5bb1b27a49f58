#pragma once
// The parameter grid: a table view over a ParaTable. The fixed rows and columns (row 0 and
// column 0 at creation) are cells of the table drawn as titles that stay at the top and left
// while the data cells scroll beneath them; the current cell is always a data cell. Leaving a cell checks it before the grid moves, and a refused entry keeps the grid
// on its cell. The operator sizes columns by dragging their borders in the fixed rows; those
// widths stay. The other columns share the width and are never narrower than their texts.

#include "GridColumnWidths.h"
#include "OXAunit.h"
#include "ParaTable.h"

#include <QPointer>
#include <QTableView>
#include <algorithm>
#include <functional>

class QLineEdit;
class QPainter;
class QPrinter;
class ParaGridModel;

// The tick a check cell holding "1" shows, centred on x mid below the cell's top.
void DrawCheckTick(QPainter &painter, int mid, int top);

class TParaGrid : public QTableView, public ParaTable
{
    Q_OBJECT
public:
    explicit TParaGrid(QWidget *parent = nullptr);
    ~TParaGrid() override;

    // When set, supplies the edit mask of a cell instead of its column's.
    std::function<QString(int col, int row)> OnGetEditMask;
    QString GetEditMask(int col, int row) const;

    int Col() const;
    int Row() const;
    void SetCurrentCell(int col, int row);

    // A fixed cell is where it is shown: at the top or left, however far the grid is scrolled.
    QModelIndex indexAt(const QPoint &pos) const override;
    QRect visualRect(const QModelIndex &index) const override;
    // A data cell is scrolled clear of the fixed rows and columns.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

    // The choice columns step whether typing is on or off.
    void SetEditing(bool on) override;

    void FitColumnWidths();
    // Wide enough for every column at its texts' width.
    QSize sizeHint() const override;
    // A column width that stays, as one the operator dragged.
    void KeepColumnWidth(int col, int width);

    // Closes an open editor and checks the current cell as if it were left; false when refused.
    bool CommitEdit();

    // Loads a grid file; a refused file is reported in a message box.
    void LoadFromFile(const QString &fileName, const QString &model, const QString &names);

    void CopyTableToClipboard();
    void PasteBlock(int col, int row);

    // Prints the table in column blocks that fit the page; file and printer errors throw.
    void Print(const QStringList &headerLines, int fontSize, QPrinter &printer = DefaultPrinter());

signals:
    void OnError(const QString &text);
    void OnChange(int col, int row, const QString &change);
    void OnSelectCell(int col, int row);    // before the current cell moves to (col, row)

protected:
    // Draws a data cell of a stepped type; focus: the cell has the keyboard focus.
    virtual void PaintSteppedCell(QPainter &painter, const QRect &rect, int col, int row, bool focus);

    void TableChanged(Change change) override;
    void FinishEditing() override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class ParaGridDelegate;
    friend class ParaGridSelection;
    friend class ParaGridFixedCells;
    bool BeforeMove(int col, int row);
    bool Leave(int col, int row);
    void CloseOpenEditor();
    void TrackEditedCell(int col, int row);
    void EditorTextEdited(QLineEdit *editor);
    int SizingColumnAt(const QPoint &pos) const;
    int ShownFixedRows() const { return std::min(FixedRows(), RowCount()); }
    int ShownFixedCols() const { return std::min(FixedCols(), ColCount()); }
    int FixedHeight() const;
    int FixedWidth() const;
    void PaintFixedCells(QPainter &painter);

    ParaGridModel *m_model = nullptr;
    QWidget *m_fixedCells = nullptr;    // draws the fixed rows and columns over the viewport
    QPointer<QLineEdit> m_editor;
    QPersistentModelIndex m_editorCell;
    QString m_editorStartText;
    bool m_restoring = false;
    int m_sizingCol = -1;           // column whose width the operator drags
    int m_sizingStartX = 0;
    int m_sizingStartWidth = 0;
    GridColumnWidths m_widths{*this};
};
