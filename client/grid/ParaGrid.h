#pragma once
// The parameter grid: a table view over a ParaTable. Row 0 and column 0 are cells of the table
// (captions and row titles), drawn as fixed cells; the current cell is always a data cell.

#include "OXAunit.h"
#include "ParaTable.h"

#include <QPointer>
#include <QTableView>
#include <functional>

class QLineEdit;
class QPrinter;
class ParaGridModel;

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

    void FitColumnWidths();

    // Closes an open editor and checks the current cell as if it were left.
    void CommitEdit();

    // Loads a grid file; a refused file is reported in a message box.
    void LoadFromFile(const QString &fileName, const QString &model, const QString &names);

    void CopyTableToClipboard();
    void PasteBlock(int col, int row);

    // Prints the table in column blocks that fit the page; file and printer errors throw.
    void Print(const QStringList &headerLines, int fontSize, QPrinter &printer = DefaultPrinter());

signals:
    void OnError(const QString &text);
    void OnChange(int col, int row, const QString &change);
    void OnSelectCell(int col, int row);

protected:
    void TableChanged(Change change) override;
    void FinishEditing() override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class ParaGridDelegate;
    void Leave(int col, int row);

    ParaGridModel *m_model = nullptr;
    QPointer<QLineEdit> m_editor;
    bool m_restoring = false;
};
