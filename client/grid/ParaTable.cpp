/*
 * Holds a table of cell texts, with row 0 holding captions and column 0 holding row titles, plus
 * one style per column. Public mutators write through Cell and end with ContentsChanged, which
 * reports to the virtual TableChanged. One cell is tracked as the edit cell with its entry text;
 * SelectCell checks what was typed there when the operator leaves and reports the change as
 * "old/new". Each column's Defaults are the baseline for counting changes and building commands.
 * Tables are saved as TAB-separated lines and loaded from grid files matched by model and column
 * names.
 */
#include "ParaTable.h"

#include "CodePage.h"
#include "OXAunit.h"

#include <QRegularExpression>
#include <stdexcept>

namespace {

const QChar Tab = QLatin1Char('\t');
// The read limit, 4 MiB, that LoadGridFile passes to ReadAnsiFile.
constexpr qint64 MaxGridFileBytes = 4 * 1024 * 1024;

// Lines split at CR LF, CR or LF; a final line break ends the last line.
QStringList SplitLines(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    // Only one empty line is dropped: "a\n" gives ["a"], but "a\n\n" gives ["a", ""].
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A cell text as a command value: no control characters, decimal point, no trailing blanks.
QString CommandValue(const QString &text)
{
    QString v = CommaToPoint(StripControlChars(text, false));
    while (v.endsWith(QLatin1Char(' ')))
        v.chop(1);
    // Trailing blanks are cut and an empty value becomes "_": "1,5  " gives "1.5".
    return v.isEmpty() ? QStringLiteral("_") : v;
}

// A row as one line of TAB fields; a line break or TAB inside a cell would split it.
QString TabLine(const ParaTable &table, int row)
{
    QStringList cells;
    for (int col = 0; col < table.ColCount(); ++col)
        cells << StripControlChars(table.GetCell(col, row), false);
    return cells.join(Tab);
}

} // namespace

QString StripControlChars(const QString &text, bool keepTab)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (c.unicode() >= 0x20 || (keepTab && c == Tab))
            out += c;
    return out;
}

QString RowRangeList(const std::vector<int> &rows)
{
    QStringList runs;
    // Consecutive numbers form one run: [1, 2, 3, 5, 7, 8] gives "1..3+5+7..8".
    for (size_t i = 0; i < rows.size();) {
        size_t j = i;
        while (j + 1 < rows.size() && rows.at(j + 1) == rows.at(j) + 1)
            ++j;
        runs << (j == i ? QString::number(rows.at(i))
                        : QStringLiteral("%1..%2").arg(rows.at(i)).arg(rows.at(j)));
        i = j + 1;
    }
    return runs.join(QLatin1Char('+'));
}

ParaTable::ParaTable()
    : m_styles(5), m_cells(5, std::vector<QString>(5))
{
    // Sets the data cells of rows 1 to 4 and columns 1 to 4 to "0", then takes the entry text of
    // cell (1, 1).
    ZeroAll();
    m_entryText = GetCell(1, 1);
}

void ParaTable::SetRowCount(int rows)
{
    // At least row 0 is kept; new rows are empty and have one cell per column.
    m_cells.resize(size_t(std::max(rows, 1)), std::vector<QString>(m_styles.size()));
    ContentsChanged(Change::Rows);
}

void ParaTable::SetFixedRows(int rows)
{
    // A negative count becomes 0.
    m_fixedRows = std::max(rows, 0);
    ContentsChanged(Change::Rows);
}

void ParaTable::SetFixedCols(int cols)
{
    m_fixedCols = std::max(cols, 0);
    ContentsChanged(Change::Rows);
}

QString ParaTable::GetCell(int col, int row) const
{
    // The indices are checked by at(), which throws std::out_of_range when they are bad.
    return m_cells.at(size_t(row)).at(size_t(col));
}

void ParaTable::SetCell(int col, int row, const QString &text)
{
    Cell(col, row) = text;
    // Writing the tracked cell marks its entry as edited, so ContentsChanged will not reset its
    // entry text.
    if (col == m_editCol && row == m_editRow)
        m_entryEdited = true;
    TableChanged(Change::Cells);
}

void ParaTable::ContentsChanged(Change change)
{
    // Unless the tracked cell holds an entry still to be checked, it starts again from its
    // new text, so a refused entry later falls back to what is really there.
    if (!m_entryEdited && m_editCol < ColCount() && m_editRow < RowCount())
        m_entryText = GetCell(m_editCol, m_editRow);
    TableChanged(change);
}

bool ParaTable::IsDataCell(int col, int row) const
{
    return col >= m_fixedCols && row >= m_fixedRows && col < ColCount() && row < RowCount();
}

void ParaTable::SetColumns(const std::vector<TParaTabStyle> &styles, const QString &title)
{
    // The title column is always there.
    const size_t count = std::max<size_t>(styles.size(), 1);
    // Every style starts as the default and gets its values from SetColumnStyle; with no styles
    // given, one default column remains.
    m_styles.assign(count, TParaTabStyle());
    for (auto &row : m_cells)
        row.resize(count);
    Title = title;
    for (size_t c = 0; c < styles.size(); ++c)
        SetColumnStyle(int(c), styles.at(c).Caption, styles.at(c));
    // Every data cell is reset to "0" once the new columns are set.
    ZeroAll();
    ContentsChanged(Change::Columns);
}

void ParaTable::SetColumnStyle(int col, const QString &caption, const TParaTabStyle &style)
{
    if (col < 0 || col >= ColCount())
        return;
    TParaTabStyle &s = m_styles.at(size_t(col));
    s = style;
    // The stored mask comes from the type and Length, so it can differ from style.EditMask.
    s.EditMask = EditMaskOf(style);
    Cell(col, 0) = caption;
    ContentsChanged(Change::Cells);
}

void ParaTable::SetRowTitles(const QStringList &titles)
{
    // There is one row per title, and row 0 always remains.
    SetRowCount(int(titles.size()));
    for (int i = 0; i < std::min(int(titles.size()), RowCount()); ++i)
        Cell(0, i) = BeforeChar(titles.at(i), QLatin1Char(';'));
    ZeroAll();
}

std::vector<int> ParaTable::ColumnWidths(int clientWidth, int lineWidth)
{
    int previous = 20;
    int64_t sum = 0;
    for (TParaTabStyle &s : m_styles) {
        // A width of 0 takes the previous column's units, or 20 for the first column, and is
        // written back into the style.
        if (s.WidthUnits == 0)
            s.WidthUnits = previous;
        previous = s.WidthUnits;
        sum += int64_t(s.WidthUnits) + lineWidth;
    }
    // Widths only grow to fill the client width, never shrink: units 10, 20 and 30 with lineWidth
    // 1 in 600 give a factor of 597/63, and widths 99, 194 and 289.
    const double factor = (sum > 0 && sum < clientWidth)
        ? double(clientWidth - int64_t(ColCount()) * lineWidth) / double(sum) : 1.0;
    std::vector<int> widths;
    for (const TParaTabStyle &s : m_styles)
        widths.push_back(int(s.WidthUnits * factor) + 5);
    return widths;
}

void ParaTable::SetLinkedGrid(const ParaTable *grid, int modulus, int column1, int column2,
                              int ownColumn)
{
    // Only the pointer is stored; DisplayText reads the linked grid each time it is called.
    m_linkedGrid = grid;
    m_linkModulus = modulus;
    m_linkedColumn1 = column1;
    m_linkedColumn2 = column2;
    m_ownLinkedColumn = ownColumn;
    ContentsChanged(Change::Cells);
}

QString ParaTable::ShownText(int col, int row) const
{
    // Captions in row 0 always show their raw text.
    return row > 0 && IsSteppedType(Style(col).ParaColumnType) ? DisplayText(col, row) : GetCell(col, row);
}

QString ParaTable::DisplayText(int col, int row) const
{
    const QString text = GetCell(col, row);
    if (Style(col).ParaColumnType != ColLinked)
        return ChoiceText(Style(col), text);
    if (text.isEmpty())
        return {};
    const auto linked = [row](const ParaTable *grid, int c) {
        return grid && c >= 0 && c < grid->ColCount() && row < grid->RowCount()
            ? grid->GetCell(c, row) : QString();
    };
    // A linked cell shows the text in the same row of a column chosen by its first character: '1'
    // and '2' pick columns of the linked grid, '3' a column of this table; anything else shows
    // nothing.
    switch (text.at(0).unicode()) {
    case '1': return linked(m_linkedGrid, m_linkedColumn1);
    case '2': return linked(m_linkedGrid, m_linkedColumn2);
    case '3': return linked(this, m_ownLinkedColumn);
    default: return {};
    }
}

void ParaTable::SetColumnValues(int col, const QString &text, QChar sep)
{
    TParaTabStyle &style = m_styles.at(size_t(col));
    QString rest = style.ParaColumnType == ColDecimal ? ToLocalDecimal(text) : text;
    // Only ';'-separated text counts as the values last read and becomes Defaults, after the
    // decimal conversion done for ColDecimal.
    if (sep == QLatin1Char(';'))
        style.Defaults = rest;
    for (int row = 1; row < RowCount(); ++row)
        Cell(col, row) = CutField(rest, sep);
    ContentsChanged(Change::Cells);
}

void ParaTable::SetRowFields(int row, QString text, QChar sep)
{
    for (int col = 0; col < ColCount(); ++col)
        Cell(col, row) = text.isEmpty() ? QStringLiteral("0") : CutField(text, sep).trimmed();
}

void ParaTable::SetRow(int row, const QString &text, QChar sep)
{
    SetRowFields(row, text, sep);
    ContentsChanged(Change::Cells);
}

QString ParaTable::RowAsLine(int row, QChar sep) const
{
    QStringList cells;
    // Every cell of the row, column 0 included, is joined without stripping control characters.
    for (const QString &cell : m_cells.at(size_t(row)))
        cells << cell;
    return cells.join(sep);
}

QString ParaTable::ColumnAsLine(int col, const QString &prefix, QChar sep) const
{
    QString line = prefix;
    if (col < 0 || col >= ColCount())
        return line;
    // A separator goes before each data value: prefix "X", separator ';' and values 1 and 2 give
    // "X;1;2".
    for (int row = 1; row < RowCount(); ++row)
        line += sep + GetCell(col, row);
    return line;
}

void ParaTable::FillColumn(int col, const QString &text)
{
    for (int row = 1; row < RowCount(); ++row)
        Cell(col, row) = text;
    ContentsChanged(Change::Cells);
}

void ParaTable::ZeroAll()
{
    // Only data cells are zeroed; captions and row titles are kept.
    for (int row = 1; row < RowCount(); ++row)
        for (int col = 1; col < ColCount(); ++col)
            Cell(col, row) = QStringLiteral("0");
    ContentsChanged(Change::Cells);
}

void ParaTable::ZeroAllAsDefaults()
{
    // One "0" per data row: three data rows give "0;0;0", and a table with row 0 alone gives an
    // empty text.
    const QString zeros = QStringList(std::max(RowCount() - 1, 0), QStringLiteral("0")).join(QLatin1Char(';'));
    for (int col = 1; col < ColCount(); ++col)
        m_styles.at(size_t(col)).Defaults = zeros;
    ZeroAll();
}

void ParaTable::CopyRowToRows(int source, int first, int last)
{
    if (source < 1 || source >= RowCount())
        return;
    // The target range is clamped to the data rows, the source row is skipped, and row titles are
    // not copied.
    for (int row = std::max(first, 1); row <= std::min(last, RowCount() - 1); ++row)
        if (row != source)
            for (int col = 1; col < ColCount(); ++col)
                Cell(col, row) = GetCell(col, source);
    ContentsChanged(Change::Cells);
}

void ParaTable::InsertRow(int index, const QString &text)
{
    // Row 0 cannot be displaced; an index equal to RowCount() appends the row.
    if (index < 1 || index > RowCount())
        return;
    m_cells.insert(m_cells.begin() + index, std::vector<QString>(m_styles.size()));
    // An empty text leaves the new row empty; "0" in a command table would be sent.
    if (!text.isEmpty())
        SetRowFields(index, text, QLatin1Char(';'));
    ContentsChanged(Change::Rows);
}

void ParaTable::RemoveRow(int index)
{
    // At least one data row is kept, and row 0 cannot be removed.
    if (RowCount() <= 2 || index < 1 || index >= RowCount())
        return;
    m_cells.erase(m_cells.begin() + index);
    ContentsChanged(Change::Rows);
}

QStringList ParaTable::DefaultFields(int col) const
{
    QString rest = Style(col).Defaults;
    // Field 0 is an empty placeholder, so that a field's index equals its row.
    QStringList fields(1);
    for (int row = 1; row < RowCount(); ++row)
        fields << CutField(rest, QLatin1Char(';'));
    return fields;
}

void ParaTable::RestoreDefaults()
{
    for (int col = 1; col < ColCount(); ++col) {
        const QStringList fields = DefaultFields(col);
        for (int row = 1; row < RowCount(); ++row)
            Cell(col, row) = fields.at(row);
    }
    ContentsChanged(Change::Cells);
}

int ParaTable::CountChangedIn(int col) const
{
    // A read-only column never counts as changed.
    if (Style(col).ParaColumnType == ColReadOnly)
        return 0;
    const QStringList fields = DefaultFields(col);
    int n = 0;
    for (int row = 1; row < RowCount(); ++row)
        n += GetCell(col, row) != fields.at(row);
    return n;
}

int ParaTable::CountChanged()
{
    // The entry still being edited is finished before counting, so it is counted too.
    FinishEditing();
    int n = 0;
    for (int col = 1; col < ColCount(); ++col)
        n += CountChangedIn(col);
    return n;
}

int ParaTable::CountChangedInColumn(int col)
{
    FinishEditing();
    return CountChangedIn(col);
}

CellCommit ParaTable::SelectCell(int col, int row)
{
    CellCommit result;
    if (IsDataCell(m_editCol, m_editRow)) {
        // When the column changes, typing is turned on for a typed column and off for a stepped
        // one.
        if (col != m_editCol && col >= 0 && col < ColCount())
            m_editing = !IsSteppedType(Style(col).ParaColumnType);
        QString &cell = Cell(m_editCol, m_editRow);
        // Only an entry is checked: a cell the operator did not edit keeps its text as it is.
        if (const auto checked = cell == m_entryText ? std::optional(cell) : CheckCell(m_editCol, cell)) {
            // The checked text replaces the entry: with Length 4, an identifier typed as "ab" over
            // "1" becomes "00AB", and the change is reported as "1/00AB".
            cell = *checked;
        } else {
            result.accepted = false;
            result.refusedText = cell;
            // A refused entry falls back to the entry text, so it is not reported as a change.
            cell = m_entryText;
        }
        if (cell != m_entryText) {
            result.changed = true;
            result.col = m_editCol;
            result.row = m_editRow;
            result.change = m_entryText + QLatin1Char('/') + cell;
        }
        TableChanged(Change::Cells);
    }
    // Also after a refusal: the widget stays on the refused cell and tracks it again when
    // an editor opens there (TParaGrid), so a new entry is checked again.
    m_entryEdited = false;
    m_editCol = col;
    m_editRow = row;
    // A target outside the table is still tracked, with an empty entry text.
    m_entryText = col >= 0 && row >= 0 && col < ColCount() && row < RowCount()
        ? GetCell(col, row) : QString();
    return result;
}

std::optional<QString> ParaTable::CheckCell(int col, const QString &text) const
{
    switch (Style(col).ParaColumnType) {
    case ColNumber:
    case ColDecimal:
        // A number is accepted as typed, trimmed, and time entries are always accepted in the form
        // CheckTime gives.
        return CheckNumber(text);
    case ColIdentifier:
        return CheckIdentifier(text, std::max(Style(col).Length, 1));
    case ColTime:
        return CheckTime(text);
    default:
        return text;
    }
}

bool ParaTable::StepCell(int col, int row, StepKey key)
{
    if (!IsDataCell(col, row))
        return false;
    // Fixed cells and types with no step modulus return false; a ColLinked cell uses the link
    // modulus.
    const auto value = SteppedValue(Style(col), GetCell(col, row), key, m_linkModulus);
    if (!value)
        return false;
    SetCell(col, row, *value);
    return true;
}

QStringList ParaTable::BuildCommands(int col, const QString &keyword, bool allValues)
{
    FinishEditing();
    const QStringList fields = DefaultFields(col);
    std::vector<int> selected;
    for (int row = 1; row < RowCount(); ++row)
        if (allValues || GetCell(col, row) != fields.at(row))
            selected.push_back(row);

    const QString name = KeywordName(keyword);
    std::vector<bool> used(selected.size());
    QStringList commands;
    for (size_t i = 0; i < selected.size(); ++i) {
        if (used.at(i))
            continue;
        const QString value = GetCell(col, selected.at(i));
        std::vector<int> group;
        // Rows with equal values share one command, in the order the values first appear: rows 1,
        // 2 and 4 holding "5" and row 3 holding "7" give "name 1..2+4=5" and then "name 3=7".
        for (size_t j = i; j < selected.size(); ++j) {
            if (!used.at(j) && GetCell(col, selected.at(j)) == value) {
                used.at(j) = true;
                group.push_back(selected.at(j));
            }
        }
        commands += name + QLatin1Char(' ') + RowRangeList(group) + QLatin1Char('=') + CommandValue(value);
    }
    return commands;
}

void ParaTable::SaveToFile(const QString &fileName, const QString &header)
{
    FinishEditing();
    QString text = StripControlChars(Title, false) + QStringLiteral("\r\n");
    // Without a header argument, the captions of row 0 form the second line; every line ends in CR
    // LF.
    text += (header.isEmpty() ? TabLine(*this, 0) : header) + QStringLiteral("\r\n");
    for (int row = 1; row < RowCount(); ++row)
        text += TabLine(*this, row) + QStringLiteral("\r\n");

    WriteAnsiFile(fileName, text);
}

QString ParaTable::LoadGridFile(const QString &fileName, const QString &model, const QString &names)
{
    QStringList lines = SplitLines(ReadAnsiFile(fileName, MaxGridFileBytes));
    // The result is an error text, or empty on success; a file needs at least a title line and a
    // header line.
    if (lines.size() < 2)
        return QStringLiteral("Inadmissible file structure");
    for (QString &line : lines)
        line = StripControlChars(line, true);

    const QString title = lines.at(0).toUpper();
    const QString upperModel = model.toUpper();
    if (title.contains(QLatin1Char('*'))) {
        Title = title;
        // Line i fills row i - 1 while i is below the row count: the last row is not filled.
        for (int i = 2; i < RowCount() && i < lines.size(); ++i)
            SetRowFields(i - 1, lines.at(i), Tab);
        ContentsChanged(Change::Cells);
        return {};
    }
    // The title must contain the model, unless the model is "UNKNOWN" or blank.
    if (!title.contains(upperModel) && upperModel != QLatin1String("UNKNOWN")
        && !upperModel.trimmed().isEmpty())
        return QStringLiteral("Inadmissible for ") + upperModel;

    Title = title;
    const QStringList header = lines.at(1).toUpper().split(Tab);
    const QString upperNames = names.toUpper();
    lines.remove(0, 2);
    // With names "*", header field f fills column f.
    const bool byPosition = upperNames == QLatin1String("*");
    for (int f = 0; f < std::min(int(header.size()), ColCount()); ++f) {
        // Stored files rely on the field being found anywhere in the names.
        const QString &field = header.at(f);
        const qsizetype at = field.isEmpty() ? -1 : upperNames.indexOf(field);
        // The column is the number of TABs before the match: field "VALUE" in "NAME\tVALUE" gives
        // column 1.
        int col = byPosition ? f : at < 0 ? -1 : CountChar(upperNames.left(at), Tab);
        if (col >= ColCount())
            col = -1;
        // Each header field takes the next TAB field from every line, even a field that matches no
        // column, so the fields after it stay aligned; lines beyond the last data row are dropped.
        for (int k = 0; k < lines.size(); ++k) {
            const QString value = CutField(lines[k], Tab);
            if (col >= 0 && k + 1 < RowCount())
                Cell(col, k + 1) = value;
        }
    }
    ContentsChanged(Change::Cells);
    return {};
}

QStringList ParaTable::ColumnNames(const QString &names)
{
    // The names are trimmed and uppercased so they compare with the names SetColumnByName reads.
    QStringList fields = names.split(Tab);
    for (QString &field : fields)
        field = field.trimmed().toUpper();
    return fields;
}

bool ParaTable::SetColumnByName(const QString &line, const QStringList &columnNames)
{
    QString rest = StripControlChars(line, true);
    const QString name = CutField(rest, Tab).trimmed().toUpper();
    for (int col = 0; col < std::min(int(columnNames.size()), ColCount()); ++col) {
        if (columnNames.at(col) != name)
            continue;
        // The first field is the column's name and each further TAB field is a value; the row
        // count grows to hold them, capped at max(MaxGrownRows, RowCount()).
        const int values = CountChar(rest, Tab) + 1;
        if (values >= RowCount())
            SetRowCount(std::min(values + 1, std::max(MaxGrownRows, RowCount())));
        SetColumnValues(col, rest, Tab);
        // Only the first column with a matching name is filled; false is returned when no name
        // matches.
        return true;
    }
    return false;
}

QString ParaTable::TableText() const
{
    QString text;
    // Every row is included, captions and row titles too.
    for (int row = 0; row < RowCount(); ++row)
        text += TabLine(*this, row) + QStringLiteral("\r\n");
    return text;
}

void ParaTable::PasteText(int col, int row, const QString &text)
{
    if (col < 0 || row < 0)
        return;
    const QStringList lines = SplitLines(text);
    // The block starts at (col, row), and fields beyond the table are dropped; pasted texts go in
    // without CheckCell.
    for (int k = 0; k < lines.size() && row + k < RowCount(); ++k) {
        const QStringList fields = StripControlChars(lines.at(k), true).split(Tab);
        for (int f = 0; f < fields.size() && col + f < ColCount(); ++f)
            Cell(col + f, row + k) = fields.at(f);
    }
    ContentsChanged(Change::Cells);
}
