/*
 * Shows a ParaTable, which TParaGrid extends, as a QTableView whose leading fixed rows and columns
 * stay in place while the rest scrolls. The model reads and writes the grid's own cells. A
 * selection model asks the grid before the current cell moves. A delegate opens masked line
 * editors and paints stepped column types. An overlay widget paints the fixed cells over the
 * viewport, and indexAt, visualRect and scrollTo are shifted to match it. Typed text goes into the
 * cell as it is typed, and leaving a cell runs Leave, which emits OnError for a refused entry or
 * OnChange for an accepted change. Column widths come from GridColumnWidths, and the operator can
 * drag them in the fixed rows.
 */
#include "ParaGrid.h"

#include "ClientTexts.h"
#include "GridPrintout.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <cmath>
#include <stdexcept>

class ParaGridModel : public QAbstractTableModel
{
public:
    ParaGridModel(TParaGrid &table, QObject *parent)
        : QAbstractTableModel(parent), m_table(table)
    {
    }

    int rowCount(const QModelIndex &parent) const override
    {
        // A flat table: no index has children.
        return parent.isValid() ? 0 : m_table.RowCount();
    }
    int columnCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : m_table.ColCount();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        return m_table.GetCell(index.column(), index.row());
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::EditRole)
            return false;
        // Every edit is taken; whether the entry is accepted is decided when the cell is left, not
        // here.
        m_table.SetCell(index.column(), index.row(), value.toString());
        return true;
    }
    // Fixed cells cannot become current; stepped types are not typed into.
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!m_table.IsDataCell(index.column(), index.row()))
            return Qt::NoItemFlags;
        const Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        return !m_table.Editing() || IsSteppedType(m_table.Style(index.column()).ParaColumnType)
            ? f : f | Qt::ItemIsEditable;
    }

    // The model holds nothing of its own, so an empty reset only makes the view read the counts
    // and cells again.
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }
    void Refresh()
    {
        // An empty table has no corner indexes to send, so no signal is emitted.
        if (rowCount({}) > 0 && columnCount({}) > 0)
            emit dataChanged(index(0, 0), index(rowCount({}) - 1, columnCount({}) - 1));
    }

private:
    TParaGrid &m_table;
};

// Asks the grid before the current cell moves; a refused entry keeps it where it is.
class ParaGridSelection : public QItemSelectionModel
{
public:
    ParaGridSelection(TParaGrid &grid, QAbstractItemModel *model)
        : QItemSelectionModel(model, &grid), m_grid(grid)
    {
    }

    void setCurrentIndex(const QModelIndex &index, QItemSelectionModel::SelectionFlags command) override
    {
        // Clearing the current index or setting it to itself passes unchecked; a fixed cell is
        // refused before BeforeMove can run a check for it.
        if (index.isValid() && index != currentIndex()
            && (!m_grid.IsDataCell(index.column(), index.row())
                || !m_grid.BeforeMove(index.column(), index.row())))
            return;
        QItemSelectionModel::setCurrentIndex(index, command);
    }

private:
    TParaGrid &m_grid;
};

class ParaGridDelegate : public QStyledItemDelegate
{
public:
    ParaGridDelegate(TParaGrid &grid) : QStyledItemDelegate(&grid), m_grid(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override
    {
        // The grid starts tracking the cell before its editor exists, so an entry after a refused
        // one is checked when the cell is left.
        m_grid.TrackEditedCell(index.column(), index.row());
        auto *editor = new QLineEdit(parent);
        editor->setFrame(false);
        const QString mask = ToInputMask(m_grid.GetEditMask(index.column(), index.row()));
        if (!mask.isEmpty())
            editor->setInputMask(mask);
        // The open editor, its cell and the cell's text as it opened; closeEditor restores that
        // text on Escape, and CloseOpenEditor commits through the editor pointer.
        m_grid.m_editor = editor;
        m_grid.m_editorCell = index;
        m_grid.m_editorStartText = m_grid.GetCell(index.column(), index.row());
        QObject::connect(editor, &QLineEdit::textEdited, &m_grid,
                         [this, editor] { m_grid.EditorTextEdited(editor); });
        return editor;
    }

    // Shows the cell's text when the editor opens and when the cell changes under it. A text
    // the mask cannot show (too long, other characters) is edited without the mask: opening an
    // editor and leaving it never changes a cell.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *edit = static_cast<QLineEdit *>(editor);
        const QString held = m_grid.GetCell(index.column(), index.row());
        if (edit->text() == held)
            return;     // the cell follows the editor; keep the cursor where it is
        edit->setText(held);
        if (edit->text() != held) {
            edit->setInputMask({});
            edit->setText(held);
        }
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const int col = index.column();
        const int row = index.row();
        const QRect r = option.rect;
        // Fixed cells are drawn as buttons, left-aligned with a small inset.
        if (!m_grid.IsDataCell(col, row)) {
            painter->fillRect(r, option.palette.button());
            painter->setPen(option.palette.buttonText().color());
            painter->drawText(r.adjusted(2, 1, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                              m_grid.GetCell(col, row));
            return;
        }
        const uint8_t type = m_grid.Style(col).ParaColumnType;
        if (!IsSteppedType(type)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // PaintSteppedCell sets its own pens, so the painter state is kept around it for the next
        // cell.
        painter->save();
        m_grid.PaintSteppedCell(*painter, r, col, row, option.state & QStyle::State_HasFocus);
        painter->restore();
    }

private:
    TParaGrid &m_grid;
};

// A white cell with an edge type's step line, a check type's tick, or the display text for other
// stepped types, plus a dotted frame when it has focus. mid is half the width, used as an offset
// from left.
void TParaGrid::PaintSteppedCell(QPainter &painter, const QRect &r, int col, int row, bool focus)
{
    painter.fillRect(r, Qt::white);
    const uint8_t type = Style(col).ParaColumnType;
    const QString text = GetCell(col, row);
    const int left = r.left();
    const int top = r.top();
    const int right = r.left() + r.width();
    const int mid = (right - left) / 2;
    if (type == ColEdge) {
        painter.setPen(QPen(Qt::black, 2));
        const QPolygon rising({QPoint(left + 3, top + 15), QPoint(left + mid, top + 15),
                               QPoint(left + mid, top + 3), QPoint(right - 3, top + 3)});
        const QPolygon falling({QPoint(left + 3, top + 3), QPoint(left + mid, top + 3),
                                QPoint(left + mid, top + 15), QPoint(right - 3, top + 15)});
        // Any text but "0", the empty text included, draws the rising edge.
        painter.drawPolyline(text != QLatin1String("0") ? rising : falling);
    } else if (type == ColCheck) {
        // Only the text "1" shows a tick; anything else leaves the cell blank.
        if (text == QLatin1String("1"))
            DrawCheckTick(painter, left + mid, top);
    } else {
        painter.setPen(Qt::black);
        painter.drawText(r.adjusted(2, 1, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, DisplayText(col, row));
    }
    if (focus) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

// A thick stroke down to a point 18 pixels below top, then a thinner one rising to the upper
// right; the offsets fit the 20-pixel rows set in the constructor.
void DrawCheckTick(QPainter &painter, int mid, int top)
{
    painter.setPen(QPen(Qt::black, 3));
    painter.drawLine(mid - 2, top + 10, mid, top + 18);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawPolyline(QPolygon({QPoint(mid, top + 18), QPoint(mid + 5, top + 5), QPoint(mid + 8, top + 3)}));
}

// Draws the fixed rows and columns over the viewport. Stacked above it, it also hides an open
// editor scrolled beneath them; mouse events pass through to the viewport.
class ParaGridFixedCells : public QWidget
{
public:
    explicit ParaGridFixedCells(TParaGrid &grid) : QWidget(&grid), m_grid(grid)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_grid.PaintFixedCells(painter);
    }

private:
    TParaGrid &m_grid;
};

// Builds the view on its own model, swaps in the checking selection model and the delegate, and
// hides both headers, since the fixed rows and columns take their place.
TParaGrid::TParaGrid(QWidget *parent)
    : QTableView(parent), m_model(new ParaGridModel(*this, this)),
      m_fixedCells(new ParaGridFixedCells(*this))
{
    setFont(QFont(QStringLiteral("Arial"), 8));
    setModel(m_model);
    QItemSelectionModel *standard = selectionModel();
    setSelectionModel(new ParaGridSelection(*this, m_model));
    // setSelectionModel does not delete the model it replaces.
    delete standard;
    setItemDelegate(new ParaGridDelegate(*this));
    viewport()->setMouseTracking(true);
    horizontalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(1);   // fitted widths can be narrow
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(20);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    // Takes effect only when cell (1,1) is a data cell at this point.
    SetCurrentCell(1, 1);
}

TParaGrid::~TParaGrid()
{
    // The model reads the table, which is gone before the view's own destructor runs.
    QItemSelectionModel *selection = selectionModel();
    // The view lets go of the model before the selection model and the model are deleted.
    setModel(nullptr);
    delete selection;
    delete m_model;
}

QString TParaGrid::GetEditMask(int col, int row) const
{
    // A set callback decides the mask per cell and overrides the column's own mask.
    if (OnGetEditMask)
        return OnGetEditMask(col, row);
    return Style(col).EditMask;
}

int TParaGrid::Col() const
{
    return currentIndex().column();
}

int TParaGrid::Row() const
{
    return currentIndex().row();
}

void TParaGrid::SetCurrentCell(int col, int row)
{
    if (IsDataCell(col, row))
        setCurrentIndex(m_model->index(row, col));
}

QModelIndex TParaGrid::indexAt(const QPoint &pos) const
{
    // A point over the fixed rows or columns finds them where they lie in the scrolled table.
    return QTableView::indexAt(QPoint(pos.x() < FixedWidth() ? pos.x() - horizontalOffset() : pos.x(),
                                      pos.y() < FixedHeight() ? pos.y() - verticalOffset() : pos.y()));
}

QRect TParaGrid::visualRect(const QModelIndex &index) const
{
    QRect rect = QTableView::visualRect(index);
    // The inverse of indexAt: fixed cells report where the overlay shows them, not where the
    // scrolled table would put them.
    if (rect.isValid())
        rect.translate(index.column() < ShownFixedCols() ? horizontalOffset() : 0,
                       index.row() < ShownFixedRows() ? verticalOffset() : 0);
    return rect;
}

void TParaGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // The base class can leave the cell in view but beneath the fixed rows or columns. The loops
    // step the scroll bars back one unit at a time until the cell clears that area or a bar
    // reaches its minimum.
    QTableView::scrollTo(index, hint);
    if (!index.isValid())
        return;
    QScrollBar *rows = verticalScrollBar();
    while (index.row() >= ShownFixedRows() && visualRect(index).top() < FixedHeight()
           && rows->value() > rows->minimum())
        rows->setValue(rows->value() - 1);
    QScrollBar *cols = horizontalScrollBar();
    while (index.column() >= ShownFixedCols() && visualRect(index).left() < FixedWidth()
           && cols->value() > cols->minimum())
        cols->setValue(cols->value() - 1);
}

int TParaGrid::FixedHeight() const
{
    const int rows = ShownFixedRows();
    // The bottom of the last shown fixed row, in unscrolled coordinates; 0 when no fixed row
    // shows.
    return rows > 0 ? verticalHeader()->sectionPosition(rows - 1) + rowHeight(rows - 1) : 0;
}

int TParaGrid::FixedWidth() const
{
    const int cols = ShownFixedCols();
    return cols > 0 ? horizontalHeader()->sectionPosition(cols - 1) + columnWidth(cols - 1) : 0;
}

void TParaGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // The overlay covers the viewport exactly, so its coordinates are the viewport's.
    m_fixedCells->setGeometry(viewport()->geometry());
}

void TParaGrid::PaintFixedCells(QPainter &painter)
{
    const int fixedRows = ShownFixedRows();
    const int fixedCols = ShownFixedCols();
    const int fixedHeight = FixedHeight();
    const int fixedWidth = FixedWidth();
    const QRect area = viewport()->rect();
    // The first scrolled row and column that show past the fixed area. When the table ends before
    // the viewport does, rowAt and columnAt give -1, and the last row or column of the table is
    // used.
    const int firstRow = std::max(fixedRows, rowAt(fixedHeight));
    const int firstCol = std::max(fixedCols, columnAt(fixedWidth));
    const int lastRow = rowAt(area.bottom()) < 0 ? RowCount() - 1 : rowAt(area.bottom());
    const int lastCol = columnAt(area.right()) < 0 ? ColCount() - 1 : columnAt(area.right());

    // As the view draws its cells; fixed cells are not enabled, so in the disabled colours.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // The grid colour is taken while the option is still enabled, so fixed and data cells share
    // one line colour.
    const QPen gridPen(QColor::fromRgba(QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor,
                                                                &option, this))),
                       1, gridStyle());
    if (option.state & QStyle::State_Enabled) {
        option.state &= ~QStyle::State_Enabled;
        option.palette.setCurrentColorGroup(QPalette::Disabled);
    }
    const auto paintCells = [&](int row0, int row1, int col0, int col1, const QRect &clip) {
        painter.setClipRect(clip);
        for (int row = row0; row <= row1; ++row) {
            for (int col = col0; col <= col1; ++col) {
                const QModelIndex index = m_model->index(row, col);
                option.rect = visualRect(index);
                itemDelegateForIndex(index)->paint(&painter, option, index);
                if (!showGrid())
                    continue;
                const int right = option.rect.right() + 1;
                const int bottom = option.rect.bottom() + 1;
                painter.setPen(gridPen);
                // Shifted by half a pixel so that each 1-pixel line covers a single pixel row or
                // column.
                painter.drawLine(QLineF(option.rect.left(), bottom, right, bottom).translated(0.5, 0.5));
                painter.drawLine(QLineF(right, option.rect.top(), right, bottom).translated(0.5, 0.5));
            }
        }
    };
    // The fixed rows over the scrolled columns, then the fixed columns over the scrolled rows,
    // then the corner last, each clipped to its own area.
    paintCells(0, fixedRows - 1, firstCol, lastCol,
               QRect(fixedWidth, 0, area.width() - fixedWidth, fixedHeight));
    paintCells(firstRow, lastRow, 0, fixedCols - 1,
               QRect(0, fixedHeight, fixedWidth, area.height() - fixedHeight));
    paintCells(0, fixedRows - 1, 0, fixedCols - 1, QRect(0, 0, fixedWidth, fixedHeight));
}

void TParaGrid::SetEditing(bool on)
{
    // The open editor's text is committed while editing is still on.
    if (!on)
        CloseOpenEditor();
    ParaTable::SetEditing(on);
}

void TParaGrid::CloseOpenEditor()
{
    if (QLineEdit *editor = m_editor) {
        // Cleared before the commit and close, so that closeEditor neither reverts the cell nor
        // handles the editor a second time.
        m_editor = nullptr;
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool TParaGrid::CommitEdit()
{
    CloseOpenEditor();
    const int col = EditCol();
    const int row = EditRow();
    // True with nothing to check: a tracked cell outside the table, or one whose text equals
    // EntryText. Otherwise the result of leaving the cell.
    return col >= ColCount() || row >= RowCount() || GetCell(col, row) == EntryText() || Leave(col, row);
}

bool TParaGrid::Leave(int col, int row)
{
    // The refused text goes out through OnError, and only an accepted and changed entry emits
    // OnChange.
    const CellCommit commit = SelectCell(col, row);
    if (!commit.accepted)
        emit OnError(commit.refusedText);
    else if (commit.changed)
        emit OnChange(commit.col, commit.row, commit.change);
    return commit.accepted;
}

bool TParaGrid::BeforeMove(int col, int row)
{
    // While TableChanged puts back the current cell, moves pass unchecked.
    if (m_restoring)
        return true;
    try {
        CloseOpenEditor();      // its text is the entry to check
        emit OnSelectCell(col, row);
        return Leave(col, row);
    } catch (const std::exception &e) {
        qWarning("TParaGrid: %s", e.what());
        // A failing check is logged and the move allowed.
        return true;
    }
}

void TParaGrid::EditorTextEdited(QLineEdit *editor)
{
    // The cell follows the editor as the operator types, so that what reads or writes the
    // cell meanwhile (popup commands, replies to other columns) works on the entry.
    if (editor != m_editor || !m_editorCell.isValid())
        return;
    try {
        SetCell(m_editorCell.column(), m_editorCell.row(), editor->text());
    } catch (const std::exception &e) {
        qWarning("TParaGrid: %s", e.what());
    }
}

void TParaGrid::TrackEditedCell(int col, int row)
{
    // After a refused entry the grid stays on its cell while tracking has moved on; an editor
    // opened there tracks it again, so that the new entry is checked when the cell is left.
    if (col == EditCol() && row == EditRow())
        return;
    try {
        Leave(col, row);
    } catch (const std::exception &e) {
        qWarning("TParaGrid: %s", e.what());
    }
}

void TParaGrid::TableChanged(Change change)
{
    // Cell changes only repaint and recheck widths. Other changes reset the model and put the
    // current cell back inside the data area. With EditCol 7, ColCount 5 and FixedCols 1, the
    // column is max(min(7, 4), 1) = 4.
    if (change == Change::Cells) {
        m_model->Refresh();
        m_widths.CellsChanged();
        return;
    }
    const QScopedValueRollback guard(m_restoring, true);
    m_model->Reset();
    SetCurrentCell(std::max(std::min(EditCol(), ColCount() - 1), FixedCols()),
                   std::max(std::min(EditRow(), RowCount() - 1), FixedRows()));
    if (change == Change::Columns) {
        // New columns drop the operator's dragged widths and fit afresh.
        m_widths.ForgetKept();
        setToolTip(Title);
        FitColumnWidths();
        updateGeometry();
    }
}

void TParaGrid::FinishEditing()
{
    CommitEdit();
}

void TParaGrid::setSelection(const QRect &, QItemSelectionModel::SelectionFlags command)
{
    // Only the current cell is ever selected, also after a refused move.
    selectionModel()->select(currentIndex(), command);
}

void TParaGrid::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex cur = currentIndex();
    const QString text = event->text();
    try {
        // A printable key on a stepped data cell, while no editor is open, steps the cell instead
        // of starting an edit; Space is told apart from other keys. Control characters such as Tab
        // and Enter go to the view.
        if (state() != EditingState && IsDataCell(cur.column(), cur.row())
            && IsSteppedType(Style(cur.column()).ParaColumnType) && !text.isEmpty()
            && text.at(0).unicode() >= 0x20) {
            StepCell(cur.column(), cur.row(),
                     text == QLatin1String(" ") ? StepKey::Space : StepKey::OtherKey);
            event->accept();
            return;
        }
    } catch (const std::exception &e) {
        qWarning("TParaGrid: %s", e.what());
        return;
    }
    QTableView::keyPressEvent(event);
}

int TParaGrid::SizingColumnAt(const QPoint &pos) const
{
    const int fixedHeight = FixedHeight();
    // Drag handles exist only within the fixed rows, which stand in for the hidden header.
    if (fixedHeight == 0 || pos.y() >= fixedHeight)
        return -1;
    for (int col = 0; col < ColCount(); ++col) {
        const int border = visualRect(m_model->index(0, col)).left() + columnWidth(col);
        // A border scrolled beneath the fixed columns is no handle.
        if (col >= ShownFixedCols() && border <= FixedWidth())
            continue;
        // Within 3 pixels of a column's right border: with a border at 150, x from 147 to 153
        // picks that column, and the leftmost match wins.
        if (std::abs(pos.x() - border) <= 3)
            return col;
    }
    return -1;
}

void TParaGrid::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // Only a left-button press on a handle starts a drag; any other press goes to the view.
    m_sizingCol = event->button() == Qt::LeftButton ? SizingColumnAt(pos) : -1;
    if (m_sizingCol < 0) {
        QTableView::mousePressEvent(event);
        return;
    }
    m_sizingStartX = pos.x();
    m_sizingStartWidth = columnWidth(m_sizingCol);
    event->accept();
}

void TParaGrid::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_sizingCol >= 0) {
        // The dragged width is kept, never below 5, so later fits leave the column as dragged.
        KeepColumnWidth(m_sizingCol, std::max(m_sizingStartWidth + pos.x() - m_sizingStartX, 5));
        event->accept();
        return;
    }
    // The split cursor shows over a handle while no drag is running.
    if (SizingColumnAt(pos) >= 0)
        viewport()->setCursor(Qt::SplitHCursor);
    else
        viewport()->unsetCursor();
    QTableView::mouseMoveEvent(event);
}

void TParaGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_sizingCol >= 0) {
        m_sizingCol = -1;
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void TParaGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex cur = currentIndex();
    try {
        // A double click on the current cell steps it; the view still gets the event, which may
        // open an editor.
        if (cur.isValid() && indexAt(event->position().toPoint()) == cur)
            StepCell(cur.column(), cur.row(), StepKey::DoubleClick);
    } catch (const std::exception &e) {
        qWarning("TParaGrid: %s", e.what());
    }
    QTableView::mouseDoubleClickEvent(event);
}

void TParaGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // A closed editor lives on until it is deleted; it must not be committed again.
    if (editor == m_editor) {
        m_editor = nullptr;
        // Escape: the cell gets back the text it had when the editor opened.
        if (hint == QAbstractItemDelegate::RevertModelCache && m_editorCell.isValid())
            SetCell(m_editorCell.column(), m_editorCell.row(), m_editorStartText);
    }
    const bool tab = hint == QAbstractItemDelegate::EditNextItem
                  || hint == QAbstractItemDelegate::EditPreviousItem;
    if (!tab) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    // Tab moves on and edits the next cell, unless leaving this one was refused.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    const QModelIndex next = moveCursor(hint == QAbstractItemDelegate::EditNextItem ? MoveNext
                                                                                    : MovePrevious,
                                        Qt::NoModifier);
    if (!next.isValid())
        return;
    setCurrentIndex(next);
    if (currentIndex() == next && (next.flags() & Qt::ItemIsEditable))
        edit(next);
}

void TParaGrid::FitColumnWidths()
{
    m_widths.Fit();
}

void TParaGrid::KeepColumnWidth(int col, int width)
{
    m_widths.Keep(col, width);
}

QSize TParaGrid::sizeHint() const
{
    // Room for every column at its least width.
    int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    for (int col = 0; col < ColCount(); ++col)
        width += m_widths.Least(col);
    return QSize(width, QTableView::sizeHint().height());
}

void TParaGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // Each resize fits the columns into the new room.
    FitColumnWidths();
}

void TParaGrid::Print(const QStringList &headerLines, int fontSize, QPrinter &printer)
{
    // An open entry is committed and checked before printing, so the printout shows it.
    CommitEdit();
    struct CursorBack
    {
        Qt::CursorShape shape = ScreenCursor();
        // Puts the cursor back when the function ends, also when the printout throws.
        ~CursorBack() { SetScreenCursor(shape); }
    } cursorBack;
    SetScreenCursor(Qt::WaitCursor);
    GridPrintout(*this, fontSize).Print(headerLines, printer);
}

void TParaGrid::LoadFromFile(const QString &fileName, const QString &model, const QString &names)
{
    const QString refused = LoadGridFile(fileName, model, names);
    // A non-empty text from the load is why the file was refused, shown as a warning.
    if (!refused.isEmpty())
        QMessageBox::warning(this, QApplication::applicationName(), refused);
}

void TParaGrid::CopyTableToClipboard()
{
    QApplication::clipboard()->setText(TableText());
}

void TParaGrid::PasteBlock(int col, int row)
{
    // The clipboard text is pasted as a block starting at the given cell.
    PasteText(col, row, QApplication::clipboard()->text());
}
