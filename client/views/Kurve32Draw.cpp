// Drawing of the chart: frame, bands with curves or relay tracks, scales, time axis and the
// diagnostic texts; the cached screen image and the value boxes.

#include "Kurve32.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>
#include <cmath>

namespace {

// Sets the referenced flag when built and clears it when destroyed, so DrawChart's m_busy is reset
// on every way out, the early return and a thrown exception included; the deleted copy leaves one
// guard per flag.
class BusyGuard
{
public:
    explicit BusyGuard(bool &flag) : m_flag(flag) { m_flag = true; }
    ~BusyGuard() { m_flag = false; }
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;

private:
    bool &m_flag;
};

// Text with its top-left corner at (x, y) on a box of the background colour.
void TextOut(QPainter &canvas, int x, int y, const QString &text, const QColor &textColour,
             const QColor &backColour)
{
    const QFontMetrics metrics = canvas.fontMetrics();
    // The box is as wide as the text's advance and as high as the font, and the baseline lies one
    // ascent below y, so y is the text's top edge.
    canvas.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), backColour);
    canvas.setPen(textColour);
    canvas.drawText(x, y + metrics.ascent(), text);
}

// Repeated points are left out: a zero-length segment makes the raster engine skip a pixel.
void Append(QPolygon &points, QPoint point)
{
    // Only the last point is compared, so a point equal to an earlier, non-adjacent one is still
    // added.
    if (points.isEmpty() || points.constLast() != point)
        points << point;
}

// Draws only a run of two or more points and clears the list in every case, so a lone point left
// before a gap is dropped and the next run starts empty.
void DrawPolyline(QPainter &canvas, QPolygon &points)
{
    if (points.size() > 1)
        canvas.drawPolyline(points);
    points.clear();
}

QColor FigureColour(const QColor &backColour)
{
    // A dark background (gray below 128) gets white figures and a light one black: black gives
    // gray 0 and white, white gives 255 and black.
    return qGray(backColour.rgb()) < 128 ? QColor(Qt::white) : QColor(Qt::black);
}

} // namespace

// The row counts from the chart top, so the percentage is the height above the bottom, truncated
// toward zero: height 200 and row 50 give "Y -> 75%"; a height of zero or less gives an empty
// text.
QString LevelBoxText(int row, int chartHeight)
{
    if (chartHeight <= 0)
        return QString();
    const double percent = double(chartHeight - row) / chartHeight * 100;
    return QStringLiteral("Y -> %1%").arg(int(std::trunc(percent)));
}

int TKurve32::CursorBoxWidth() const
{
    // The box takes a ninth of the width, rounded, except in kmZoom: a width of 900 gives 100,
    // which leaves ChartWidth() = 900 - 100 - 60 = 740.
    return m_kursorModus == kmZoom ? 0 : int(std::nearbyint(width() / 9.0));
}

int TKurve32::ChartHeight() const
{
    return height() - 20;
}

int TKurve32::ChartWidth() const
{
    return width() - CursorBoxWidth() - 60;
}

bool TKurve32::TimesAscending() const
{
    // Starting at 0, a visible time below zero also counts as out of order; equal neighbouring
    // times pass.
    TDateTime previous = 0;
    for (int i = 1; i <= m_visibleCount; ++i) {
        const TDateTime t = m_times.at(size_t(Slot(m_start + i)));
        if (t < previous)
            return false;
        previous = t;
    }
    return true;
}

int TKurve32::BandCount() const
{
    // The relay band counts as one band when m_relFrei is set and some relay bit is set; it counts
    // toward the MaxBands limit together with the shown curves.
    int n = m_relFrei && m_relay != 0 ? 1 : 0;
    for (int i = 0; i < m_maxKurven && n < MaxBands; ++i)
        if (m_curves.at(size_t(i)).Shown)
            ++n;
    return n;
}

int TKurve32::TimeToX(TDateTime t, int width) const
{
    // An empty or inverted time range maps every time to column 0; otherwise t is clamped into the
    // range and the position truncated: range 0 to 10, t 2.5 and width 400 give 100.
    if (!(m_tMax > m_tMin))
        return 0;
    t = std::clamp(t, m_tMin, m_tMax);
    return int((t - m_tMin) / (m_tMax - m_tMin) * width);
}

void TKurve32::ComputeSampleX(int width)
{
    // Either flag forces even spacing, which places position i at i * m_xStep - m_xStep / 2: 100
    // samples over 400 pixels give a step of 4, position 1 at 2, 100 at 398, and position 0, the
    // sample before the first, at -2.
    const bool even = m_equidistant || m_aequi;
    for (int i = 0; i <= m_visibleCount; ++i) {
        const size_t slot = size_t(Slot(m_start + i));
        m_x.at(slot) = even ? int(i * m_xStep - m_xStep / 2) : TimeToX(m_times.at(slot), width);
    }
}

void TKurve32::DrawChart(QPainter &canvas, int factor, int top, int left, int height, int width,
                         const QColor &lineColour, const QColor &backColour)
{
    // A call made while drawing is already under way draws nothing.
    if (m_busy)
        return;
    BusyGuard busy(m_busy);
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    QFont chartFont = canvas.font();
    chartFont.setPointSize(8);
    canvas.setFont(chartFont);
    // A factor below 1 would make pens and marks zero wide, so it is raised to 1.
    factor = std::max(factor, 1);

    // The background covers the whole control from the canvas origin, not only the chart
    // rectangle, and the frame lies one pixel outside the chart.
    canvas.fillRect(QRect(0, 0, this->width(), this->height()), backColour);
    canvas.setPen(QPen(lineColour, factor));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawPolygon(QPolygon({QPoint(left - 1, top - 1), QPoint(left + width + 1, top - 1),
                                 QPoint(left + width + 1, top + height + 1),
                                 QPoint(left - 1, top + height + 1)}));
    // A control narrower or lower than its margins has no chart to draw.
    if (width < 1 || height < 1 || m_visibleCount < 1) {
        canvas.restore();
        return;
    }
    // Outside the live display about one sample per pixel column is drawn: 2000 samples over 500
    // pixels give a step of 5, so 400 samples are drawn.
    m_drawStep = m_laufAnzeige ? 1 : m_visibleCount / width + 1;
    m_xStep = double(width) / m_visibleCount;
    m_tMin = m_times.at(size_t(Slot(m_start + 1)));
    m_tMax = m_times.at(size_t(Slot(m_start + m_visibleCount)));
    // The time range comes from the first and last visible slots; a first time not above zero, a
    // range not rising or any step backwards switches to even spacing.
    m_equidistant = !(m_tMin > 0 && m_tMin < m_tMax) || !TimesAscending();

    const int bands = BandCount();
    if (bands >= 1) {
        ComputeSampleX(width);
        // Stacked bands share the height by integer division, so leftover rows stay empty at the
        // bottom: 203 rows in 3 bands give 67 each and use 201.
        const int bandHeight = m_gestapelt ? height / bands : height;
        const bool withRelayBand = m_relFrei && m_relay != 0;
        const TYLinNorm linear;
        const TYLogNorm logarithmic;
        // k counts the bands drawn and i walks the curves; when relays are shown they take the
        // last band, k + 1 == bands, after the shown curves.
        for (int k = 0, i = 0; k < bands; ++i) {
            const bool relayBand = withRelayBand && k + 1 == bands;
            if (!relayBand && i >= m_maxKurven)
                break;
            if (!relayBand && !m_curves.at(size_t(i)).Shown)
                continue;
            const int bandTop = m_gestapelt ? top + k * bandHeight : top;
            const auto bandTopLine = [&] {
                canvas.setPen(QPen(lineColour, 1));
                canvas.drawLine(left, bandTop, left + width, bandTop);
            };
            if (relayBand) {
                bandTopLine();
                DrawRelayTracks(canvas, bandTop, left, bandHeight);
            } else {
                const TKurvenRec &curve = m_curves.at(size_t(i));
                // Each curve picks the logarithmic or the linear mapping; both objects live for
                // the whole loop, so the reference stays valid.
                const TYNorm &norm = curve.Log ? static_cast<const TYNorm &>(logarithmic) : linear;
                // A range the mapping rejects leaves the band blank.
                if (norm.RangeValid(curve.Low, curve.High)) {
                    bandTopLine();
                    DrawCurve(canvas, norm, curve, i, factor, bandTop, left, bandHeight, width);
                    // Stacked charts give every band its own scale; overlaid curves share one,
                    // drawn with the first band, and DrawScale then labels it in percent.
                    if (m_gestapelt || k == 0)
                        DrawScale(canvas, norm, curve, bandTop, left, bandHeight, width, lineColour,
                                  backColour);
                }
            }
            ++k;
        }
    }
    DrawTimeAxis(canvas, factor, top, left, height, width, lineColour, backColour);
    if (m_protokoll)
        DrawProtokoll(canvas);
    canvas.restore();
}

void TKurve32::DrawCurve(QPainter &canvas, const TYNorm &norm, const TKurvenRec &curve, int curveIndex,
                         int factor, int top, int left, int height, int width)
{
    const TCurveStyle &style = CurveStyles.at(size_t(curve.Style));
    const QColor colour(CurvePalette.at(size_t(curve.Colour)));
    const int bottom = top + height;
    const size_t stride = size_t(m_maxKurven);
    // The values are stored slot by slot with m_maxKurven floats per slot: with 8 curves, curve 2
    // of slot 3 is element 3 * 8 + 2 = 26.
    const auto value = [&](int slot) { return m_values.at(size_t(slot) * stride + size_t(curveIndex)); };
    const auto row = [&](float v) { return top + norm.Map(height, v, curve.Low, curve.High); };
    const auto column = [&](int slot) { return left + m_x.at(size_t(slot)); };
    const int step = std::max(m_drawStep, 1);

    const QPen pen(colour, style.Width * factor, style.Pen);
    QPolygon points;
    points.reserve(m_visibleCount / step * 2 + 2);
    switch (style.Mark) {
    case mkLine:
    case mkSteps: {
        canvas.setPen(pen);
        const float first = value(m_start);
        // The line starts at the left edge at the level of slot m_start, the sample just before
        // the first visible one; a gap there starts it at the band bottom.
        int level = first >= GapValue ? bottom : row(first);
        points << QPoint(left, level);
        for (int o = 0; o < m_visibleCount; o += step) {
            const int slot = Slot(m_start + o + 1);
            const float v = value(slot);
            const int x = column(slot);
            // A value at or above GapValue is a gap: the run so far is drawn, and a new run starts
            // at the band bottom in this column, so the next sample rises from the bottom.
            if (v >= GapValue) {
                DrawPolyline(canvas, points);
                level = bottom;
                points << QPoint(x, level);
                continue;
            }
            // A step first goes across at the old level and then up or down: old level 50 and a
            // new sample at x 10, row 30 add (10, 50) and (10, 30).
            if (style.Mark == mkSteps)
                Append(points, QPoint(x, level));
            level = row(v);
            Append(points, QPoint(x, level));
        }
        DrawPolyline(canvas, points);
        break;
    }
    case mkCircles:
    case mkSquares: {
        canvas.setPen(QPen(colour, factor));
        canvas.setBrush(Qt::NoBrush);
        // d is half the mark's size: a circle of radius d or a square of side 2d around the
        // sample.
        const int d = style.Width * factor;
        for (int o = 0; o < m_visibleCount; o += step) {
            const int slot = Slot(m_start + o + 1);
            const float v = value(slot);
            if (v >= GapValue)
                continue;
            const QPoint centre(column(slot), row(v));
            if (style.Mark == mkCircles)
                canvas.drawEllipse(centre, d, d);
            else
                canvas.drawRect(centre.x() - d, centre.y() - d, 2 * d, 2 * d);
        }
        break;
    }
    case mkBars: {
        QPen barPen = pen;
        barPen.setCapStyle(Qt::FlatCap);
        canvas.setPen(barPen);
        // Each bar runs from the sample's row to the row of the value 0, with flat caps so it ends
        // on those rows.
        const int base = row(0);
        QList<QLine> bars;
        bars.reserve(m_visibleCount / step + 1);
        for (int o = 0; o < m_visibleCount; o += step) {
            const int slot = Slot(m_start + o + 1);
            const float v = value(slot);
            if (v < GapValue)
                bars << QLine(column(slot), row(v), column(slot), base);
        }
        canvas.drawLines(bars);
        break;
    }
    }
    // A reference of exactly 0 draws no line.
    if (curve.Reference != 0) {
        canvas.setPen(pen);
        const int y = row(curve.Reference);
        canvas.drawLine(left, y, left + width, y);
    }
}

void TKurve32::DrawRelayTracks(QPainter &canvas, int top, int left, int height)
{
    // The band is split into one track more than there are shown relays, and each shown relay is
    // stacked upward from the bottom: height 100 with 3 shown relays gives tracks of 25, a lift of
    // 12 and bases at top + 100, top + 75 and top + 50.
    const int trackHeight = height / (m_shownRelayCount + 1);
    const int lift = trackHeight / 2;
    const int textHeight = canvas.fontMetrics().height();
    const int step = std::max(m_drawStep, 1);
    QPolygon points;
    for (int r = 0, j = 0; r < m_relAnz; ++r) {
        if (!(m_relay & (1u << r)))
            continue;
        const QColor colour = RelayColour(r);
        const int base = top + height - j * trackHeight;
        const QString name = RelayName(r);
        canvas.setPen(colour);
        // The relay name ends 3 pixels left of the chart, and its bottom lies on the track's base.
        canvas.drawText(left - canvas.fontMetrics().horizontalAdvance(name) - 3,
                        base - textHeight + canvas.fontMetrics().ascent(), name);
        const auto level = [&](int slot) { return base - ((m_relayMasks.at(size_t(slot)) >> r) & 1u ? lift : 0); };
        canvas.setPen(QPen(colour, 1));
        int previous = level(Slot(m_start + 1));
        points << QPoint(left, previous);
        for (int o = 0; o < m_visibleCount; o += step) {
            const int slot = Slot(m_start + o + 1);
            const int x = left + m_x.at(size_t(slot));
            const int now = level(slot);
            // Each sample adds a point across at the previous level and then one at the new level,
            // so the track changes only at square edges.
            Append(points, QPoint(x, previous));
            Append(points, QPoint(x, now));
            previous = now;
        }
        DrawPolyline(canvas, points);
        ++j;
    }
}

void TKurve32::DrawScale(QPainter &canvas, const TYNorm &norm, const TKurvenRec &curve, int top, int left,
                         int height, int width, const QColor &lineColour, const QColor &backColour)
{
    const QFontMetrics metrics = canvas.fontMetrics();
    const int textHeight = metrics.height();
    const auto label = [&](int y, const QString &text) {
        TextOut(canvas, left - metrics.horizontalAdvance(text) - 3, y, text, lineColour, backColour);
    };
    const auto dotted = [&](int y) {
        canvas.setPen(QPen(lineColour, 1, Qt::DotLine));
        canvas.drawLine(left - 1, y, left + width + 1, y);
    };
    // Overlaid curves get percent labels at the top, middle and bottom and dotted lines at a
    // quarter, a half and three quarters of the height.
    if (!m_gestapelt) {
        label(top, QStringLiteral("100%"));
        label(top + height / 2 - textHeight / 2, QStringLiteral("50%"));
        label(top + height - textHeight, QStringLiteral("0%"));
        dotted(top + height / 2);
        dotted(top + int(std::nearbyint(height / 4.0)));
        dotted(top + int(std::nearbyint(3.0 * height / 4.0)));
        return;
    }
    const auto row = [&](float v) { return top + norm.Map(height, v, curve.Low, curve.High); };
    float middle = curve.Low + (curve.High - curve.Low) / 2;
    // On a logarithmic scale the middle label is a power of ten, with the exponent truncated
    // toward zero: a middle of 550 gives 100.
    if (curve.Log)
        middle = float(std::pow(10.0, std::trunc(std::log10(double(middle)))));
    // Each label ends 3 pixels left of the chart: High has its top on its row, the middle is
    // centred on its row, and Low has its bottom on its row.
    label(row(curve.High), FormatFixed(curve.High, 2));
    label(row(middle) - textHeight / 2, FormatFixed(middle, 2));
    dotted(row(middle));
    label(row(curve.Low) - textHeight, FormatFixed(curve.Low, 2));
}

void TKurve32::DrawTimeAxis(QPainter &canvas, int factor, int top, int left, int height, int width,
                            const QColor &lineColour, const QColor &backColour)
{
    const QString pattern = DaTiFormPattern(m_daTiForm);
    const QLocale locale;
    const QFontMetrics metrics = canvas.fontMetrics();
    const auto line = [&](int column, TDateTime t, Qt::PenStyle style) {
        canvas.setPen(QPen(lineColour, factor, style));
        canvas.drawLine(left + column, top, left + column, top + height);
        const QString text = locale.toString(DecodeDateTime(t), pattern);
        const int half = metrics.horizontalAdvance(text) / 2;
        // The line always spans the chart height, but its label, centred on the line at the top,
        // is left out when it would reach past either chart edge.
        if (column - half > 0 && column + half < width)
            TextOut(canvas, left + column - half, top + 1, text, lineColour, backColour);
    };
    switch (ChooseTimeAxis(m_equidistant || m_aequi, m_gitter, m_tMin, m_tMax)) {
    case TimeAxisKind::Samples: {
        // About five lines are drawn, one every fifth of the visible samples; fewer than five
        // visible samples give none.
        const int n = m_visibleCount / 5;
        if (n == 0)
            break;
        // The first position whose slot number is a multiple of n.
        for (int i = (n - m_start % n) % n; i < m_visibleCount; i += n) {
            // The lines are placed at i * m_xStep, the even spacing, and a sample whose time is 0
            // gets no line.
            const TDateTime t = m_times.at(size_t(Slot(m_start + i)));
            if (t != 0)
                line(int(i * m_xStep), t, Qt::DashLine);
        }
        break;
    }
    case TimeAxisKind::Grid: {
        const int64_t g = GitterSeconds(m_gitter);
        const double day = std::floor(m_tMin);
        // The first line falls on the next multiple of g seconds strictly after m_tMin's second of
        // the day: m_tMin at 10:00:30 is 36030 s, and with g = 60 this gives 601 * 60 = 36060,
        // which is 10:01:00; at most 21 lines are drawn, none after m_tMax.
        const int64_t first = g * (int64_t((m_tMin - day) * 86400.0) / g + 1);
        for (int k = 0; k < 21; ++k) {
            const TDateTime t = day + double(first + k * g) / 86400.0;
            if (t > m_tMax)
                break;
            line(TimeToX(t, width), t, Qt::DotLine);
        }
        break;
    }
    case TimeAxisKind::Automatic: {
        const double span = (m_tMax - m_tMin) * 86400.0;
        const int64_t s = int64_t(span / 5);
        const int64_t dayPart = std::llround((m_tMin - std::floor(m_tMin)) * 86400.0);
        // s is a fifth of the span in seconds, and the first line moves forward to the next
        // multiple of s in the day: a span of 3600 s gives s = 720, and m_tMin at 10:05:00 (36300
        // s, remainder 300) moves forward 420 s to 10:12:00, then 10:24, 10:36, 10:48 and 11:00.
        const TDateTime first = m_tMin + double(s - dayPart % s) / 86400.0;
        for (int k = 0; k < 5; ++k) {
            const TDateTime t = first + k * span / 5 / 86400.0;
            line(TimeToX(t, width), t, Qt::DashDotLine);
        }
        break;
    }
    case TimeAxisKind::None:
        break;
    }
}

void TKurve32::DrawProtokoll(QPainter &canvas)
{
    const auto yesNo = [](bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); };
    const auto curve0 = [&](int slot) {
        // The first and last lines show curve 0's value at the visible range's ends, or "-" when
        // there are no curves.
        return m_maxKurven > 0 ? FormatFixed(SampleValue(Slot(slot), 0), 2) : QStringLiteral("-");
    };
    const QStringList lines = {
        QStringLiteral("WPtr :%1").arg(m_wPtr),
        QStringLiteral("Start:%1/%2").arg(m_start).arg(m_savedStart),
        QStringLiteral("Anza :%1/%2").arg(m_visibleCount).arg(m_savedVisible),
        QStringLiteral("Schr.:%1").arg(m_drawStep),
        QStringLiteral("Äqui.:") + yesNo(m_aequi),
        QStringLiteral("Glei.:") + yesNo(m_equidistant),
        QStringLiteral("KMode:") + GitterName(m_gitter),
        QStringLiteral("Time :") + DaTiFormPattern(m_daTiForm),
        QStringLiteral("Datum:%1-%2").arg(DateTimeText(DecodeDateTime(m_tMin)), DateTimeText(DecodeDateTime(m_tMax))),
        QStringLiteral("Start: ") + curve0(m_start),
        QStringLiteral("Ende : ") + curve0(m_start + m_visibleCount - 1),
    };
    canvas.setPen(m_lnColor);
    const int ascent = canvas.fontMetrics().ascent();
    // The lines are drawn 15 pixels apart from y 25 in the line colour, with no box behind them.
    for (int k = 0; k < lines.size(); ++k)
        canvas.drawText(50, 25 + 15 * k + ascent, lines.at(k));
}

// --- value boxes and the screen image ---

void TKurve32::DrawValueBox(QPainter &canvas, const QString &firstText, int indent,
                            const std::function<double(int, const TKurvenRec &)> &valueOf)
{
    const QFontMetrics metrics = canvas.fontMetrics();
    // The box starts 2 pixels right of the chart's right edge, and its width is CursorBoxWidth()
    // minus 10 in the cursor modes.
    const int x = ChartWidth() + 52;
    const int boxWidth = int(std::nearbyint(width() / 9.0)) - 10;
    const int chartHeight = ChartHeight();
    const int textHeight = metrics.height();
    int lines = ShownCurveCount();
    if (lines * (textHeight + 1) > chartHeight)
        lines = int(std::nearbyint(double(chartHeight) / (textHeight + 1)));
    // The box is centred on the chart's middle: text height 15, 4 curves and chart height 300 give
    // half = round(16 * 5 / 2) = 40 around row 160, so the box covers rows 119 to 199.
    const int half = int(std::nearbyint((textHeight + 1) * (lines + 1) / 2.0));
    const int centre = int(std::nearbyint(chartHeight / 2.0)) + 10;
    canvas.fillRect(QRect(x, centre - half - 1, boxWidth, 2 * half + 1), m_bgColor);
    TextOut(canvas, x + indent, centre - half, firstText, m_lnColor, m_bgColor);
    int row = centre - half;
    for (int i = 0, shown = 0; i < m_maxKurven && shown < std::min(lines, MaxBands); ++i) {
        const TKurvenRec &curve = m_curves.at(size_t(i));
        if (!curve.Shown)
            continue;
        row += textHeight;
        ++shown;
        const TCurveStyle &style = CurveStyles.at(size_t(curve.Style));
        canvas.setPen(QPen(QColor(CurvePalette.at(size_t(curve.Colour))), style.Width, style.Pen));
        canvas.drawLine(x + 2, row + textHeight / 2, x + 12, row + textHeight / 2);
        // Each curve line gets a 10-pixel stroke in the curve's colour and style and its value
        // with m_nachKomma decimals.
        TextOut(canvas, x + 15, row, FormatFixed(valueOf(i, curve), m_nachKomma), m_lnColor, m_bgColor);
    }
}

void TKurve32::DrawTimeBox(QPainter &canvas, int slot)
{
    // The heading is the slot's time in the widget's locale with the chosen pattern, and each row
    // is that curve's sample at the slot.
    const QString time = locale().toString(DecodeDateTime(m_times.at(size_t(slot))), DaTiFormPattern(m_daTiForm));
    DrawValueBox(canvas, time, 2, [&](int curve, const TKurvenRec &) { return double(SampleValue(slot, curve)); });
}

void TKurve32::DrawLevelBox(QPainter &canvas, int row)
{
    const int chartHeight = ChartHeight();
    if (chartHeight <= 0)
        return;
    // The row counts from the chart top, and every curve gets a linear share of its range: height
    // 200 and row 50 give 0.75, so Low 0 and High 40 show 30.
    const double level = double(chartHeight - row) / chartHeight;
    DrawValueBox(canvas, LevelBoxText(row, chartHeight), 5, [&](int, const TKurvenRec &curve) {
        return level * (double(curve.High) - curve.Low) + curve.Low;
    });
}

void TKurve32::RenderChart(bool newestTimeBox)
{
    m_invalid = false;
    m_cursorActive = false;
    m_figure = Figure::None;
    m_levelBox = false;
    // A fresh chart has no figure, cursor or level box; only the newest sample's time box can be
    // asked for, and never in kmZoom or with no sample written.
    m_timeBoxSlot = newestTimeBox && m_kursorModus != kmZoom && m_wPtr >= 0 ? m_wPtr : -1;
    if (width() < 1 || height() < 1) {
        // An empty control keeps a null image, so paintEvent paints no overlay.
        m_cache = QImage();
        return;
    }
    if (m_cache.size() != size())
        m_cache = QImage(size(), QImage::Format_RGB32);
    QPainter canvas(&m_cache);
    canvas.setFont(font());
    DrawChart(canvas, 1, 10, 50, ChartHeight(), ChartWidth(), m_lnColor, m_bgColor);
}

void TKurve32::Invalidate()
{
    // Several calls before the next paint give a single drawing.
    m_invalid = true;
    update();
}

void TKurve32::UpdateOverlay()
{
    m_overlayOnly = true;
    update();
}

// A paint draws the chart again into the cached image, unless only the cursor figures or the
// value box changed; then the cached chart, the figure and the value box.
void TKurve32::paintEvent(QPaintEvent *)
{
    try {
        // Any paint not asked for by UpdateOverlay, such as one the window system asks for, draws
        // the chart again, and RenderChart then clears the figure and the boxes; the flag lasts
        // for one paint only.
        if (m_invalid || !m_overlayOnly || m_cache.size() != size())
            RenderChart(false);
        m_overlayOnly = false;
        if (!m_cache.isNull())
            PaintOverlay();
    } catch (const std::exception &error) {
        // A drawing error is only logged, so it does not leave the paint event.
        qWarning("TKurve32: %s", error.what());
    }
}

void TKurve32::PaintOverlay()
{
    QPainter canvas(this);
    canvas.drawImage(0, 0, m_cache);
    // The figure uses white or black, whichever stands out from the background.
    canvas.setPen(QPen(FigureColour(m_bgColor), 1));
    canvas.setBrush(Qt::NoBrush);
    switch (m_figure) {
    case Figure::ZoomFrame:
        canvas.drawPolygon(QPolygon({QPoint(m_x0, m_y0), QPoint(m_x1, m_y0), QPoint(m_x1, m_y1),
                                     QPoint(m_x0, m_y1)}));
        break;
    case Figure::VerticalLine:
        // The cursor lines stay one pixel inside the chart frame: rows 11 to ChartHeight() + 9,
        // columns 51 to ChartWidth() + 49.
        canvas.drawLine(m_figureAt, 11, m_figureAt, ChartHeight() + 9);
        break;
    case Figure::HorizontalLine:
        canvas.drawLine(51, m_figureAt, ChartWidth() + 49, m_figureAt);
        break;
    case Figure::None:
        break;
    }
    // A time box comes before a level box when both are set.
    if (m_timeBoxSlot >= 0)
        DrawTimeBox(canvas, m_timeBoxSlot);
    else if (m_levelBox)
        DrawLevelBox(canvas, m_levelBoxRow);
}
