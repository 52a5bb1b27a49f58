/*
 * Lays out and draws a station topology. Layout walks it, then runs Draw without painting on a
 * one-pixel scratch image to size the boxes and place the stations, and MeasureLayout reads the
 * span of rows and columns and resets every placement. Draw takes the box halves and pitches from
 * the painter's font and the given size, places the stations depth-first through PlaceAll and
 * Place, and with draw set paints the PC box, the station boxes with their links, and the legend.
 * The Column, Row and Drawn fields of the shared records carry the placement between these passes,
 * and StationAt tests hits against the latest placement.
 */
#include "LanDrawing.h"

#include "StationIdent.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Rounds to the nearest integer in the current rounding mode, so with the default mode a half goes
// to the even neighbour: 6.5 gives 6.
int Round(double v) { return int(std::nearbyint(v)); }

QPen LinkPen(bool portL, int width)
{
    return QPen(portL ? LanColor::PortL : LanColor::PortR, width, portL ? Qt::SolidLine : Qt::DashLine);
}

} // namespace

bool LanDrawing::Layout(const QFont &font, QSize &paintBox, bool &grew)
{
    grew = false;
    if (!m_topology.Walk())
        return false;
    paintBox = MinimumSize;
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter painter(&scratch);
    painter.setFont(font);
    // A dry pass that paints nothing: it sets HalfWidth and HalfHeight from the font and places
    // the stations from row 0.
    Draw(painter, false, 0, MinimumSize.width(), MinimumSize.height(), 2);
    MeasureLayout();
    // Two box widths per column plus two spare columns with 30% added, and two box heights per row
    // with 10% added: HalfWidth 30 and MaxColumn 4 give 2*30*6*1.3 = 468 pixels, and HalfHeight 19
    // with rows -2 to 2 gives 2*19*5*1.1 = 209.
    QSize needed(int(2.0 * HalfWidth * (MaxColumn + 2) * 1.3), int(2.0 * HalfHeight * (MaxRow - MinRow + 1) * 1.1));
    // The legend stands at (half width, half height) and needs its room above the boxes, whose rows are at
    // most a box height apart.
    const QFontMetrics fm(font);
    const QSize legend = LegendSize(fm);
    needed = needed.expandedTo(QSize(2 * HalfWidth + legend.width(),
                                     HalfHeight + legend.height() + 2 * HalfHeight * (MaxRow - MinRow + 1) + fm.height()));
    // The minimum holds in each direction: a wide flat network keeps its 200 rows.
    if (paintBox.width() < needed.width() || paintBox.height() < needed.height()) {
        paintBox = needed.expandedTo(MinimumSize);
        grew = true;
    }
    return true;
}

void LanDrawing::MeasureLayout()
{
    MaxColumn = 1;
    MaxRow = 0;
    MinRow = 0;
    bool first = true;
    for (auto &[station, r] : m_topology.Records) {
        MaxColumn = std::max(MaxColumn, r.Column);
        // The first record sets both row bounds, so a network lying wholly above or below row 0
        // keeps its true span.
        MaxRow = first ? r.Row : std::max(MaxRow, r.Row);
        MinRow = first ? r.Row : std::min(MinRow, r.Row);
        first = false;
        // Each placement is cleared once it has been read, so the next Draw places every station
        // afresh.
        r.Column = r.Row = 0;
        r.Drawn = false;
    }
    // A single row counts as two, so the height in Layout covers at least two rows; an empty
    // topology ends with rows 0 to 1.
    if (MaxRow == MinRow)
        ++MaxRow;
}

int LanDrawing::RowOffset() const
{
    // Centres the span of placed rows on GridOrigin: rows -3 to 1 from the measuring pass give
    // offset 1, and the drawing pass then uses rows -2 to 2.
    return Round(-(MaxRow + MinRow) / 2.0);
}

QString LanDrawing::BoxLabel(const TopologyRecord &r) const
{
    if (!VersionLabels)
        return r.Name.left(8);
    QString label = StationToText(r.Station) + r.Version.left(8);
    return label.remove(QLatin1Char(' '));
}

QRect LanDrawing::BoxRect(int column, int row) const
{
    const int x = CentreX(column), y = CentreY(row);
    // A QRect built from two points includes both corners, so the box is 2*HalfWidth+1 pixels
    // wide, both as DrawBox paints it and as StationAt tests it.
    return QRect(QPoint(x - HalfWidth, y - HalfHeight), QPoint(x + HalfWidth, y + HalfHeight));
}

// Half a box wide enough for the model names and labels, written one pixel inside its left edge.
int LanDrawing::TextHalfWidth(const QFontMetrics &fm) const
{
    int widest = 0;
    for (const auto &[station, r] : m_topology.Records) {
        widest = std::max(widest, fm.horizontalAdvance(QString::fromLatin1(ModelNames.at(size_t(std::clamp(r.Model, 0, ModelCount - 1))))));
        widest = std::max(widest, fm.horizontalAdvance(BoxLabel(r)));
    }
    return (widest + 4) / 2;
}

QSize LanDrawing::LegendSize(const QFontMetrics &fm) const
{
    // a is the legend's spacing unit, and the port lines are 2a long with their texts starting at
    // 3a; a line height of 14 gives a = 15 and a legend height of 2*15+14 = 44.
    const int a = Round(fm.height() * 1.1);
    const int ports = 3 * a + std::max(fm.horizontalAdvance(LegendL), fm.horizontalAdvance(LegendR));
    return QSize(std::max(fm.horizontalAdvance(Title), ports), 2 * a + fm.height());
}

QRect LanDrawing::LegendRect(const QFontMetrics &fm) const
{
    return QRect(QPoint(XOrigin - HalfWidth, LegendOrigin - HalfHeight), LegendSize(fm));
}

// How far the grid must move down so that no box meets the legend (with a gap of half a line).
int LanDrawing::LegendClearance(const QFontMetrics &fm, int rowOffset) const
{
    const int gap = fm.height() / 2;
    const QRect legend = LegendRect(fm).adjusted(-gap, -gap, gap, gap);
    std::vector<QRect> boxes{BoxRect(0, rowOffset)};
    for (const auto &[station, r] : m_topology.Records)
        if (r.Drawn)
            boxes.push_back(BoxRect(r.Column, r.Row));
    if (std::none_of(boxes.cbegin(), boxes.cend(), [&](const QRect &box) { return box.intersects(legend); }))
        return 0;
    // The whole grid moves by the distance needed for its topmost box to start one pixel below the
    // padded legend: a padded bottom of 60 and a top box at 40 give 21.
    const auto top = std::min_element(boxes.cbegin(), boxes.cend(), [](const QRect &a, const QRect &b) { return a.top() < b.top(); });
    return legend.bottom() + 1 - top->top();
}

bool LanDrawing::Occupied(int column, int row, uint8_t except) const
{
    for (const auto &[station, r] : m_topology.Records)
        if (station != except && r.Drawn && r.Column == column && r.Row == row)
            return true;
    return false;
}

void LanDrawing::Draw(QPainter &painter, bool draw, int rowOffset, int width, int height, int penWidth)
{
    painter.setPen(QPen(Qt::black, penWidth));
    BoxCount = 0;
    XOrigin = 2 * HalfWidth;
    LegendOrigin = 2 * HalfHeight;
    GridOrigin = height / 2;

    const QFontMetrics fm(painter.font());
    ColumnPitch = int(width / double(std::max(MaxColumn, 1)) / 1.7);
    RowPitch = int(height / double(std::max(MaxRow - MinRow, 1)) / 3);
    HalfWidth = std::max({1, int(fm.horizontalAdvance(QString::fromLatin1(ModelNames.at(1))) / 1.7), TextHalfWidth(fm)});
    HalfHeight = std::max(1, int(fm.height() * 1.2));
    // A pitch taken from the size is kept only within a range set by the box size; otherwise it
    // becomes a fixed multiple. Width 400 over 4 columns gives 58, which is below 2.3*30 = 69 for
    // HalfWidth 30, so the pitch becomes 75.
    if (ColumnPitch < int(2.3 * HalfWidth) || ColumnPitch > int(3 * HalfWidth))
        ColumnPitch = int(2.5 * HalfWidth);
    // Rows work the same way: height 200 over a span of 4 gives 16, which is below 1.5*17 = 25 for
    // HalfHeight 17, so the pitch becomes int(27.2) = 27.
    if (RowPitch < int(1.5 * HalfHeight) || RowPitch > int(2 * HalfHeight))
        RowPitch = int(1.6 * HalfHeight);

    if (draw) {
        // Places the stations silently first, so LegendClearance can see where the boxes will land
        // and move GridOrigin before anything is painted.
        PlaceAll(painter, false, rowOffset, penWidth);
        GridOrigin += LegendClearance(fm, rowOffset);
        // The PC box with its link to the attached station.
        const int x = CentreX(0), y = CentreY(rowOffset);
        painter.setPen(QPen(LanColor::Outline, Round(1.5 * penWidth)));
        DrawBox(painter, x, y, QString(), QString(), false, false);
        painter.setPen(Qt::black);
        painter.drawText(x - fm.height(), y, QStringLiteral("PC"));
        if (!m_topology.Records.empty()) {
            painter.setPen(QPen(Qt::black, Round(1.5 * penWidth)));
            painter.drawLine(x + HalfWidth, y, x - HalfWidth + ColumnPitch, y);
        }
    }
    // The drawing pass places the stations again with the shifted origin; their cells stay the
    // same because only GridOrigin changed.
    PlaceAll(painter, draw, rowOffset, penWidth);
    if (draw)
        DrawLegend(painter);
}

void LanDrawing::PlaceAll(QPainter &painter, bool draw, int rowOffset, int penWidth)
{
    // Every station starts out undrawn, so those not reachable from the attached station stay
    // hidden and StationAt never hits them.
    for (auto &[station, r] : m_topology.Records)
        r.Drawn = false;
    int steps = 0;
    if (TopologyRecord *start = m_topology.Find(m_topology.AttachedStation))
        Place(painter, draw, *start, nullptr, 1, rowOffset, penWidth, steps);
}

void LanDrawing::Place(QPainter &painter, bool draw, TopologyRecord &r, const TopologyRecord *parent, int column,
                       int parentRow, int penWidth, int &steps)
{
    int row = parentRow;
    if (parent != nullptr) {
        // A child reached through the parent's port L goes one row up, and through port R one row
        // down. If the cell is taken, the child moves down two rows at a time, and each try counts
        // towards PlaceLimit.
        row += parent->ChildL == r.Station ? -1 : 1;
        while (Occupied(column, row, r.Station) && steps < PlaceLimit) {
            row += 2;
            ++steps;
        }
    }
    r.Column = column;
    r.Row = row;
    r.Drawn = true;
    // steps counts both placements and probes, so PlaceLimit bounds the whole walk.
    ++steps;
    if (draw) {
        painter.setPen(QPen(r.Queried ? LanColor::OutlineQueried : LanColor::Outline, penWidth));
        DrawBox(painter, CentreX(column), CentreY(row), QString::fromLatin1(ModelNames.at(size_t(std::clamp(r.Model, 0, ModelCount - 1)))),
                BoxLabel(r), r.Queried, r.Selected);
        if (parent != nullptr)
            DrawLink(painter, *parent, r, penWidth);
    }
    // Goes depth first, port L's subtree before port R's, so a later subtree is the one pushed
    // down when cells clash; a station already drawn is not placed again.
    for (const uint8_t child : {r.ChildL, r.ChildR}) {
        TopologyRecord *c = m_topology.Find(child);
        if (steps >= PlaceLimit)
            return;
        if (c != nullptr && !c->Drawn)
            Place(painter, draw, *c, &r, column + 1, row, penWidth, steps);
    }
}

void LanDrawing::DrawBox(QPainter &painter, int x, int y, const QString &model, const QString &label, bool queried,
                         bool selected)
{
    const QPen outline(queried ? LanColor::OutlineQueried : LanColor::Outline, painter.pen().width());
    painter.setPen(outline);
    painter.setBrush(selected ? LanColor::FillSelected : LanColor::Fill);
    painter.drawRect(QRect(QPoint(x - HalfWidth, y - HalfHeight), QPoint(x + HalfWidth, y + HalfHeight)));
    painter.setBrush(Qt::NoBrush);
    if (!model.isEmpty() || !label.isEmpty()) {
        const QFontMetrics fm(painter.font());
        painter.setPen(Qt::black);
        painter.drawText(x - HalfWidth + 1, y - fm.descent(), model);
        painter.drawText(x - HalfWidth + 1, y + fm.ascent(), label.left(8));
        painter.setPen(outline);
        ++BoxCount;
    }
}

void LanDrawing::DrawLink(QPainter &painter, const TopologyRecord &parent, const TopologyRecord &child, int penWidth)
{
    const int xp = CentreX(parent.Column), yp = CentreY(parent.Row);
    const int xc = CentreX(child.Column), yc = CentreY(child.Row);
    const int o = ColumnPitch / 2, q = Round((RowPitch / 2) / 2.0), d = penWidth, hh = HalfHeight;
    const bool viaL = parent.ChildL == child.Station;
    const bool childL = child.ParentL == parent.Station;
    // The bend lies halfway to the next column, shifted left for port L and right for port R by
    // the pen width, so a parent's two links never share a vertical.
    const int xm = viaL ? xp + o - d : xp + o + d;
    const int ym = viaL ? yp - hh - q : yp + hh + q;
    painter.setPen(LinkPen(viaL, penWidth));
    painter.drawPolyline(QPolygon({QPoint(xp, viaL ? yp - hh : yp + hh), QPoint(xp, ym), QPoint(xm, ym)}));
    // The second leg takes the child's port style: the child's ParentL decides whether the link
    // enters at its top edge (port L) or its bottom edge (port R).
    const int ye = childL ? yc - hh - q : yc + hh + q;
    painter.setPen(LinkPen(childL, penWidth));
    painter.drawPolyline(QPolygon({QPoint(xm, ym), QPoint(xm, ye), QPoint(xc, ye), QPoint(xc, childL ? yc - hh : yc + hh)}));
}

// Texts with their top at the given row.
void LanDrawing::DrawLegend(QPainter &painter)
{
    const QFontMetrics fm(painter.font());
    const QRect legend = LegendRect(fm);
    const int x0 = legend.left(), y0 = legend.top();
    painter.setPen(Qt::black);
    painter.drawText(x0, y0 + fm.ascent(), Title);
    const int a = Round(fm.height() * 1.1);
    painter.setPen(LinkPen(true, 1));
    painter.drawLine(x0, y0 + Round(1.6 * a), x0 + 2 * a, y0 + Round(1.6 * a));
    painter.setPen(Qt::black);
    painter.drawText(x0 + 3 * a, y0 + Round(1.2 * a) + fm.ascent(), LegendL);
    painter.setPen(LinkPen(false, 1));
    painter.drawLine(x0, y0 + Round(2.4 * a), x0 + 2 * a, y0 + Round(2.4 * a));
    painter.setPen(Qt::black);
    painter.drawText(x0 + 3 * a, y0 + Round(2.0 * a) + fm.ascent(), LegendR);
}

const TopologyRecord *LanDrawing::StationAt(const QPoint &point) const
{
    for (const auto &[station, r] : m_topology.Records)
        if (r.Drawn && std::abs(CentreX(r.Column) - point.x()) <= HalfWidth
            && std::abs(CentreY(r.Row) - point.y()) <= HalfHeight)
            return &r;
    return nullptr;
}
