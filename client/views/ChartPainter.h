#pragma once
// Draws a chart model on any QPainter: the screen's image, a printer page or an image for the
// clipboard. The chart is the frame, one band per shown curve (overlaid or stacked) with the
// curves in their styles and reference lines, the relay tracks, the value scales, the time axis
// and on request the diagnostic texts; beside it the value boxes of the cursors; on paper a
// title line and a legend as well.
//
// Drawing lays the model's view out on the chart's width (the sample columns the mouse uses
// afterwards). Where more than one sample falls on a pixel column, a one-pixel solid line is
// drawn through the column's first, lowest, highest and last sample only, and one-pixel curves
// are written straight into a raster image: the same pixels as every sample drawn by the
// painter, in a fraction of the time on noisy curves.

#include "ChartModel.h"

#include <QColor>
#include <QPolygon>
#include <QRect>
#include <functional>
#include <vector>

class QPainter;

// Where a chart goes on its canvas: the area its background fills, the chart's rectangle, the
// line-width factor (1 on the screen) and its two colours.
struct ChartGeometry
{
    QRect Area;
    int Top = 10;
    int Left = 50;
    int Height = 0;
    int Width = 0;
    int Factor = 1;
    QColor LineColour = Qt::white;
    QColor BackColour = Qt::black;
};

// Print measures in printer pixels for a page of width pw and height ph: margin, chart width,
// column unit, chart height and the line-width factor (at least 1).
struct ChartPrintLayout
{
    int Margin;
    int ChartWidth;
    int Unit;
    int ChartHeight;
    int Factor;
};
ChartPrintLayout PrintLayoutFor(int pw, int ph, bool landscape);

// First line of the horizontal cursor's value box: the height of a row of the chart in percent.
QString LevelBoxText(int row, int chartHeight);

// The points of a curve as drawn: where several fall on one column, only the first, lowest,
// highest and last of the column's run stay, in the order they came, with the point before the
// last where the last would otherwise be reached from the other side; repeated points go.
class ColumnReducer
{
public:
    explicit ColumnReducer(QPolygon &points) : m_points(points) {}
    void Add(QPoint point);
    void Flush();                       // the run of the current column into the points

private:
    QPolygon &m_points;
    bool m_open = false;
    int m_x = 0;
    int m_first = 0, m_last = 0, m_low = 0, m_high = 0;
    int m_count = 0, m_lowAt = 0, m_highAt = 0;   // points of the run, and where low and high came
    int m_before = 0;                             // the last row before the run's last
    bool m_hasBefore = false;
};

class ChartPainter
{
public:
    explicit ChartPainter(ChartModel &model) : m_model(model) {}

    // Background over the geometry's area, frame, bands, time axis and diagnostic texts.
    void DrawChart(QPainter &canvas, const ChartGeometry &g);

    // The value boxes right of a screen chart of the given size: the time and values of a
    // sample, or the level of a row (relative to the chart's top) and the curves' values there.
    void DrawTimeBox(QPainter &canvas, QSize control, int chartWidth, int chartHeight, int slot);
    void DrawLevelBox(QPainter &canvas, QSize control, int chartWidth, int chartHeight, int row);

    // The polylines of curve curveIndex (a line or step style) in its band of the laid-out view,
    // split at gaps; reduced: only the first, lowest, highest and last point of each column.
    std::vector<QPolygon> CurvePolylines(const TYNorm &norm, int curveIndex, const ChartGeometry &g, int top,
                                         int height, bool reduced) const;

    // Title line, chart and legend on a page of pw x ph pixels.
    void PrintPage(QPainter &canvas, int pw, int ph, bool landscape, int fontSize);
    QString PrintTitle(TDateTime printed) const;

private:
    void DrawCurve(QPainter &canvas, const TYNorm &norm, const TKurvenRec &curve, int curveIndex,
                   const ChartGeometry &g, int top, int height);
    void DrawRelayTracks(QPainter &canvas, int top, int left, int height);
    void DrawScale(QPainter &canvas, const TYNorm &norm, const TKurvenRec &curve, const ChartGeometry &g,
                   int top, int height);
    void DrawTimeAxis(QPainter &canvas, const ChartGeometry &g);
    void DrawProtokoll(QPainter &canvas, const QColor &lineColour);
    void DrawValueBox(QPainter &canvas, QSize control, int chartWidth, int chartHeight, const QString &firstText,
                      int indent, const std::function<double(int, const TKurvenRec &)> &valueOf);

    ChartModel &m_model;
};
