#pragma once
// The contents of a parameter grid without the widget: cells, column descriptions, change
// tracking against the values last read, write commands, grid files and clipboard text.
// Row 0 holds the captions and column 0 the row titles; data start at row 1, column 1.

#include "ParaTabStyle.h"

#include <QString>
#include <QStringList>
#include <vector>

// Removes characters below 0x20 (TAB too unless keepTab): one would split a station request
// or form a control frame.
QString StripControlChars(const QString &text, bool keepTab);

// Ascending row numbers as runs "a..b" joined by '+': 1, 2, 3, 5 gives "1..3+5".
QString RowRangeList(const std::vector<int> &rows);

// What leaving a cell did.
struct CellCommit
{
    bool accepted = true;   // false: an identifier was refused, the grid stays on its cell
                            // (tracking moves on all the same)
    QString refusedText;    // the text as entered, when refused
    bool changed = false;   // the cell's text differs from the text it had when entered
    int col = 0;
    int row = 0;
    QString change;         // old text + "/" + new text
};

class ParaTable
{
public:
    ParaTable();
    virtual ~ParaTable() = default;

    int ColCount() const { return int(m_styles.size()); }
    int RowCount() const { return int(m_cells.size()); }
    void SetRowCount(int rows);     // at least 1 (the header row); new cells are empty

    // Rows and columns drawn as titles that never become current (1 and 1 at creation).
    // Row 0 and column 0 stay cells of the table either way.
    int FixedRows() const { return m_fixedRows; }
    int FixedCols() const { return m_fixedCols; }
    void SetFixedRows(int rows);
    void SetFixedCols(int cols);
    bool IsDataCell(int col, int row) const;    // not fixed, inside the table

    QString GetCell(int col, int row) const;
    void SetCell(int col, int row, const QString &text);

    QString Title;

    const TParaTabStyle &Style(int col) const { return m_styles.at(size_t(col)); }
    void SetColumns(const std::vector<TParaTabStyle> &styles, const QString &title);
    void SetColumnStyle(int col, const QString &caption, const TParaTabStyle &style);
    void SetRowTitles(const QStringList &titles);

    // Pixel widths for the client width; zero WidthUnits take the previous column's.
    std::vector<int> ColumnWidths(int clientWidth, int lineWidth);

    // Links of ColLinked columns: value 1 shows grid's column1, 2 its column2, 3 own column.
    void SetLinkedGrid(const ParaTable *grid, int modulus, int column1, int column2, int ownColumn);
    int LinkModulus() const { return m_linkModulus; }
    QString DisplayText(int col, int row) const;    // what a stepped-type cell shows
    // The text a cell shows: a stepped-type data cell its choice, any other its value.
    QString ShownText(int col, int row) const;

    void SetColumnValues(int col, const QString &text, QChar sep);
    void SetRow(int row, const QString &text, QChar sep);
    QString RowAsLine(int row, QChar sep) const;
    QString ColumnAsLine(int col, const QString &prefix, QChar sep) const;
    void FillColumn(int col, const QString &text);
    void ZeroAll();
    // ZeroAll, and the zeros become the values last read: a table that knows nothing of its
    // station counts no change.
    void ZeroAllAsDefaults();
    void CopyRowToRows(int source, int first, int last);
    void InsertRow(int index, const QString &text);
    void RemoveRow(int index);

    void RestoreDefaults();
    int CountChanged();
    int CountChangedInColumn(int col);

    // Typing into cells; on at creation. Entering another column turns it on for types 0..5 and
    // off for the stepped types.
    bool Editing() const { return m_editing; }
    virtual void SetEditing(bool on) { m_editing = on; }

    // Validates the tracked cell and moves tracking to (col, row).
    CellCommit SelectCell(int col, int row);
    // The text a cell keeps when it is left; nullopt refuses it. By the column's type.
    virtual std::optional<QString> CheckCell(int col, const QString &text) const;
    int EditCol() const { return m_editCol; }
    int EditRow() const { return m_editRow; }
    const QString &EntryText() const { return m_entryText; }

    // Steps a cell of a stepped type; false when it does not step.
    virtual bool StepCell(int col, int row, StepKey key);

    QStringList BuildCommands(int col, const QString &keyword, bool allValues);

    // Grid files (CR LF lines, Windows-1252). File errors throw std::runtime_error.
    void SaveToFile(const QString &fileName, const QString &header);
    // Returns the message for a file that is refused, empty when it was loaded.
    QString LoadGridFile(const QString &fileName, const QString &model, const QString &names);
    // The column names of a TAB-separated header, trimmed and in capitals, for SetColumnByName.
    static QStringList ColumnNames(const QString &names);
    // A line "name<TAB>values..." into the column of that name; false when no column has it.
    bool SetColumnByName(const QString &line, const QStringList &columnNames);
    // How far a line of values may grow the grid: the header row and 4096 data rows, far beyond
    // any station's table; further values are dropped.
    static constexpr int MaxGrownRows = 1 + 4096;

    QString TableText() const;      // clipboard text: every row, TAB-separated, CR LF ended
    void PasteText(int col, int row, const QString &text);

protected:
    enum class Change { Cells, Rows, Columns };
    // Hooks for the widget: contents changed; an open editor must be committed first.
    virtual void TableChanged(Change) {}
    virtual void FinishEditing() {}

private:
    QString &Cell(int col, int row) { return m_cells.at(size_t(row)).at(size_t(col)); }
    QStringList DefaultFields(int col) const;   // index = row; row 0 unused
    void SetRowFields(int row, QString text, QChar sep);
    int CountChangedIn(int col) const;
    void ContentsChanged(Change change);

    std::vector<TParaTabStyle> m_styles;
    std::vector<std::vector<QString>> m_cells;  // [row][col]
    const ParaTable *m_linkedGrid = nullptr;
    int m_linkModulus = 0;
    int m_linkedColumn1 = 0;
    int m_linkedColumn2 = 0;
    int m_ownLinkedColumn = 0;
    int m_fixedRows = 1;
    int m_fixedCols = 1;
    int m_editCol = 1;
    int m_editRow = 1;
    QString m_entryText;
    bool m_entryEdited = false;     // the tracked cell was set since it became current
    bool m_editing = true;
};
