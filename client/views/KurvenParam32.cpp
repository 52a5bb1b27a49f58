#include "KurvenParam32.h"

#include "ClientTexts.h"

#include <QPainter>
#include <QScrollBar>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>

namespace {

// The weights add up to WeightSum (575) and are indexed like Column and Kinds.
constexpr std::array<int, TKurvenParam32::ColumnCount> Weights = {80, 60, 40, 40, 80, 80, 80, 25, 45, 45};
constexpr int WeightSum = 575;
constexpr std::array<KurvenKind, TKurvenParam32::ColumnCount> Kinds = {
    KurvenKind::Text,   KurvenKind::Text,   KurvenKind::Check, KurvenKind::Check,  KurvenKind::Number,
    KurvenKind::Number, KurvenKind::Number, KurvenKind::Auto,  KurvenKind::Colour, KurvenKind::Style};
enum Column { ColName, ColUnit, ColShown, ColLog, ColLow, ColHigh, ColReference, ColAuto, ColColour, ColStyle };

constexpr int CaptionMargin = 6;   // the cell's text inset and a little air

using CurveColumnWidths = std::array<int, TKurvenParam32::ColumnCount>;

// What each column needs at least in room pixels: its caption's width; a number column also keeps
// its weighted width, which its values need.
CurveColumnWidths LeastWidths(int room, const CurveColumnWidths &captions)
{
    CurveColumnWidths least{};
    for (size_t c = 0; c < least.size(); ++c)
        least.at(c) = Kinds.at(c) == KurvenKind::Number ? std::max(captions.at(c), Weights.at(c) * room / WeightSum)
                                                         : captions.at(c);
    return least;
}

int Sum(const CurveColumnWidths &widths)
{
    return std::accumulate(widths.begin(), widths.end(), 0);
}

// The widths for room pixels by the weights. Where that would cut a caption and the least widths
// fit in room, a column too narrow is held at its least width and the others share the rest by
// their weights.
CurveColumnWidths WeightedWidths(int room, const CurveColumnWidths &captions)
{
    const CurveColumnWidths least = LeastWidths(room, captions);
    const bool fits = Sum(least) <= room;
    std::array<bool, TKurvenParam32::ColumnCount> held{};
    CurveColumnWidths widths{};
    // Each pass holds any newly too-narrow column at its least width and shares the rest by the
    // remaining weights, until no column changes: a caption of 60 pixels in a column of weight 40
    // with room 575 holds it at 60, and the name column gets 80 * 515 / 535 = 77; the truncated
    // widths may add up to a few pixels less than room.
    for (bool changed = true; changed;) {
        changed = false;
        int rest = room, weights = 0;
        for (size_t c = 0; c < widths.size(); ++c) {
            if (held.at(c))
                rest -= least.at(c);
            else
                weights += Weights.at(c);
        }
        for (size_t c = 0; c < widths.size(); ++c) {
            widths.at(c) = held.at(c) ? least.at(c) : Weights.at(c) * rest / weights;
            if (fits && !held.at(c) && widths.at(c) < least.at(c)) {
                held.at(c) = true;
                changed = true;
            }
        }
    }
    return widths;
}

// The least room in which WeightedWidths gives every caption its width.
int CaptionRoom(const CurveColumnWidths &captions)
{
    int text = 0, numberWeights = 0;
    for (size_t c = 0; c < captions.size(); ++c) {
        if (Kinds.at(c) == KurvenKind::Number)
            numberWeights += Weights.at(c);
        else
            text += captions.at(c);
    }
    // The starting guess leaves room for every caption and for the text captions beside the number
    // columns' share; the loop then widens it until the least widths fit.
    int room = std::max(Sum(captions), text * WeightSum / (WeightSum - numberWeights));
    while (Sum(LeastWidths(room, captions)) > room)   // the weighted widths are truncated
        ++room;
    return room;
}

QString Fixed82(float value)
{
    return FormatFixed(value, 2);   // "%8.2f" trimmed
}

int IntegerOr0(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    // Surrounding whitespace is ignored, and text that is not a whole number gives 0.
    return ok ? v : 0;
}

int CheckedInteger(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    // Unlike IntegerOr0, a bad integer throws std::invalid_argument naming the cell text.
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
    // The sample has four points, left + s to left + 4s, around row v with amplitude a; in the bar
    // style the odd bars reach barTop and the even ones end at v.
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
    // A blank step moves forward one, and any other step moves back one, wrapping within count:
    // with count 8, "7" forward gives "0" and "0" back gives "7"; unparsable text counts as 0.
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
    // Group separators are rejected, and a number that is not finite or lies beyond float's range
    // gives no value, like empty text.
    const double v = locale.toDouble(NormalizeNumberText(trimmed), &ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
        return std::nullopt;
    return float(v);
}

namespace {

// The column types the grid knows the cells by: typed into without a mask, or stepped.
uint8_t ColumnType(KurvenKind kind)
{
    switch (kind) {
    case KurvenKind::Text:
    case KurvenKind::Number:
        return ColFree;
    case KurvenKind::Check:
        return ColCheck;
    default:
        return ColList;
    }
}

} // namespace

TKurvenParam32::TKurvenParam32(QWidget *parent) : TParaGrid(parent)
{
    std::vector<TParaTabStyle> styles(ColumnCount);
    for (int c = 0; c < ColumnCount; ++c)
        styles.at(size_t(c)).ParaColumnType = ColumnType(KurvenKindOf(c));
    SetColumns(styles, QString());
    SetFixedCols(FixedColumns);
    // Two rows: the captions and one curve with its defaults.
    SetRowCount(2);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    resize(500, 100);
    for (int c = 0; c < ColumnCount; ++c)
        SetCell(c, 0, Caption(c));
    SetRowDefaults(1);
    setToolTip(HintText(KurveTextId::ParamDesignHint));
    SetCurrentCell(ColShown, 1);
    SelectCell(ColUnit, 1);     // the remembered cell stays (1, 1) until the first move
    connect(this, qOverload<int, int, const QString &>(&TParaGrid::OnChange), this,
            [this](int, int row, const QString &) { DoChange(row); });
}

void TKurvenParam32::SetLanguage(TLanguage language)
{
    m_language = language;
    setToolTip(LoadText(CaptionBaseOf(language) + 20000 + KurveTextId::ParamHint));
    // The tooltip text is taken from the language's caption base.
    updateGeometry();   // the captions' width
}

void TKurvenParam32::SetRowDefaults(int row)
{
    for (int c = 0; c < ColumnCount; ++c)
        SetCell(c, row, QStringLiteral("0"));
    // Every cell starts as "0", and the name becomes KAN followed by the row number.
    SetCell(ColName, row, QStringLiteral("KAN%1").arg(row));
}

QString TKurvenParam32::Caption(int col) const
{
    return LoadText(CaptionBaseOf(m_language) + KurveTextId::ParamCaptions + col);
}

CurveColumnWidths TKurvenParam32::CaptionWidths() const
{
    CurveColumnWidths widths{};
    for (size_t c = 0; c < widths.size(); ++c)
        widths.at(c) = fontMetrics().horizontalAdvance(Caption(int(c))) + CaptionMargin;
    return widths;
}

void TKurvenParam32::AdjustColumns()
{
    // The client width, also before the grid was laid out.
    const int w = std::max(contentsRect().width() - verticalScrollBar()->sizeHint().width(), 300);
    // One pixel per column is kept back, and the room never drops below 300 minus that.
    const CurveColumnWidths widths = WeightedWidths(w - ColCount(), CaptionWidths());
    for (int c = 0; c < ColCount() && c < ColumnCount; ++c) {
        KeepColumnWidth(c, widths.at(size_t(c)));
        // The captions are written again, so a change of language shows after the next resize.
        SetCell(c, 0, Caption(c));
    }
}

QSize TKurvenParam32::minimumSizeHint() const
{
    // Wide enough for every caption whole.
    const int client = CaptionRoom(CaptionWidths()) + ColCount();
    return TParaGrid::minimumSizeHint().expandedTo(
        QSize(client + verticalScrollBar()->sizeHint().width() + 2 * frameWidth(), 0));
}

void TKurvenParam32::resizeEvent(QResizeEvent *event)
{
    // Also when the window grew while the grid's page was hidden: the page is laid out only
    // when it shows.
    TParaGrid::resizeEvent(event);
    AdjustColumns();
}

void TKurvenParam32::SetCurveCount(int n)
{
    // Only 1 to 9999 curves are accepted; a pending edit is committed first so it lands in the old
    // rows, and only the rows added get defaults.
    if (n <= 0 || n >= 10000)
        return;
    CommitEdit();
    const int old = RowCount();
    SetRowCount(n + 1);
    for (int r = old; r <= n; ++r)
        SetRowDefaults(r);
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
    // Colour and style are wrapped into their tables, so a negative index still names an entry: -1
    // with a palette of 16 entries shows 15.
    SetCell(ColColour, row, QString::number(NonNegativeMod(record.Colour, int(CurvePalette.size()))));
    SetCell(ColStyle, row, QString::number(NonNegativeMod(record.Style, int(CurveStyles.size()))));
}

TKurvenRec TKurvenParam32::GetKurvenRec(int index) const
{
    const int row = index + 1;
    // Index 0 is row 1; an index outside the data rows throws std::out_of_range.
    if (row < 1 || row >= RowCount())
        throw std::out_of_range("TKurvenParam32: curve outside the grid");
    TKurvenRec r;
    // The name is cut to 20 characters and the unit to 4; the flags and numbers throw on bad text,
    // while colour and style fall back to 0.
    r.Name = Cell(ColName, row).left(20);
    r.Unit = Cell(ColUnit, row).left(4);
    r.Shown = CheckedInteger(Cell(ColShown, row)) != 0;
    r.Log = CheckedInteger(Cell(ColLog, row)) != 0;
    r.Low = CheckedNumber(Cell(ColLow, row));
    r.High = CheckedNumber(Cell(ColHigh, row));
    r.Reference = CheckedNumber(Cell(ColReference, row));
    r.Colour = IntegerOr0(Cell(ColColour, row));
    r.Style = IntegerOr0(Cell(ColStyle, row));
    // The seen extremes are not stored in the grid and come back as 0.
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
    // The source must be a data row, and the targets are clipped to the data rows.
    if (source <= 0 || source >= RowCount())
        return;
    // Row 0 holds the captions and is never overwritten.
    for (int r = std::max(first, 1); r < RowCount() && r <= last; ++r)
        for (int c = 0; c < ColCount(); ++c)
            SetCell(c, r, Cell(c, source));
}

void TKurvenParam32::FillRow(int row, const QString &text)
{
    // No row check is made, so the caption row can be filled as well.
    for (int c = 0; c < ColCount(); ++c)
        SetCell(c, row, text);
}

// --- checks, steps and cells ---

std::optional<QString> TKurvenParam32::CheckCell(int col, const QString &text) const
{
    // Other columns take the text as typed; a number cell gives no value when the text is
    // rejected, and otherwise gives its normalized, trimmed form.
    if (KurvenKindOf(col) != KurvenKind::Number)
        return text;
    if (!CellNumber(text))
        return std::nullopt;
    return NormalizeNumberText(text.trimmed());
}

bool TKurvenParam32::StepCell(int col, int row, StepKey key)
{
    if (!IsDataCell(col, row))
        return false;
    // Every key except StepKey::OtherKey steps forward.
    const bool blank = key != StepKey::OtherKey;
    switch (KurvenKindOf(col)) {
    case KurvenKind::Colour:
        SetCell(col, row, SteppedCellText(Cell(col, row), blank, int(CurvePalette.size())));
        return true;
    case KurvenKind::Style:
        SetCell(col, row, SteppedCellText(Cell(col, row), blank, int(CurveStyles.size())));
        return true;
    case KurvenKind::Check:
        // The tick toggles between 0 and 1 and reports the row at once, while colour and style
        // changes send no OnChange from here.
        SetCell(col, row, QString::number(NonNegativeMod(IntegerOr0(Cell(col, row)) + 1, 2)));
        DoChange(row);
        return true;
    case KurvenKind::Auto:
        // The flag makes the next paint of the cell draw a smaller inner dot; OnNorm carries the
        // curve index.
        m_pressed = true;
        DoNorm(row);
        viewport()->update(visualRect(model()->index(row, col)));
        return true;
    default:
        return false;
    }
}

void TKurvenParam32::PaintSteppedCell(QPainter &p, const QRect &r, int col, int row, bool)
{
    const KurvenKind kind = KurvenKindOf(col);
    p.fillRect(r, Qt::white);
    p.setPen(Qt::black);
    const int left = r.left();
    const int top = r.top();
    try {
        const QString text = Cell(col, row);
        switch (kind) {
        case KurvenKind::Colour:
            p.fillRect(r.adjusted(4, 4, -4, -4),
                       QColor(CurvePalette.at(size_t(NonNegativeMod(IntegerOr0(text), int(CurvePalette.size()))))));
            break;
        case KurvenKind::Style: {
            const TCurveStyle &style = CurveStyles.at(size_t(NonNegativeMod(IntegerOr0(text), int(CurveStyles.size()))));
            p.setPen(QPen(Qt::blue, style.Width, style.Pen));
            // The style sample spreads its four points over fifths of the cell width, with an
            // amplitude of a fifth of its height.
            const int s = int(std::nearbyint(r.width() / 5.0));
            const int a = int(std::nearbyint(r.height() / 5.0));
            DrawCurveStyleSample(p, style, left, s, top + 2 + int(std::nearbyint(r.height() / 2.0)), a, top + 2 + a);
            break;
        }
        case KurvenKind::Check:
            if (text == QLatin1String("1"))
                DrawCheckTick(p, left + r.width() / 2, top);
            break;
        case KurvenKind::Auto: {
            const int radius = r.height() / 3;
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x00, 0x80, 0x00));
            p.drawEllipse(r.center(), radius, radius);
            p.setBrush(Qt::red);
            // When pressed, the inner red dot is a third of the green disk's radius, and otherwise
            // half; clearing the flag keeps the pressed look for a single paint.
            const int inner = m_pressed ? radius / 3 : radius / 2;
            p.drawEllipse(r.center(), inner, inner);
            m_pressed = false;
            break;
        }
        default:
            break;
        }
    } catch (const std::exception &) {
        // No message box while painting: the error goes to the log.
        qWarning("ERROR: %d %d %s", col, row, qPrintable(KurvenKindName(kind)));
    }
}

void TKurvenParam32::paintEvent(QPaintEvent *event)
{
    // OnPaint goes out before the grid paints its cells.
    emit OnPaint();
    TParaGrid::paintEvent(event);
}

void TKurvenParam32::DoChange(int row)
{
    // Row r reports curve r - 1, the same numbering SetKurvenRec uses.
    emit OnChange(row - 1);
}

void TKurvenParam32::DoNorm(int row)
{
    emit OnNorm(row - 1);
}
