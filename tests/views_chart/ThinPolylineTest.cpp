// Polylines written straight into the image have the pixels of the painter's own drawing.
#include "ThinPolyline.h"

#include <QPainter>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace {

// Width and height of every test image; the random walks keep their points within 1..Side-2, one
// pixel inside the border, because a point on the edge is a case that DrawsThinPolylineItself
// declines.
constexpr int Side = 120;

// The drawn image and the painter's reference both start from this black image, so any pixel that
// differs comes from the drawing alone; the format is RGB32 unless a case asks for another.
QImage Blank(QImage::Format format = QImage::Format_RGB32)
{
    QImage image(Side, Side, format);
    image.fill(Qt::black);
    return image;
}

// The reference image: QPainter's own drawPolyline with the same pen on a fresh blank image, with
// no other painter state set.
QImage ByPainter(const QPolygon &points, const QPen &pen)
{
    QImage image = Blank();
    QPainter canvas(&image);
    canvas.setPen(pen);
    canvas.drawPolyline(points);
    return image;
}

// Writes the points as "(x,y) " pairs for the assertion messages, so a failing random polyline can
// be read off and drawn again by hand.
QString Text(const QPolygon &points)
{
    QString text;
    for (QPoint p : points)
        text += QStringLiteral("(%1,%2) ").arg(p.x()).arg(p.y());
    return text;
}

// Random walks: columns only forward (the chart's curves) or in any direction, with jumps of
// any size, short steps and repeated points.
QPolygon RandomPolyline(std::mt19937 &random, bool forward)
{
    // An inclusive draw from the one generator; every call advances it, so the order of the calls
    // below fixes each walk for a given seed.
    const auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    QPolygon points;
    // With x at most 30 and at most 25 forward steps of 3 columns each, a forward walk reaches
    // column 105 at most, short of the clamp at 118.
    QPoint p(uniform(5, 30), uniform(5, Side - 6));
    points << p;
    // The largest vertical step of this walk, from 1 to 60, is chosen once per walk, so some walks
    // stay flat and others swing across the image.
    const int jump = uniform(1, Side / 2);
    // One to 25 more points, so every walk has at least one segment.
    for (int n = uniform(1, 25); n > 0; --n) {
        // Forward walks never lose a column; a dx of 0 gives vertical segments and, together with
        // a dy of 0, repeated points.
        const int dx = forward ? uniform(0, 3) : uniform(-4, 4);
        // About one step in three is short, within two rows; the others reach up to the walk's
        // jump.
        const int dy = uniform(0, 2) == 0 ? uniform(-2, 2) : uniform(-jump, jump);
        // Clamping can also produce repeated points when a walk presses against the border.
        p = QPoint(std::clamp(p.x() + dx, 1, Side - 2), std::clamp(p.y() + dy, 1, Side - 2));
        points << p;
    }
    return points;
}

} // namespace

TEST(ThinPolyline, SetsThePaintersPixels)
{
    // The hand-picked polylines come first: steep and reversed segments, short last steps, turns
    // back, repeated points and neighbouring columns; the random walks are appended after them.
    std::vector<QPolygon> cases = {
        {QPoint(20, 50), QPoint(21, 55)},                                    // steep, one segment
        {QPoint(21, 55), QPoint(20, 50)},                                    // the same, upwards
        {QPoint(10, 50), QPoint(20, 50), QPoint(20, 49)},                    // short last step up
        {QPoint(10, 50), QPoint(20, 50), QPoint(20, 49), QPoint(20, 48)},
        {QPoint(23, 50), QPoint(26, 52), QPoint(27, 50)},
        {QPoint(20, 50), QPoint(21, 55), QPoint(20, 60)},                    // turn back
        {QPoint(20, 60), QPoint(21, 55), QPoint(20, 50)},
        {QPoint(10, 10), QPoint(30, 30), QPoint(50, 10), QPoint(50, 90)},    // diagonals and a corner
        {QPoint(10, 50), QPoint(20, 50), QPoint(20, 50), QPoint(30, 20)},    // repeated point
        {QPoint(10, 50), QPoint(20, 50), QPoint(20, 50)},                    // repeated last point
        {QPoint(5, 5), QPoint(5, 110), QPoint(6, 5), QPoint(6, 110)},        // a column and the next
    };
    // A fixed seed gives the same 4000 walks on every run; even indexes walk forward only, odd
    // ones in any direction.
    std::mt19937 random(44);
    for (int i = 0; i < 4000; ++i)
        cases.push_back(RandomPolyline(random, i % 2 == 0));

    // Three pens are taken in turn: a one-pixel white pen, a cosmetic zero-width coloured pen and
    // a one-pixel pen with flat caps.
    const std::vector<QPen> pens = {QPen(Qt::white, 1), QPen(QColor(0, 128, 255), 0), QPen(Qt::yellow, 1, Qt::SolidLine, Qt::FlatCap)};
    int checked = 0;
    for (const QPolygon &points : cases) {
        // A random walk can end on its own starting point.
        if (points.constFirst() == points.constLast())
            continue;   // closed: the painter's
        // The index is the count of checked cases, so the pens rotate over the polylines that are
        // actually drawn.
        const QPen &pen = pens.at(size_t(checked++) % pens.size());
        QImage image = Blank();
        QPainter canvas(&image);
        canvas.setPen(pen);
        // Acceptance is asserted first, so the comparison below covers polylines drawn directly
        // and not ones left to the painter.
        ASSERT_TRUE(DrawsThinPolylineItself(canvas, points)) << Text(points).toStdString();
        DrawThinPolyline(canvas, points);
        // The painter has to end before the image is compared.
        canvas.end();
        ASSERT_EQ(image, ByPainter(points, pen)) << Text(points).toStdString();
    }
    // Of the 4011 cases, at least 3000 must be open, so skipping the closed ones cannot leave the
    // test nearly empty.
    EXPECT_GT(checked, 3000);
}

TEST(ThinPolyline, LeavesToThePainterWhatItCannotDrawAlike)
{
    // An open polyline away from the edges, like those of the first test; each case below adds one
    // painter setting, point set or image format that makes DrawsThinPolylineItself decline.
    const QPolygon open{QPoint(10, 10), QPoint(40, 90), QPoint(60, 20)};
    struct Case
    {
        const char *name;
        QPolygon points;
        std::function<void(QPainter &)> set;
        // Image format of both images; only the last case changes it.
        QImage::Format format = QImage::Format_RGB32;
    };
    const Case cases[] = {
        {"closed", {QPoint(10, 10), QPoint(40, 90), QPoint(10, 10)}, [](QPainter &) {}},
        {"at the edge", {QPoint(0, 10), QPoint(40, 90)}, [](QPainter &) {}},
        {"antialiased", open, [](QPainter &c) { c.setRenderHint(QPainter::Antialiasing); }},
        {"wide pen", open, [](QPainter &c) { c.setPen(QPen(Qt::white, 2)); }},
        {"half-pixel pen", open, [](QPainter &c) { c.setPen(QPen(Qt::white, 0.5)); }},
        {"dashed", open, [](QPainter &c) { c.setPen(QPen(Qt::white, 1, Qt::DashLine)); }},
        {"translucent", open, [](QPainter &c) { c.setPen(QPen(QColor(255, 255, 255, 128), 1)); }},
        {"clipped", open, [](QPainter &c) { c.setClipRect(0, 0, 50, 50); }},
        {"moved", open, [](QPainter &c) { c.translate(3, 3); }},
        {"xor", open, [](QPainter &c) { c.setCompositionMode(QPainter::RasterOp_SourceXorDestination); }},
        {"other format", open, [](QPainter &) {}, QImage::Format_RGB16},
    };
    for (const Case &c : cases) {
        QImage image = Blank(c.format), expected = Blank(c.format);
        // Both images get the same pen, the same case setting and the same points; only the first
        // goes through DrawThinPolyline.
        for (QImage *target : {&image, &expected}) {
            QPainter canvas(target);
            // Set before the case runs, so the pen cases replace it.
            canvas.setPen(QPen(Qt::white, 1));
            c.set(canvas);
            if (target == &image) {
                EXPECT_FALSE(DrawsThinPolylineItself(canvas, c.points)) << c.name;
                DrawThinPolyline(canvas, c.points);
            } else {
                canvas.drawPolyline(c.points);
            }
        }
        EXPECT_EQ(image, expected) << c.name;
        // The line must have left marks, so the equality above cannot pass just because both
        // images stayed black.
        EXPECT_NE(image, Blank(c.format)) << c.name;
    }
}
