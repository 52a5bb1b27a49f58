// Placement, drawing and hit test of a topology, rendered into images.
#include "LanDrawing.h"
#include "StationIdent.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Builds a station number by appending ": " to the address text and parsing it with TextToStation,
// so the tests can name stations by their letters as the bus replies do.
uint8_t St(const char *address) { return TextToStation(QString::fromLatin1(address) + ": "); }

// Puts a record into the topology with model 1, the address as its name and version "1.50",
// replacing any record already held for that station. Each pair sets the link flag stored at the
// linked station's number.
void Add(LanTopology &t, const char *station, std::initializer_list<std::pair<const char *, int>> links)
{
    TopologyRecord r;
    r.Station = St(station);
    r.Model = 1;
    r.Name = QString::fromLatin1(station);
    r.Version = "1.50";
    for (const auto &[s, f] : links)
        r.Links.at(St(s)) = uint8_t(f);
    t.Records[r.Station] = r;
}

// A with B above (L) and C below (R); B's R child E and C's L child F would share a place.
LanTopology Collision()
{
    LanTopology t;
    t.AttachedStation = St("A");
    // Flags 3 and 5 are L+ and R+, as LanTopologyTest reads them from reply lines. Each link is
    // given from both ends.
    Add(t, "A", {{"B", 3}, {"C", 5}});
    Add(t, "B", {{"A", 3}, {"E", 5}});
    Add(t, "E", {{"B", 3}});
    Add(t, "C", {{"A", 5}, {"F", 3}});
    Add(t, "F", {{"C", 3}});
    // Q has no links and no station links to it, so the walk from A never reaches it and it keeps
    // its default place.
    Add(t, "Q", {});   // not reached
    return t;
}

// Draws the laid-out topology onto a white image of the size that Layout returned, using the font
// Layout measured with.
QImage Render(LanDrawing &d, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(QFont("DejaVu Sans", 9));
    // Starts the drawing at the row offset Layout worked out, so the rows land where the tests'
    // CentreY expects them.
    d.Draw(painter, true, d.RowOffset(), size.width(), size.height(), 2);
    return image;
}

} // namespace

TEST(LanDrawing, PlacesByPortAndMovesCollisionsTwoRowsDown)
{
    LanTopology t = Collision();
    LanDrawing d(t);
    QSize box;
    bool grew = true;
    ASSERT_TRUE(d.Layout(QFont("DejaVu Sans", 9), box, grew));
    // Columns run from A at 1, through B and C at 2, to E and F at 3. Rows run from B at -1 down
    // to F at 2.
    EXPECT_EQ(d.MaxColumn, 3);
    EXPECT_EQ(d.MaxRow, 2);
    EXPECT_EQ(d.MinRow, -1);
    EXPECT_EQ(d.RowOffset(), 0);   // round(-0.5) to even
    // The image is not checked here. The render only brings the records to the state they have
    // after a full draw, before their places and Drawn flags are read.
    Render(d, box);
    const auto &r = t.Records;
    // Gives a station's (column, row). Records.at fails the test with an exception if the station
    // has no record.
    const auto at = [&](const char *s) { return std::pair(r.at(St(s)).Column, r.at(St(s)).Row); };
    EXPECT_EQ(at("A"), std::pair(1, 0));
    EXPECT_EQ(at("B"), std::pair(2, -1));
    EXPECT_EQ(at("E"), std::pair(3, 0));
    EXPECT_EQ(at("C"), std::pair(2, 1));
    // B at row -1 puts its R child E one row down, at (3, 0). C at row 1 puts its L child F one
    // row up, also at (3, 0). F is then moved two rows down, to (3, 2).
    EXPECT_EQ(at("F"), std::pair(3, 2));
    EXPECT_FALSE(r.at(St("Q")).Drawn);
    // A, B, C, E and F are drawn. Q is not.
    EXPECT_EQ(d.BoxCount, 5);
    // Pitches are kept within their bounds.
    EXPECT_GE(d.ColumnPitch, int(2.3 * d.HalfWidth));
    EXPECT_LE(d.ColumnPitch, 3 * d.HalfWidth);
    EXPECT_GE(d.RowPitch, int(1.5 * d.HalfHeight));
    EXPECT_LE(d.RowPitch, 2 * d.HalfHeight);
}

TEST(LanDrawing, PixelsOfBoxesAndLinks)
{
    LanTopology t = Collision();
    // The flags are set before the drawing is built, so Draw sees them and picks C's fill and B's
    // outline by them.
    t.Records.at(St("C")).Selected = true;
    t.Records.at(St("B")).Queried = true;
    LanDrawing d(t);
    QSize box;
    bool grew = false;
    ASSERT_TRUE(d.Layout(QFont("DejaVu Sans", 9), box, grew));
    const QImage image = Render(d, box);
    const auto pixel = [&](int x, int y) { return QColor(image.pixel(x, y)); };
    const auto &a = t.Records.at(St("A"));
    const auto &b = t.Records.at(St("B"));
    const auto &c = t.Records.at(St("C"));
    const int hw = d.HalfWidth, hh = d.HalfHeight;
    // Fill: white, silver while polled; outline black, grey once queried.
    EXPECT_EQ(pixel(d.CentreX(a.Column) + hw - 3, d.CentreY(a.Row) + hh - 3), LanColor::Fill);
    EXPECT_EQ(pixel(d.CentreX(c.Column) + hw - 3, d.CentreY(c.Row) + hh - 3), LanColor::FillSelected);
    EXPECT_EQ(pixel(d.CentreX(a.Column) + hw, d.CentreY(a.Row)), LanColor::Outline);
    EXPECT_EQ(pixel(d.CentreX(b.Column) + hw, d.CentreY(b.Row)), LanColor::OutlineQueried);
    // The link to B leaves A upwards in red, the one to C downwards in navy.
    EXPECT_EQ(pixel(d.CentreX(a.Column), d.CentreY(a.Row) - hh - 3), LanColor::PortL);
    EXPECT_EQ(pixel(d.CentreX(a.Column), d.CentreY(a.Row) + hh + 3), LanColor::PortR);
    // Nothing where no station stands.
    EXPECT_EQ(pixel(d.CentreX(d.MaxColumn + 1) + hw - 3, d.CentreY(-1)), QColor(Qt::white));
}

TEST(LanDrawing, HitTestUsesDrawnBoxesWithTheirBorders)
{
    LanTopology t = Collision();
    LanDrawing d(t);
    QSize box;
    bool grew = false;
    ASSERT_TRUE(d.Layout(QFont("DejaVu Sans", 9), box, grew));
    Render(d, box);
    const auto &e = t.Records.at(St("E"));
    const int x = d.CentreX(e.Column), y = d.CentreY(e.Row);
    // The corner at exactly half-width and half-height counts as inside the box, while one pixel
    // further right or up does not. The hit area therefore includes the border line.
    const TopologyRecord *hit = d.StationAt(QPoint(x + d.HalfWidth, y - d.HalfHeight));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->Station, St("E"));
    EXPECT_EQ(d.StationAt(QPoint(x + d.HalfWidth + 1, y)), nullptr);
    EXPECT_EQ(d.StationAt(QPoint(x, y - d.HalfHeight - 1)), nullptr);
    // Q keeps column and row 0 but was not drawn.
    EXPECT_EQ(d.StationAt(QPoint(d.CentreX(0), d.CentreY(0))), nullptr);
}

TEST(LanDrawing, GrowsForLargeNetworksNeverBelowTheMinimum)
{
    // A fixed seed makes the demo network, and so the layout, the same on every run.
    QRandomGenerator random(3);
    LanTopology big;
    // Network 2 is the largest demo, with 18 records according to the topology test.
    big.BuildDemo(2, random);
    LanDrawing d(big);
    QSize box;
    bool grew = false;
    ASSERT_TRUE(d.Layout(QFont("DejaVu Sans", 9), box, grew));
    EXPECT_TRUE(grew);
    // At least the grid's size; the legend takes its room above it.
    EXPECT_GE(box.width(), int(2.0 * d.HalfWidth * (d.MaxColumn + 2) * 1.3));
    EXPECT_GE(box.height(), int(2.0 * d.HalfHeight * (d.MaxRow - d.MinRow + 1) * 1.1));
    EXPECT_GT(box.width(), 400);

    LanTopology small;
    small.AttachedStation = St("A");
    Add(small, "A", {});
    LanDrawing s(small);
    // The same box and grew are passed again. grew must come back false even though the earlier
    // Layout left it true, so Layout sets it rather than only raising it.
    ASSERT_TRUE(s.Layout(QFont("DejaVu Sans", 9), box, grew));
    EXPECT_FALSE(grew);
    // A single station fits within the minimum, so the box is exactly MinimumSize.
    EXPECT_EQ(box, LanDrawing::MinimumSize);
}

TEST(LanDrawing, AWideFlatNetworkKeepsTheMinimumHeight)
{
    // Ten stations in a chain, linked through L+ and R+ in turn: wide, one or two rows high.
    LanTopology chain;
    const char *names[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};
    chain.AttachedStation = St("A");
    for (int k = 0; k < 10; ++k) {
        std::vector<std::pair<const char *, int>> links;
        if (k > 0)
            links.push_back({names[k - 1], k % 2 == 1 ? 3 : 5});
        if (k < 9)
            links.push_back({names[k + 1], k % 2 == 0 ? 3 : 5});
        // Built without Add, so these records have no name or version.
        TopologyRecord r;
        r.Station = St(names[k]);
        r.Model = 1;
        for (const auto &[station, flag] : links)
            r.Links.at(St(station)) = uint8_t(flag);
        chain.Records[r.Station] = r;
    }
    LanDrawing d(chain);
    QSize box;
    bool grew = false;
    ASSERT_TRUE(d.Layout(QFont("DejaVu Sans", 9), box, grew));
    EXPECT_TRUE(grew);
    EXPECT_GT(box.width(), LanDrawing::MinimumSize.width());
    // Only the width exceeds the minimum. The chain's few rows fit in the minimum height.
    EXPECT_EQ(box.height(), LanDrawing::MinimumSize.height());
}

TEST(LanDrawing, TheLegendCoversNoBoxAndNamesStayInTheirBoxes)
{
    // A chain running downward from the PC through R+ links, with names of eight wide letters.
    for (const int length : {1, 3, 8}) {
        LanTopology chain;
        const char *names[] = {"A", "B", "C", "D", "E", "F", "G", "H"};
        chain.AttachedStation = St("A");
        for (int k = 0; k < length; ++k) {
            std::vector<std::pair<const char *, int>> links;
            if (k > 0)
                links.push_back({names[k - 1], 5});
            if (k + 1 < length)
                links.push_back({names[k + 1], 5});
            TopologyRecord r;
            r.Station = St(names[k]);
            // Models cycle through 1, 2 and 3. The names alternate between two eight-letter texts,
            // so the widest labels must still fit inside their boxes.
            r.Model = 1 + k % 3;
            r.Name = k % 2 == 0 ? QStringLiteral("WWWWWWWW") : QStringLiteral("ZENTRALE");
            for (const auto &[station, flag] : links)
                r.Links.at(St(station)) = uint8_t(flag);
            chain.Records[r.Station] = r;
        }
        LanDrawing d(chain);
        // The title and legend texts are set before Layout, so their size can enter the box size
        // and the legend's place.
        d.Title = QStringLiteral("U-LAN topology 15.12.2026 12:00:00");
        d.LegendL = QStringLiteral("Port L");
        d.LegendR = QStringLiteral("Port R");
        QSize box;
        bool grew = false;
        ASSERT_TRUE(d.Layout(QFont("DejaVu Sans", 9), box, grew));
        const QImage image = Render(d, box);
        const QFont font("DejaVu Sans", 9);
        // The legend is measured with the same font the render used.
        const QRect legend = d.LegendRect(QFontMetrics(font));
        // The first rectangle is the PC's box, at column 0 on the offset row. It has no record in
        // the topology.
        std::vector<QRect> boxes{d.BoxRect(0, d.RowOffset())};
        for (const auto &[station, r] : chain.Records) {
            ASSERT_TRUE(r.Drawn);
            boxes.push_back(d.BoxRect(r.Column, r.Row));
        }
        for (const QRect &b : boxes) {
            EXPECT_FALSE(b.intersects(legend)) << length;
            EXPECT_TRUE(image.rect().contains(b)) << length;
        }
        // Black is text or outline: inside a box or the legend, or the PC's link.
        const int pcRow = d.CentreY(d.RowOffset());
        int black = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                if (QColor(image.pixel(x, y)) != QColor(Qt::black))
                    continue;
                ++black;
                const QPoint p(x, y);
                // Each box is widened by 2 pixels on every side, so outline pixels drawn on or
                // just past the box edge still count as inside.
                const bool inBox = std::any_of(boxes.cbegin(), boxes.cend(), [&](const QRect &b) { return b.adjusted(-2, -2, 2, 2).contains(p); });
                ASSERT_TRUE(inBox || legend.contains(p) || std::abs(y - pcRow) <= 2) << length << ": " << x << "," << y;
            }
        // At least one black pixel must exist, so an empty image cannot pass the check above.
        EXPECT_GT(black, 0);
    }
}

TEST(LanDrawing, VersionLabel)
{
    LanTopology t;
    // The record r is never added to the topology. BoxLabel is given the record directly.
    LanDrawing d(t);
    TopologyRecord r;
    r.Station = St("A");
    r.Name = "UW1";
    r.Version = "1.50";
    EXPECT_EQ(d.BoxLabel(r), "UW1");
    // With VersionLabels set, the label becomes the station's address text followed by its
    // version, instead of its name.
    d.VersionLabels = true;
    EXPECT_EQ(d.BoxLabel(r), "A:1.50");
}
