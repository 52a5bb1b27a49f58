// Drawing of the chart: frame, bands with curves or relay tracks, scales, time axis and the
// diagnostic texts; the value boxes; the printed page.

#include "ChartPainter.h"
#include "OXAunit.h"
#include "ThinPolyline.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Pairs the model's BeginDrawing with EndDrawing for one drawing pass; EndDrawing is called on
// destruction only when BeginDrawing returned true. Copying is deleted so that no second object
// can end the same pass.
class DrawingGuard
{
public:
    explicit DrawingGuard(ChartModel &model) : m_model(model), m_running(model.BeginDrawing()) {}
    ~DrawingGuard()
    {
        if (m_running)
            m_model.EndDrawing();
    }
    DrawingGuard(const DrawingGuard &) = delete;
    DrawingGuard &operator=(const DrawingGuard &) = delete;
    bool Running() const { return m_running; }

private:
    ChartModel &m_model;
    bool m_running;
};

// Text with its top-left corner at (x, y) on a box of the background colour.
void TextOut(QPainter &canvas, int x, int y, const QString &text, const QColor &textColour,
             const QColor &backColour)
{
    const QFontMetrics metrics = canvas.fontMetrics();
    canvas.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), backColour);
    canvas.setPen(textColour);
    // drawText places its y on the baseline, so the ascent is added to put the text's top at y,
    // level with the filled box.
    canvas.drawText(x, y + metrics.ascent(), text);
}

// Text below (x, y), as the printed page writes.
void TextBelow(QPainter &canvas, int x, int y, const QString &text)
{
    // Adding the ascent turns y from a baseline into the top of the text line, so successive lines
    // can be placed by their tops.
    canvas.drawText(x, y + canvas.fontMetrics().ascent(), text);
}

// Repeated points are left out: a zero-length segment makes the raster engine skip a pixel.
void Append(QPolygon &points, QPoint point)
{
    if (points.isEmpty() || points.constLast() != point)
        points << point;
}

// Draws only when there are at least two points. The polygon is cleared in every case, so the
// caller can refill it for the next relay track.
void DrawPolyline(QPainter &canvas, QPolygon &points)
{
    if (points.size() > 1)
        canvas.drawPolyline(points);
    points.clear();
}

} // namespace

// The row is counted from the chart's top. Example: chartHeight 200 and row 50 give 75.0, shown as
// "Y -> 75%"; row 0 gives 100% and row 200 gives 0%. A non-positive height gives an empty string
// instead of dividing by zero.
QString LevelBoxText(int row, int chartHeight)
{
    if (chartHeight <= 0)
        return QString();
    const double percent = double(chartHeight - row) / chartHeight * 100;
    return QStringLiteral("Y -> %1%").arg(int(std::trunc(percent)));
}

// Example, landscape pw 4000, ph 3000: Margin 400, ChartWidth 3200 (so 400 is also left at the
// right edge), Unit nearbyint(444.4) = 444, ChartHeight 2000 - 800 = 1200, Factor 3. Portrait uses
// half the height, for ph 5600 giving 2800 - 800 = 2000.
ChartPrintLayout PrintLayoutFor(int pw, int ph, bool landscape)
{
    ChartPrintLayout l{};
    l.Margin = pw / 10;
    l.ChartWidth = int(std::trunc(pw / 10.0 * 8));
    l.Unit = int(std::nearbyint(pw / 9.0));
    l.ChartHeight = (landscape ? int(std::trunc(ph * 2.0 / 3)) : int(std::trunc(ph * 0.5))) - 2 * l.Margin;
    // Marks need a half-size of at least one pixel on any printer.
    l.Factor = std::max(1, l.ChartHeight / 400);
    return l;
}

// --- column runs ---

void ColumnReducer::Add(QPoint point)
{
    // A point in the open run's column extends the run. m_before is updated only when the row
    // changes, so it holds the last row that differed from the new last one. The strict
    // comparisons keep the first position at which the low and the high were reached.
    if (m_open && point.x() == m_x) {
        if (point.y() != m_last) {
            m_before = m_last;
            m_hasBefore = true;
        }
        m_last = point.y();
        if (point.y() < m_low) {
            m_low = point.y();
            m_lowAt = m_count;
        }
        if (point.y() > m_high) {
            m_high = point.y();
            m_highAt = m_count;
        }
        ++m_count;
        return;
    }
    // A point in another column, or the very first point, closes the previous run before this one
    // starts a run at index 0.
    Flush();
    m_open = true;
    m_x = point.x();
    m_first = m_last = m_low = m_high = point.y();
    m_count = 1;
    m_lowAt = m_highAt = 0;
    m_hasBefore = false;
}

// Example run in column 5 with rows 10, 20, 5, 20, 12: first 10, high 20 at index 1, low 5 at
// index 2, last 12, before 20. The emitted rows are 10, 20, 5, then 20 again because 5 lies below
// 12 while 20 lies above it, then 12.
void ColumnReducer::Flush()
{
    // With no open run this returns at once, so Flush can be called before any Add or twice in a
    // row.
    if (!m_open)
        return;
    m_open = false;
    // Within one column every segment is vertical: first, low, high and last cover its rows.
    Append(m_points, QPoint(m_x, m_first));
    // The low and high are emitted in the order they arrived, so the vertical strokes follow the
    // curve's path. Append drops a point equal to the previous one, e.g. when the first row is
    // also the low.
    Append(m_points, QPoint(m_x, m_lowAt < m_highAt ? m_low : m_high));
    Append(m_points, QPoint(m_x, m_lowAt < m_highAt ? m_high : m_low));
    // The join to the next column depends on the direction the last point is reached from:
    // the point before it comes back when the extremes would reach it from the other side.
    const int reachedFrom = m_points.constLast().y();
    if (m_hasBefore && reachedFrom != m_last && (reachedFrom < m_last) != (m_before < m_last))
        Append(m_points, QPoint(m_x, m_before));
    Append(m_points, QPoint(m_x, m_last));
}

// --- the chart ---

void ChartPainter::DrawChart(QPainter &canvas, const ChartGeometry &g)
{
    // When BeginDrawing refuses, nothing is drawn at all, not even the background.
    const DrawingGuard drawing(m_model);
    if (!drawing.Running())
        return;
    // Every return after this save goes through a restore, so the font, pen and render hints set
    // here do not reach the caller's painter.
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    QFont chartFont = canvas.font();
    chartFont.setPointSize(8);
    canvas.setFont(chartFont);
    // The pen factor is at least 1 even for a geometry holding 0.
    const int factor = std::max(g.Factor, 1);

    canvas.fillRect(g.Area, g.BackColour);
    canvas.setPen(QPen(g.LineColour, factor));
    canvas.setBrush(Qt::NoBrush);
    // The frame lies one pixel outside the chart rectangle, so curves on the first or last row or
    // column do not cover it. It is drawn even when the check below finds nothing to chart.
    canvas.drawPolygon(QPolygon({QPoint(g.Left - 1, g.Top - 1), QPoint(g.Left + g.Width + 1, g.Top - 1),
                                 QPoint(g.Left + g.Width + 1, g.Top + g.Height + 1),
                                 QPoint(g.Left - 1, g.Top + g.Height + 1)}));
    // A control narrower or lower than its margins has no chart to draw.
    if (g.Width < 1 || g.Height < 1 || m_model.View().VisibleCount() < 1) {
        canvas.restore();
        return;
    }
    // The view is laid out on this width before any band is drawn; the sample columns, the draw
    // step and the x step that DrawCurve, DrawRelayTracks and DrawTimeAxis read come from this
    // layout.
    m_model.View().LayOut(g.Width, !m_model.View().LaufAnzeige());

    const int bands = m_model.Samples().BandCount();
    // Stacked bands share the height in whole pixels, e.g. 300 rows for 4 bands give 75 each; any
    // remainder stays empty at the bottom. Overlaid bands each use the whole height from g.Top.
    const int bandHeight = m_model.Gestapelt() && bands > 0 ? g.Height / bands : g.Height;
    const TYLinNorm linear;
    const TYLogNorm logarithmic;
    // k counts bands drawn and i walks the curve records. The relay band takes the last band
    // position (k + 1 == bands), so it is drawn once every earlier band is filled. A band skipped
    // for an invalid range still advances k.
    for (int k = 0, i = 0; k < bands; ++i) {
        const bool relayBand = m_model.Samples().RelayBand() && k + 1 == bands;
        if (!relayBand && i >= m_model.Samples().MaxKurven())
            break;
        if (!relayBand && !m_model.Samples().GetKurvenRec(i).Shown)
            continue;
        const int bandTop = m_model.Gestapelt() ? g.Top + k * bandHeight : g.Top;
        const auto bandTopLine = [&] {
            canvas.setPen(QPen(g.LineColour, 1));
            canvas.drawLine(g.Left, bandTop, g.Left + g.Width, bandTop);
        };
        if (relayBand) {
            bandTopLine();
            DrawRelayTracks(canvas, bandTop, g.Left, bandHeight);
        } else {
            const TKurvenRec &curve = m_model.Samples().GetKurvenRec(i);
            const TYNorm &norm = curve.Log ? static_cast<const TYNorm &>(logarithmic) : linear;
            // A range the mapping rejects leaves the band blank.
            if (norm.RangeValid(curve.Low, curve.High)) {
                bandTopLine();
                DrawCurve(canvas, norm, curve, i, g, bandTop, bandHeight);
                // Stacked bands each get their own value scale; overlaid bands share the percent
                // scale, drawn once with the first band.
                if (m_model.Gestapelt() || k == 0)
                    DrawScale(canvas, norm, curve, g, bandTop, bandHeight);
            }
        }
        ++k;
    }
    // The time axis comes after the bands, so its lines and labels lie over the curves.
    DrawTimeAxis(canvas, g);
    if (m_model.Protokoll())
        DrawProtokoll(canvas, g.LineColour);
    canvas.restore();
}

void ChartPainter::DrawCurve(QPainter &canvas, const TYNorm &norm, const TKurvenRec &curve, int curveIndex,
                             const ChartGeometry &g, int top, int height)
{
    // at() throws for an index outside the tables; SetKurvenRec wraps Style and Colour into range
    // when a record is set.
    const TCurveStyle &style = CurveStyles.at(size_t(curve.Style));
    const QColor colour(CurvePalette.at(size_t(curve.Colour)));
    const auto value = [&](int slot) { return m_model.Samples().SampleValue(slot, curveIndex); };
    const auto row = [&](float v) { return top + norm.Map(height, v, curve.Low, curve.High); };
    const auto column = [&](int slot) { return g.Left + m_model.View().SampleX(slot); };
    // The step is at least 1, so the sample loops below always advance.
    const int step = std::max(m_model.View().DrawStep(), 1);
    const int start = m_model.View().Start();
    const int visible = m_model.View().VisibleCount();

    // The pen width is scaled by the geometry's factor, so printed curves thicken with the page
    // size.
    const QPen pen(colour, style.Width * g.Factor, style.Pen);
    switch (style.Mark) {
    case mkLine:
    case mkSteps: {
        canvas.setPen(pen);
        // Column runs give the same pixels only for a one-pixel solid pen.
        const bool reduced = style.Width * g.Factor == 1 && style.Pen == Qt::SolidLine;
        for (const QPolygon &line : CurvePolylines(norm, curveIndex, g, top, height, reduced))
            DrawThinPolyline(canvas, line);
        break;
    }
    case mkCircles:
    case mkSquares: {
        canvas.setPen(QPen(colour, g.Factor));
        canvas.setBrush(Qt::NoBrush);
        const int d = style.Width * g.Factor;
        // Marks start one position after the view's start, as the polylines do. A value at or
        // above GapValue is a gap and gets no mark. The ellipse takes d as its radius, so circles
        // and squares are both 2d across.
        for (int o = 0; o < visible; o += step) {
            const int slot = ChartSamples::Slot(start + o + 1);
            const float v = value(slot);
            if (v >= ChartSamples::GapValue)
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
        // A flat cap ends each bar exactly at its value row and at the base instead of half a pen
        // width beyond them.
        barPen.setCapStyle(Qt::FlatCap);
        canvas.setPen(barPen);
        // Bars run from each sample's row to the row of value 0, so negative values hang below
        // that row.
        const int base = row(0);
        QList<QLine> bars;
        bars.reserve(visible / step + 1);
        for (int o = 0; o < visible; o += step) {
            const int slot = ChartSamples::Slot(start + o + 1);
            const float v = value(slot);
            if (v < ChartSamples::GapValue)
                bars << QLine(column(slot), row(v), column(slot), base);
        }
        canvas.drawLines(bars);
        break;
    }
    }
    // The reference line uses the curve's own pen; a reference of exactly 0 draws no line.
    if (curve.Reference != 0) {
        canvas.setPen(pen);
        const int y = row(curve.Reference);
        canvas.drawLine(g.Left, y, g.Left + g.Width, y);
    }
}

std::vector<QPolygon> ChartPainter::CurvePolylines(const TYNorm &norm, int curveIndex, const ChartGeometry &g,
                                                   int top, int height, bool reduced) const
{
    const TKurvenRec &curve = m_model.Samples().GetKurvenRec(curveIndex);
    const bool steps = CurveStyles.at(size_t(curve.Style)).Mark == mkSteps;
    // Gaps are drawn at the band's bottom row.
    const int bottom = top + height;
    const auto value = [&](int slot) { return m_model.Samples().SampleValue(slot, curveIndex); };
    const auto row = [&](float v) { return top + norm.Map(height, v, curve.Low, curve.High); };
    const int step = std::max(m_model.View().DrawStep(), 1);
    const int start = m_model.View().Start();
    const int visible = m_model.View().VisibleCount();

    std::vector<QPolygon> lines;
    QPolygon points;
    // Step curves add up to two points per sample, hence the reservation.
    points.reserve(visible / step * 2 + 2);
    ColumnReducer runs(points);
    // With reduced set, points go through the column runs; otherwise only repeats are dropped.
    const auto add = [&](QPoint point) {
        if (reduced)
            runs.Add(point);
        else
            Append(points, point);
    };
    // The pending column run is flushed first so that its points reach the polygon before it is
    // copied. Pieces with fewer than two points are dropped.
    const auto endLine = [&] {
        runs.Flush();
        if (points.size() > 1)
            lines.push_back(points);
        points.clear();
    };
    // The value at the view's start itself, one position before the first drawn sample, sets the
    // level at which the line enters at the chart's left edge.
    const float first = value(start);
    int level = first >= ChartSamples::GapValue ? bottom : row(first);
    add(QPoint(g.Left, level));
    for (int o = 0; o < visible; o += step) {
        const int slot = ChartSamples::Slot(start + o + 1);
        const float v = value(slot);
        const int x = g.Left + m_model.View().SampleX(slot);
        // A gap ends the current piece and starts a new one at the band's bottom in the gap's
        // column. A run of gaps thus leaves only one-point pieces, which endLine drops, and the
        // curve rises from the bottom of the last gap to the next value.
        if (v >= ChartSamples::GapValue) {
            endLine();
            level = bottom;
            add(QPoint(x, level));
            continue;
        }
        // Step curves first run level to the new column at the old row. Example: value 2 at x 10
        // and value 5 at x 20 give (10, row 2), (20, row 2), (20, row 5).
        if (steps)
            add(QPoint(x, level));
        level = row(v);
        add(QPoint(x, level));
    }
    endLine();
    return lines;
}

void ChartPainter::DrawRelayTracks(QPainter &canvas, int top, int left, int height)
{
    // Example: a band of 120 rows with 3 shown relays gives tracks of 30 rows, and a set bit
    // raises the line by 15. Track j sits j tracks above the band's bottom, the first at the
    // bottom itself.
    const int trackHeight = height / (m_model.Samples().ShownRelayCount() + 1);
    const int lift = trackHeight / 2;
    const int textHeight = canvas.fontMetrics().height();
    const int step = std::max(m_model.View().DrawStep(), 1);
    const int start = m_model.View().Start();
    QPolygon points;
    for (int r = 0, j = 0; r < m_model.Samples().RelAnz(); ++r) {
        // Relays whose bit in Relay() is clear take no track; j counts shown relays only.
        if (!(m_model.Samples().Relay() & (1u << r)))
            continue;
        const QColor colour = m_model.Samples().RelayColour(r);
        const int base = top + height - j * trackHeight;
        const QString name = m_model.Samples().RelayName(r);
        canvas.setPen(colour);
        // The name is right-aligned 3 pixels left of the chart, with its bottom on the track's
        // base.
        canvas.drawText(left - canvas.fontMetrics().horizontalAdvance(name) - 3,
                        base - textHeight + canvas.fontMetrics().ascent(), name);
        const auto level = [&](int slot) { return base - ((m_model.Samples().RelayMask(slot) >> r) & 1u ? lift : 0); };
        canvas.setPen(QPen(colour, 1));
        // The level before the first drawn sample starts the track at the chart's left edge.
        int previous = level(ChartSamples::Slot(start + 1));
        points << QPoint(left, previous);
        for (int o = 0; o < m_model.View().VisibleCount(); o += step) {
            const int slot = ChartSamples::Slot(start + o + 1);
            const int x = left + m_model.View().SampleX(slot);
            const int now = level(slot);
            // Two points per sample, the old level then the new one, give a square wave; Append
            // drops the point that repeats when nothing changes.
            Append(points, QPoint(x, previous));
            Append(points, QPoint(x, now));
            previous = now;
        }
        // DrawPolyline clears the points, so each relay starts a polyline of its own.
        DrawPolyline(canvas, points);
        ++j;
    }
}

void ChartPainter::DrawScale(QPainter &canvas, const TYNorm &norm, const TKurvenRec &curve, const ChartGeometry &g,
                             int top, int height)
{
    const QFontMetrics metrics = canvas.fontMetrics();
    const int textHeight = metrics.height();
    const auto label = [&](int y, const QString &text) {
        TextOut(canvas, g.Left - metrics.horizontalAdvance(text) - 3, y, text, g.LineColour, g.BackColour);
    };
    const auto dotted = [&](int y) {
        canvas.setPen(QPen(g.LineColour, 1, Qt::DotLine));
        canvas.drawLine(g.Left - 1, y, g.Left + g.Width + 1, y);
    };
    // Example for the overlaid scale with a height of 200: dotted lines at rows 50, 100 and 150
    // from the band's top. The 0% label is raised by one text height and the 50% label centred, so
    // all three stay inside the band.
    if (!m_model.Gestapelt()) {
        label(top, QStringLiteral("100%"));
        label(top + height / 2 - textHeight / 2, QStringLiteral("50%"));
        label(top + height - textHeight, QStringLiteral("0%"));
        dotted(top + height / 2);
        dotted(top + int(std::nearbyint(height / 4.0)));
        dotted(top + int(std::nearbyint(3.0 * height / 4.0)));
        return;
    }
    const auto row = [&](float v) { return top + norm.Map(height, v, curve.Low, curve.High); };
    // On a log scale the middle label moves to a power of ten: Low 1 and High 1000 give a middle
    // of 500.5, log10 2.7, truncated to 2, so the label reads 100.
    float middle = curve.Low + (curve.High - curve.Low) / 2;
    if (curve.Log)
        middle = float(std::pow(10.0, std::trunc(std::log10(double(middle)))));
    label(row(curve.High), FormatFixed(curve.High, 2));
    label(row(middle) - textHeight / 2, FormatFixed(middle, 2));
    dotted(row(middle));
    label(row(curve.Low) - textHeight, FormatFixed(curve.Low, 2));
}

void ChartPainter::DrawTimeAxis(QPainter &canvas, const ChartGeometry &g)
{
    const QString pattern = DaTiFormPattern(m_model.DaTiForm());
    const QLocale locale;
    const QFontMetrics metrics = canvas.fontMetrics();
    // Each mark is a vertical line over the chart's full height with its time centred at the top.
    // The label is drawn only when it fits strictly inside the chart's width; near the edges the
    // line stays without text.
    const auto line = [&](int column, TDateTime t, Qt::PenStyle style) {
        canvas.setPen(QPen(g.LineColour, g.Factor, style));
        canvas.drawLine(g.Left + column, g.Top, g.Left + column, g.Top + g.Height);
        const QString text = locale.toString(DecodeDateTime(t), pattern);
        const int half = metrics.horizontalAdvance(text) / 2;
        if (column - half > 0 && column + half < g.Width)
            TextOut(canvas, g.Left + column - half, g.Top + 1, text, g.LineColour, g.BackColour);
    };
    const int start = m_model.View().Start();
    const int visible = m_model.View().VisibleCount();
    const TDateTime tMin = m_model.View().TMin(), tMax = m_model.View().TMax();
    switch (ChooseTimeAxis(m_model.View().Equidistant() || m_model.Aequi(), m_model.Gitter(), tMin, tMax)) {
    case TimeAxisKind::Samples: {
        // Fewer than 5 visible samples give n = 0 and no lines, which also keeps the modulo below
        // from dividing by zero.
        const int n = visible / 5;
        if (n == 0)
            break;
        // The first position whose slot number is a multiple of n.
        for (int i = (n - start % n) % n; i < visible; i += n) {
            const TDateTime t = m_model.Samples().SampleTime(ChartSamples::Slot(start + i));
            // Slots never filled hold time 0 and get no mark.
            if (t != 0)
                line(int(i * m_model.View().XStep()), t, Qt::DashLine);
        }
        break;
    }
    case TimeAxisKind::Grid: {
        const int64_t step = GitterSeconds(m_model.Gitter());
        const double day = std::floor(tMin);
        // first is the first multiple of the grid step after tMin, in seconds since tMin's
        // midnight. Example: step 600 and tMin at 10:03:20 (36200 s) give 61 × 600 = 36600, i.e.
        // 10:10:00.
        const int64_t first = step * (int64_t((tMin - day) * 86400.0) / step + 1);
        // At most 21 grid lines, and none after tMax.
        for (int k = 0; k < 21; ++k) {
            const TDateTime t = day + double(first + k * step) / 86400.0;
            if (t > tMax)
                break;
            line(m_model.View().TimeToX(t, g.Width), t, Qt::DotLine);
        }
        break;
    }
    case TimeAxisKind::Automatic: {
        // Five lines spaced a fifth of the span apart, the first one on a multiple of that fifth
        // after tMin. Example: 10:00:00 to 10:50:00 gives a span of 3000 s and s = 600. dayPart
        // 36000 is a multiple of 600, so the lines fall at 10:10, 10:20 and on to 10:50.
        const double span = (tMax - tMin) * 86400.0;
        const int64_t s = int64_t(span / 5);
        const int64_t dayPart = std::llround((tMin - std::floor(tMin)) * 86400.0);
        const TDateTime first = tMin + double(s - dayPart % s) / 86400.0;
        for (int k = 0; k < 5; ++k) {
            const TDateTime t = first + k * span / 5 / 86400.0;
            line(m_model.View().TimeToX(t, g.Width), t, Qt::DashDotLine);
        }
        break;
    }
    case TimeAxisKind::None:
        break;
    }
}

void ChartPainter::DrawProtokoll(QPainter &canvas, const QColor &lineColour)
{
    const ChartModel &m = m_model;
    const auto yesNo = [](bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); };
    // Values of curve 0 at the first and last visible positions; with no curves the line shows
    // "-".
    const auto curve0 = [&](int slot) {
        return m.Samples().MaxKurven() > 0 ? FormatFixed(m.Samples().SampleValue(ChartSamples::Slot(slot), 0), 2) : QStringLiteral("-");
    };
    const QStringList lines = {
        QStringLiteral("WPtr :%1").arg(m.Samples().WPtr()),
        QStringLiteral("Start:%1/%2").arg(m.View().Start()).arg(m.View().SavedStart()),
        QStringLiteral("Anza :%1/%2").arg(m.View().VisibleCount()).arg(m.View().SavedVisible()),
        QStringLiteral("Schr.:%1").arg(m.View().DrawStep()),
        QStringLiteral("Äqui.:") + yesNo(m.Aequi()),
        QStringLiteral("Glei.:") + yesNo(m.View().Equidistant()),
        QStringLiteral("KMode:") + GitterName(m.Gitter()),
        QStringLiteral("Time :") + DaTiFormPattern(m.DaTiForm()),
        QStringLiteral("Datum:%1-%2").arg(DateTimeText(DecodeDateTime(m.View().TMin())), DateTimeText(DecodeDateTime(m.View().TMax()))),
        QStringLiteral("Start: ") + curve0(m.View().Start()),
        QStringLiteral("Ende : ") + curve0(m.View().Start() + m.View().VisibleCount() - 1),
    };
    // In the colour of this drawing: black on paper, the chart's line colour on the screen.
    canvas.setPen(lineColour);
    const int ascent = canvas.fontMetrics().ascent();
    // The texts sit at fixed pixel positions, 15 pixels apart from (50, 25), whatever the geometry
    // or the font.
    for (int k = 0; k < lines.size(); ++k)
        canvas.drawText(50, 25 + 15 * k + ascent, lines.at(k));
}

// --- value boxes ---

void ChartPainter::DrawValueBox(QPainter &canvas, QSize control, int chartWidth, int chartHeight,
                                const QString &firstText, int indent,
                                const std::function<double(int, const TKurvenRec &)> &valueOf)
{
    const QColor back = m_model.BGColor(), line = m_model.LnColor();
    const QFontMetrics metrics = canvas.fontMetrics();
    const int x = chartWidth + 52;
    // The box is a ninth of the control's width less 10 pixels. x sits 52 pixels right of the
    // chart's width.
    const int boxWidth = int(std::nearbyint(control.width() / 9.0)) - 10;
    const int textHeight = metrics.height();
    int lines = m_model.Samples().ShownCurveCount();
    // Rows that do not fit the chart's height are cut. Example: text height 14, chart height 100
    // and 10 shown curves need 150 > 100, so lines = round(100 / 15) = 7. half = round(15 × 8 / 2)
    // = 60 and centre = 50 + 10 = 60, which puts the box from row -1 to 120.
    if (lines * (textHeight + 1) > chartHeight)
        lines = int(std::nearbyint(double(chartHeight) / (textHeight + 1)));
    const int half = int(std::nearbyint((textHeight + 1) * (lines + 1) / 2.0));
    const int centre = int(std::nearbyint(chartHeight / 2.0)) + 10;
    canvas.fillRect(QRect(x, centre - half - 1, boxWidth, 2 * half + 1), back);
    TextOut(canvas, x + indent, centre - half, firstText, line, back);
    int row = centre - half;
    // A row per shown curve in record order, up to the fitted line count or MaxBands, whichever is
    // smaller. Each row holds a short stroke in the curve's pen and its value with the model's
    // NachKomma decimals.
    for (int i = 0, shown = 0; i < m_model.Samples().MaxKurven() && shown < std::min(lines, int(ChartSamples::MaxBands)); ++i) {
        const TKurvenRec &curve = m_model.Samples().GetKurvenRec(i);
        if (!curve.Shown)
            continue;
        row += textHeight;
        ++shown;
        const TCurveStyle &style = CurveStyles.at(size_t(curve.Style));
        canvas.setPen(QPen(QColor(CurvePalette.at(size_t(curve.Colour))), style.Width, style.Pen));
        canvas.drawLine(x + 2, row + textHeight / 2, x + 12, row + textHeight / 2);
        TextOut(canvas, x + 15, row, FormatFixed(valueOf(i, curve), m_model.NachKomma()), line, back);
    }
}

void ChartPainter::DrawTimeBox(QPainter &canvas, QSize control, int chartWidth, int chartHeight, int slot)
{
    // The first line is the sample's time in the model's date-time pattern; the values are the
    // curves' samples in that slot.
    const QString time = QLocale().toString(DecodeDateTime(m_model.Samples().SampleTime(slot)), DaTiFormPattern(m_model.DaTiForm()));
    DrawValueBox(canvas, control, chartWidth, chartHeight, time, 2,
                 [&](int curve, const TKurvenRec &) { return double(m_model.Samples().SampleValue(slot, curve)); });
}

void ChartPainter::DrawLevelBox(QPainter &canvas, QSize control, int chartWidth, int chartHeight, int row)
{
    // A non-positive height draws nothing, which keeps the division below defined.
    if (chartHeight <= 0)
        return;
    // Each curve's value at the row is interpolated in its range. Example: row 50 of 200 gives
    // level 0.75, so Low 0 and High 40 give 30.
    const double level = double(chartHeight - row) / chartHeight;
    DrawValueBox(canvas, control, chartWidth, chartHeight, LevelBoxText(row, chartHeight), 5,
                 [&](int, const TKurvenRec &curve) { return level * (double(curve.High) - curve.Low) + curve.Low; });
}

// --- paper ---

// The title and the times of the first and the last sample shown; slots not yet filled (time 0)
// are no sample.
QString ChartPainter::PrintTitle(TDateTime printed) const
{
    // The visible positions 1 … VisibleCount are walked after the view's start, as the curves are
    // drawn. first keeps the earliest filled time and last the latest one met.
    TDateTime first = 0, last = 0;
    for (int k = 1; k <= m_model.View().VisibleCount(); ++k) {
        const TDateTime t = m_model.Samples().SampleTime(ChartSamples::Slot(m_model.View().Start() + k));
        if (t <= 0)
            continue;
        if (first <= 0)
            first = t;
        last = t;
    }
    // With no filled slot in view, only the title and the print time are given.
    if (first <= 0)
        return QStringLiteral("%1 (%2)").arg(m_model.Title(), ChartTimeText(printed));
    return QStringLiteral("%1 %2-%3 (%4)")
        .arg(m_model.Title(), ChartTimeText(first), ChartTimeText(last), ChartTimeText(printed));
}

void ChartPainter::PrintPage(QPainter &canvas, int pw, int ph, bool landscape, int fontSize)
{
    const ChartPrintLayout l = PrintLayoutFor(pw, ph, landscape);
    const int m = l.Margin;
    // DrawChart lays the view out on the printer's width, so the screen's draw step and x step are
    // kept here and restored afterwards.
    const int drawStep = m_model.View().DrawStep();
    const double xStep = m_model.View().XStep();
    // The chart first: its background fill must not cover the title and the legend.
    canvas.setFont(QFont(QStringLiteral("Arial"), fontSize));
    ChartGeometry g;
    // The background covers the whole page, which is white, with black lines.
    g.Area = QRect(0, 0, pw, ph);
    g.Top = g.Left = m;
    g.Height = l.ChartHeight;
    g.Width = l.ChartWidth;
    g.Factor = l.Factor;
    g.LineColour = Qt::black;
    g.BackColour = Qt::white;
    DrawChart(canvas, g);
    const TDateTime printed = EncodeDateTime(QDate::currentDate(), QTime::currentTime());
    const QString title = PrintTitle(printed);
    m_model.View().RestoreSteps(drawStep, xStep);

    QFont font(QStringLiteral("Courier New"), fontSize);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    canvas.setFont(font);
    canvas.setPen(QPen(Qt::black, 1));
    canvas.setBrush(Qt::white);
    // Title and legend lines are 1.1 font heights apart.
    const int lh = int(std::nearbyint(canvas.fontMetrics().height() * 1.1));
    const QStringList titleLines = WrapToWidth(title, canvas.fontMetrics(), pw - 2 * m);
    for (qsizetype i = 0; i < titleLines.size(); ++i)
        TextBelow(canvas, m, m - int(lh * (1.5 + double(titleLines.size() - 1 - i))), titleLines.at(i));

    // k numbers the shown curves from 1. Each legend entry sits one line further below the chart,
    // and the list stops before an entry reaches the bottom margin.
    int k = 0;
    for (int i = 0; i < m_model.Samples().MaxKurven(); ++i) {
        const TKurvenRec &curve = m_model.Samples().GetKurvenRec(i);
        if (!curve.Shown)
            continue;
        const int y = m + l.ChartHeight + ++k * lh;
        if (y >= ph - m)
            break;
        const TCurveStyle &style = CurveStyles.at(size_t(curve.Style));
        canvas.setPen(QPen(QColor(CurvePalette.at(size_t(curve.Colour))), l.Factor * style.Width, style.Pen));
        // The sample stroke runs from half a unit to one and a half units right of the margin, in
        // the curve's pen scaled by the page factor.
        canvas.drawLine(m + l.Unit / 2, y + lh / 2, m + int(l.Unit * 1.5), y + lh / 2);
        canvas.setPen(QPen(Qt::black, 1));
        // "%.2d" pads the number to two digits, e.g. "01:".
        TextBelow(canvas, m, y, QString::asprintf("%.2d:", k));
        TextBelow(canvas, m + 2 * l.Unit, y,
                  QStringLiteral("%1 0% -> %2 %3   100% -> %4 %5")
                      .arg(PadText(curve.Name, 12), LegendNumber(curve.Low), PadText(curve.Unit, 4),
                           LegendNumber(curve.High), PadText(curve.Unit, 4)));
    }
}
