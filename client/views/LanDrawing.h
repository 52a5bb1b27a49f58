#pragma once
// Placement and drawing of a topology: the stations on a grid of columns (depth from the PC)
// and rows (up for port L, down for port R), their boxes, the links and the legend, on any
// painter (screen bitmap, clipboard, printer), and the hit test of the drawn boxes.

#include "LanTopology.h"

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>

class QFont;
class QFontMetrics;
class QPainter;
class QPoint;

namespace LanColor {
const QColor Outline(0, 0, 0), OutlineQueried(128, 128, 128), Fill(255, 255, 255),
    FillSelected(192, 192, 192), PortL(255, 0, 0), PortR(0, 0, 128);
}

class LanDrawing
{
public:
    static constexpr int PlaceLimit = 1000;
    static constexpr QSize MinimumSize{400, 200};

    explicit LanDrawing(LanTopology &topology) : m_topology(topology) {}

    // Layout measures.
    int MaxColumn = 5, MaxRow = 0, MinRow = -1;
    int HalfWidth = 20, HalfHeight = 20;
    int ColumnPitch = 0, RowPitch = 0;
    int XOrigin = 0, LegendOrigin = 0, GridOrigin = 0;
    int BoxCount = 0;

    bool VersionLabels = false;        // "A:1.50" in place of the name
    QString Title;                     // legend: caption and time
    QString LegendL, LegendR;          // legend: the two ports

    // Walk and measuring pass; paintBox becomes 400 x 200, or the needed size where larger, in each direction
    // (grew is then set): the grid, and above it the legend. False when the walk does not end.
    bool Layout(const QFont &font, QSize &paintBox, bool &grew);
    // Places every reachable station; with draw set also draws them, the links and the legend. Boxes are
    // wide enough for their texts; where a box would meet the legend, the grid moves down below it.
    void Draw(QPainter &painter, bool draw, int rowOffset, int width, int height, int penWidth);
    void MeasureLayout();
    int RowOffset() const;
    // The drawn box that holds the point (borders included), nullptr when none.
    const TopologyRecord *StationAt(const QPoint &point) const;
    int CentreX(int column) const { return column * ColumnPitch + XOrigin; }
    int CentreY(int row) const { return row * RowPitch + GridOrigin; }
    QRect BoxRect(int column, int row) const;
    QString BoxLabel(const TopologyRecord &r) const;
    // The legend's title and port lines as last drawn.
    QRect LegendRect(const QFontMetrics &fm) const;

private:
    bool Occupied(int column, int row, uint8_t except) const;
    int TextHalfWidth(const QFontMetrics &fm) const;
    QSize LegendSize(const QFontMetrics &fm) const;
    int LegendClearance(const QFontMetrics &fm, int rowOffset) const;
    void PlaceAll(QPainter &painter, bool draw, int rowOffset, int penWidth);
    void Place(QPainter &painter, bool draw, TopologyRecord &r, const TopologyRecord *parent, int column,
               int parentRow, int penWidth, int &steps);
    void DrawBox(QPainter &painter, int x, int y, const QString &model, const QString &label, bool queried,
                 bool selected);
    void DrawLink(QPainter &painter, const TopologyRecord &parent, const TopologyRecord &child, int penWidth);
    void DrawLegend(QPainter &painter);

    LanTopology &m_topology;
};
