#include "KurvenParam32.h"

#include "ClientTexts.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

constexpr std::array<int, TKurvenParam32::ColumnCount> Weights = {80, 60, 40, 40, 80, 80, 80, 25, 45, 45};
constexpr int WeightSum = 575;
constexpr std::array<KurvenKind, TKurvenParam32::ColumnCount> Kinds = {
    KurvenKind::Text,   KurvenKind::Text,   KurvenKind::Check, KurvenKind::Check,  KurvenKind::Number,
    KurvenKind::Number, KurvenKind::Number, KurvenKind::Auto,  KurvenKind::Colour, KurvenKind::Style};
enum Column { ColName, ColUnit, ColShown, ColLog, ColLow, ColHigh, ColReference, ColAuto, ColColour, ColStyle };

QString Fixed82(float value)
{
    return FormatFixed(value, 2);   // "%8.2f" trimmed
}

int IntegerOr0(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

int CheckedInteger(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        throw std::invalid_argument(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return v;
}

float CheckedNumber(const QString &text)
{
    const auto v = CellNumber(text);
    if (!v)
        throw std::invalid_argument(QStringLiteral("'%1' is not a valid floating point value").arg(text).toStdString());
    return *v;
}

} // namespace

void DrawCurveStyleSample(QPainter &p, const TCurveStyle &style, int left, int s, int v, int a, int barTop)
{
    const auto x = [&](int k) { return left + k * s; };
    switch (style.Mark) {
    case mkLine:
        p.drawPolyline(QPolygon({QPoint(x(1), v), QPoint(x(2), v - a), QPoint(x(3), v + a), QPoint(x(4), v)}));
        break;
    case mkSteps:
        p.drawPolyline(QPolygon({QPoint(x(1), v), QPoint(x(2), v), QPoint(x(2), v - a), QPoint(x(3), v - a),
                                 QPoint(x(3), v + a), QPoint(x(4), v + a)}));
        break;
    case mkCircles:
    case mkSquares: {
        QPen pen = p.pen();
        pen.setWidth(1);
        p.setPen(pen);
        const int h = style.Width;
        for (int k = 1; k <= 4; ++k) {
            const QRect r(x(k) - h, v - h, 2 * h, 2 * h);
            if (style.Mark == mkCircles)
                p.drawEllipse(r);
            else
                p.drawRect(r);
        }
        break;
    }
    case mkBars:
        for (int k = 1; k <= 4; ++k)
            p.drawLine(x(k), v + a, x(k), k % 2 == 1 ? barTop : v);
        break;
    }
}

KurvenKind KurvenKindOf(int col)
{
    return Kinds.at(size_t(col));
}

QString KurvenKindName(KurvenKind kind)
{
    static const char *const names[] = {"zeich", "zahl", "Farbe", "Typ", "Haken", "auto"};
    return QString::fromLatin1(names[int(kind)]);
}

QString SteppedCellText(const QString &text, bool blank, int count)
{
    const int v = NonNegativeMod(IntegerOr0(text), count);
    return QString::number((v + (blank ? 1 : count - 1)) % count);
}

std::optional<float> CellNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || NormalizeNumberText(trimmed) == QLatin1String("NK"))
        return std::nullopt;
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = locale.toDouble(NormalizeNumberText(trimmed), &ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
        return std::nullopt;
    return float(v);
}

// Asks the grid before the current cell moves; fixed cells never become current.
class KurvenParamSelection : public QItemSelectionModel
{
public:
    KurvenParamSelection(TKurvenParam32 &grid, QAbstractItemModel *model)
        : QItemSelectionModel(model, &grid), m_grid(grid)
    {
    }

    void setCurrentIndex(const QModelIndex &index, QItemSelectionModel::SelectionFlags command) override
    {
        if (index.isValid() && index != currentIndex()
            && (index.row() < 1 || index.column() < TKurvenParam32::FixedColumns
                || !m_grid.Leave(index.column(), index.row())))
            return;
        QItemSelectionModel::setCurrentIndex(index, command);
    }

private:
    TKurvenParam32 &m_grid;
};

class KurvenParamDelegate : public QStyledItemDelegate
{
public:
    explicit KurvenParamDelegate(TKurvenParam32 &grid) : QStyledItemDelegate(&grid), m_grid(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        m_grid.m_editor = editor;
        return editor;
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const KurvenKind kind = KurvenKindOf(index.column());
        if (index.row() < 1 || kind == KurvenKind::Text || kind == KurvenKind::Number) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        p->save();
        try {
            PaintCell(*p, option.rect, kind, index.data().toString());
        } catch (const std::exception &) {
            // No message box while painting: the error goes to the log.
            qWarning("ERROR: %d %d %s", index.column(), index.row(), qPrintable(KurvenKindName(kind)));
        }
        p->restore();
    }

private:
    void PaintCell(QPainter &p, const QRect &r, KurvenKind kind, const QString &text) const
    {
        p.fillRect(r, Qt::white);
        p.setPen(Qt::black);
        const int left = r.left();
        const int top = r.top();
        switch (kind) {
        case KurvenKind::Colour:
            p.fillRect(r.adjusted(4, 4, -4, -4),
                       QColor(CurvePalette.at(size_t(NonNegativeMod(IntegerOr0(text), int(CurvePalette.size()))))));
            break;
        case KurvenKind::Style: {
            const TCurveStyle &style = CurveStyles.at(size_t(NonNegativeMod(IntegerOr0(text), int(CurveStyles.size()))));
            p.setPen(QPen(Qt::blue, style.Width, style.Pen));
            const int s = int(std::nearbyint(r.width() / 5.0));
            const int a = int(std::nearbyint(r.height() / 5.0));
            DrawCurveStyleSample(p, style, left, s, top + 2 + int(std::nearbyint(r.height() / 2.0)), a, top + 2 + a);
            break;
        }
        case KurvenKind::Check:
            if (text == QLatin1String("1")) {
                const int m = r.width() / 2;
                p.setPen(QPen(Qt::black, 3));
                p.drawLine(left + m - 2, top + 10, left + m, top + 18);
                p.setPen(QPen(Qt::black, 2));
                p.drawPolyline(QPolygon({QPoint(left + m, top + 18), QPoint(left + m + 5, top + 5),
                                         QPoint(left + m + 8, top + 3)}));
            }
            break;
        case KurvenKind::Auto: {
            const int radius = r.height() / 3;
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x00, 0x80, 0x00));
            p.drawEllipse(r.center(), radius, radius);
            p.setBrush(Qt::red);
            const int inner = m_grid.m_pressed ? radius / 3 : radius / 2;
            p.drawEllipse(r.center(), inner, inner);
            m_grid.m_pressed = false;
            break;
        }
        default:
            break;
        }
    }

    TKurvenParam32 &m_grid;
};

TKurvenParam32::TKurvenParam32(QWidget *parent) : QTableWidget(2, ColumnCount, parent)
{
    QItemSelectionModel *standard = selectionModel();
    setSelectionModel(new KurvenParamSelection(*this, model()));
    delete standard;
    setItemDelegate(new KurvenParamDelegate(*this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(20);
    horizontalHeader()->setDefaultSectionSize(30);
    horizontalHeader()->setMinimumSectionSize(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFont(QFont(QStringLiteral("Arial"), 8));
    resize(500, 100);
    for (int c = 0; c < ColumnCount; ++c)
        SetCell(c, 0, LoadText(CaptionBaseOf(laGer) + KurveTextId::ParamCaptions + c));
    SetRowDefaults(1);
    setToolTip(HintText(KurveTextId::ParamDesignHint));
    m_entryText = Cell(m_editCol, m_editRow);
    SetCurrentCell(ColShown, 1);
    // The remembered cell stays (1, 1) until the first move.
    m_editCol = ColUnit;
    m_editRow = 1;
    m_entryText = Cell(m_editCol, m_editRow);
}

void TKurvenParam32::SetLanguage(TLanguage language)
{
    m_language = language;
    setToolTip(LoadText(CaptionBaseOf(language) + 20000 + KurveTextId::ParamHint));
}

QString TKurvenParam32::Cell(int col, int row) const
{
    const QTableWidgetItem *cell = item(row, col);
    return cell ? cell->text() : QString();
}

void TKurvenParam32::SetCell(int col, int row, const QString &text)
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        throw std::out_of_range("TKurvenParam32: cell outside the grid");
    QTableWidgetItem *cell = item(row, col);
    if (!cell) {
        cell = new QTableWidgetItem;
        const bool fixed = row < 1 || col < FixedColumns;
        const KurvenKind kind = KurvenKindOf(col);
        Qt::ItemFlags flags = Qt::ItemIsEnabled;
        if (!fixed)
            flags |= Qt::ItemIsSelectable;
        if (!fixed && kind == KurvenKind::Number)
            flags |= Qt::ItemIsEditable;
        cell->setFlags(flags);
        if (fixed)
            cell->setBackground(palette().button());
        setItem(row, col, cell);
    }
    cell->setText(text);
}

void TKurvenParam32::SetCurrentCell(int col, int row)
{
    if (row >= 1 && row < rowCount() && col >= FixedColumns && col < columnCount())
        setCurrentCell(row, col);
}

void TKurvenParam32::SetRowDefaults(int row)
{
    for (int c = 0; c < ColumnCount; ++c)
        SetCell(c, row, QStringLiteral("0"));
    SetCell(ColName, row, QStringLiteral("KAN%1").arg(row));
}

void TKurvenParam32::AdjustColumns()
{
    // The client width, also before the grid was laid out.
    const int w = std::max(contentsRect().width() - verticalScrollBar()->sizeHint().width(), 300);
    for (int c = 0; c < columnCount() && c < ColumnCount; ++c) {
        setColumnWidth(c, Weights.at(size_t(c)) * (w - columnCount()) / WeightSum);
        SetCell(c, 0, LoadText(CaptionBaseOf(m_language) + KurveTextId::ParamCaptions + c));
    }
}

void TKurvenParam32::SetCurveCount(int n)
{
    if (n <= 0 || n >= 10000)
        return;
    CloseOpenEditor();
    const int old = rowCount();
    setRowCount(n + 1);
    for (int r = old; r <= n; ++r)
        SetRowDefaults(r);
    // A shrink may have removed the remembered cell.
    if (m_editRow >= rowCount()) {
        m_editCol = std::max(currentColumn(), int(ColUnit));
        m_editRow = std::max(currentRow(), 1);
        m_entryText = Cell(m_editCol, m_editRow);
    }
}

void TKurvenParam32::SetKurvenRec(int index, const TKurvenRec &record)
{
    const int row = index + 1;
    SetCell(ColName, row, record.Name);
    SetCell(ColUnit, row, record.Unit);
    SetCell(ColShown, row, record.Shown ? QStringLiteral("1") : QStringLiteral("0"));
    SetCell(ColLog, row, record.Log ? QStringLiteral("1") : QStringLiteral("0"));
    SetCell(ColLow, row, Fixed82(record.Low));
    SetCell(ColHigh, row, Fixed82(record.High));
    SetCell(ColReference, row, Fixed82(record.Reference));
    SetCell(ColColour, row, QString::number(NonNegativeMod(record.Colour, int(CurvePalette.size()))));
    SetCell(ColStyle, row, QString::number(NonNegativeMod(record.Style, int(CurveStyles.size()))));
}

TKurvenRec TKurvenParam32::GetKurvenRec(int index) const
{
    const int row = index + 1;
    if (row < 1 || row >= rowCount())
        throw std::out_of_range("TKurvenParam32: curve outside the grid");
    TKurvenRec r;
    r.Name = Cell(ColName, row).left(20);
    r.Unit = Cell(ColUnit, row).left(4);
    r.Shown = CheckedInteger(Cell(ColShown, row)) != 0;
    r.Log = CheckedInteger(Cell(ColLog, row)) != 0;
    r.Low = CheckedNumber(Cell(ColLow, row));
    r.High = CheckedNumber(Cell(ColHigh, row));
    r.Reference = CheckedNumber(Cell(ColReference, row));
    r.Colour = IntegerOr0(Cell(ColColour, row));
    r.Style = IntegerOr0(Cell(ColStyle, row));
    r.MaxSeen = r.MinSeen = 0;
    return r;
}

void TKurvenParam32::SetRange(int index, float low, float high)
{
    SetCell(ColLow, index + 1, Fixed82(low));
    SetCell(ColHigh, index + 1, Fixed82(high));
}

void TKurvenParam32::CopyRow(int source, int first, int last)
{
    if (source <= 0 || source >= rowCount())
        return;
    // Row 0 holds the captions and is never overwritten.
    for (int r = std::max(first, 1); r < rowCount() && r <= last; ++r)
        for (int c = 0; c < columnCount(); ++c)
            SetCell(c, r, Cell(c, source));
}

void TKurvenParam32::FillRow(int row, const QString &text)
{
    for (int c = 0; c < columnCount(); ++c)
        SetCell(c, row, text);
}

void TKurvenParam32::FillColumn(int col, const QString &text)
{
    for (int r = 1; r < rowCount(); ++r)
        SetCell(col, r, text);
}

// --- leaving cells ---

void TKurvenParam32::CloseOpenEditor()
{
    if (QWidget *editor = m_editor) {
        m_editor = nullptr;
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool TKurvenParam32::CommitEdit()
{
    return Leave(currentColumn(), currentRow());
}

bool TKurvenParam32::Leave(int col, int row)
{
    try {
        CloseOpenEditor();      // its text is the entry to check
        const bool remembered = m_editRow >= 1 && m_editRow < rowCount() && m_editCol < columnCount();
        if (remembered && KurvenKindOf(m_editCol) == KurvenKind::Number) {
            const QString text = Cell(m_editCol, m_editRow);
            if (!CellNumber(text)) {
                SetCell(m_editCol, m_editRow, m_entryText);
                DoError(text);
                return false;
            }
            SetCell(m_editCol, m_editRow, NormalizeNumberText(text.trimmed()));
        }
        if (remembered && Cell(m_editCol, m_editRow) != m_entryText)
            DoChange(m_editRow);
        m_editCol = col;
        m_editRow = row;
        m_entryText = Cell(col, row);
    } catch (const std::exception &e) {
        qWarning("TKurvenParam32: %s", e.what());
    }
    return true;
}

// --- keys and clicks ---

void TKurvenParam32::ActOnCell(int col, int row, bool blank)
{
    switch (KurvenKindOf(col)) {
    case KurvenKind::Colour:
        SetCell(col, row, SteppedCellText(Cell(col, row), blank, int(CurvePalette.size())));
        break;
    case KurvenKind::Style:
        SetCell(col, row, SteppedCellText(Cell(col, row), blank, int(CurveStyles.size())));
        break;
    case KurvenKind::Check:
        SetCell(col, row, QString::number(NonNegativeMod(IntegerOr0(Cell(col, row)) + 1, 2)));
        DoChange(row);
        break;
    case KurvenKind::Auto:
        m_pressed = true;
        DoNorm(row);
        viewport()->update(visualRect(model()->index(row, col)));
        break;
    default:
        break;
    }
}

void TKurvenParam32::keyPressEvent(QKeyEvent *event)
{
    try {
        const int col = currentColumn();
        const int row = currentRow();
        // Characters only, as a key press of the original grid sees them; Tab and Enter move.
        const QString text = event->text();
        const bool character = !text.isEmpty() && text.at(0) >= QLatin1Char(' ') && event->key() != Qt::Key_Tab
                               && event->key() != Qt::Key_Backtab;
        if (row >= 1 && col >= FixedColumns && character) {
            const KurvenKind kind = KurvenKindOf(col);
            if (kind != KurvenKind::Text && kind != KurvenKind::Number) {
                ActOnCell(col, row, event->key() == Qt::Key_Space);
                event->accept();
                return;
            }
        }
        QTableWidget::keyPressEvent(event);
    } catch (const std::exception &e) {
        qWarning("TKurvenParam32: %s", e.what());
    }
}

void TKurvenParam32::mouseDoubleClickEvent(QMouseEvent *event)
{
    try {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid() && index.row() >= 1 && index.column() >= FixedColumns) {
            const KurvenKind kind = KurvenKindOf(index.column());
            if (kind != KurvenKind::Text && kind != KurvenKind::Number) {
                SetCurrentCell(index.column(), index.row());
                if (currentIndex() == index)
                    ActOnCell(index.column(), index.row(), true);
                event->accept();
                return;
            }
        }
        QTableWidget::mouseDoubleClickEvent(event);
    } catch (const std::exception &e) {
        qWarning("TKurvenParam32: %s", e.what());
    }
}

void TKurvenParam32::paintEvent(QPaintEvent *event)
{
    emit OnPaint();
    QTableWidget::paintEvent(event);
}

void TKurvenParam32::DoChange(int row)
{
    emit OnChange(row - 1);
}

void TKurvenParam32::DoError(const QString &text)
{
    emit OnError(text);
}

void TKurvenParam32::DoNorm(int row)
{
    emit OnNorm(row - 1);
}
