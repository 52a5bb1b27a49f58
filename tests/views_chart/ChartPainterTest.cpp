// The painter draws a chart model without a widget; where several samples share a pixel column
// it draws only the column's first, lowest, highest and last sample, and writes one-pixel curves
// straight into the image, with the pixels of the painter drawing every sample.
#include "ChartPainter.h"
#include "ChartTestHelpers.h"
#include "ThinPolyline.h"

#include <QPainter>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace {

constexpr int Curves = ChartSamples::MaxBands;

struct Case
{
    const char *name;
    std::function<float(int, int)> value;   // sample, curve
    int style;                              // 3 polyline, 0 steps
    int width;                              // chart width
    bool zoomed;
};

void Fill(ChartModel &model, const Case &c)
{
    model.Samples().SetMaxKurven(Curves);
    for (int i = 0; i < Curves; ++i) {
        TKurvenRec curve;
        curve.Colour = i;
        curve.Style = c.style;
        curve.Low = -2;
        curve.High = 2;
        model.Samples().SetKurvenRec(i, curve, false);
        model.Samples().SetOriginalRange(i, -2, 2);
    }
    model.View().SetMaxLauf(ChartSamples::RingSize);
    model.View().SetLaufAnzeige(true);
    std::vector<float> values(Curves);
    for (int s = 0; s < ChartSamples::RingSize; ++s) {
        for (int i = 0; i < Curves; ++i)
            values[size_t(i)] = c.value(s, i);
        model.AddValues(values, TestTime(s), 0, false);
    }
    model.View().LayOut(c.width, false);
    if (c.zoomed) {
        // A frame over a third of the chart, as a drag from left to right.
        const int x0 = 50 + c.width / 3, x1 = 50 + 2 * c.width / 3;
        model.View().SetCursor(true, model.View().PositionRightOf(1, x0));
        model.View().ZoomFrame(x0, 20, x1, 700, 780);
        model.View().LayOut(c.width, !model.View().LaufAnzeige());
    }
}

// Every line by the painter, or written into the image as the chart does.
QImage Draw(const std::vector<QPolygon> &lines, QRgb colour, bool byPainter, int width)
{
    QImage image(width + 100, 820, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter canvas(&image);
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setPen(QPen(QColor(colour), 1, Qt::SolidLine));
    for (const QPolygon &line : lines) {
        if (byPainter) {
            canvas.drawPolyline(line);
        } else {
            EXPECT_TRUE(DrawsThinPolylineItself(canvas, line));
            DrawThinPolyline(canvas, line);
        }
    }
    return image;
}

int PointCount(const std::vector<QPolygon> &lines)
{
    int n = 0;
    for (const QPolygon &line : lines)
        n += int(line.size());
    return n;
}

float Noisy(int s, int c)
{
    return float(std::sin(s * 0.01 + c) + 0.5 * std::sin(s * 0.37 * (c + 1)));
}

float Smooth(int s, int c)
{
    return float(std::sin(s * 0.01 + c) + 0.02 * std::sin(s * 0.37 * (c + 1)));
}

// Random data, the same in every run: a walk that turns at the band's edges, and noise over
// the whole band.
std::vector<std::vector<float>> RandomSamples(bool walk)
{
    std::mt19937 random(walk ? 7 : 11);
    std::uniform_real_distribution<float> step(-0.08f, 0.08f), anywhere(-2, 2);
    std::vector<std::vector<float>> samples(Curves, std::vector<float>(ChartSamples::RingSize));
    for (int c = 0; c < Curves; ++c) {
        float v = walk ? (c - Curves / 2) * 0.3f : 0;
        for (float &sample : samples.at(size_t(c))) {
            v = walk ? v + step(random) : anywhere(random);
            if (std::abs(v) > 2)
                v = std::copysign(4.0f, v) - v;
            sample = v;
        }
    }
    return samples;
}

float RandomWalk(int s, int c)
{
    static const std::vector<std::vector<float>> samples = RandomSamples(true);
    return samples.at(size_t(c)).at(size_t(s));
}

float UniformNoise(int s, int c)
{
    static const std::vector<std::vector<float>> samples = RandomSamples(false);
    return samples.at(size_t(c)).at(size_t(s));
}

float Stepped(int s, int c)
{
    return s % 97 == 0 ? ChartSamples::GapValue : float(((s / (7 + c)) % 5) - 2) * 0.7f;
}

} // namespace

TEST(ChartPainter, ColumnRunsGiveTheSamePixelsAsEverySample)
{
    const int cursorWidth = 1200 - int(std::nearbyint(1200 / 9.0)) - 60;   // the value box beside it
    const Case table[] = {
        {"noisy lines", Noisy, 3, 1140, false},     {"smooth lines", Smooth, 3, 1140, false},
        {"stepped lines", Stepped, 3, 1140, false}, {"noisy steps", Noisy, 0, 1140, false},
        {"stepped steps", Stepped, 0, 1140, false}, {"noisy zoomed", Noisy, 3, 1140, true},
        {"steps zoomed", Stepped, 0, 1140, true},   {"noisy cursor view", Noisy, 3, cursorWidth, false},
        {"narrow noisy", Noisy, 0, 200, false},
    };
    std::vector<Case> cases(std::begin(table), std::end(table));
    // Random data keeps every kind of turn within a column and across its boundary.
    for (int width : {140, 233, 350, 517, 700}) {
        cases.push_back({"random walk", RandomWalk, 3, width, false});
        cases.push_back({"uniform noise", UniformNoise, 3, width, false});
    }
    cases.push_back({"random walk steps", RandomWalk, 0, 233, false});
    cases.push_back({"random walk zoomed", RandomWalk, 3, 350, true});
    for (const Case &c : cases) {
        ChartModel model;
        Fill(model, c);
        ChartPainter painter(model);
        ChartGeometry g;
        g.Width = c.width;
        g.Height = 780;
        int every = 0, reducedPoints = 0;
        for (int i = 0; i < Curves; ++i) {
            const TYLinNorm norm;
            const std::vector<QPolygon> all = painter.CurvePolylines(norm, i, g, g.Top, g.Height, false);
            const std::vector<QPolygon> reduced = painter.CurvePolylines(norm, i, g, g.Top, g.Height, true);
            every += PointCount(all);
            reducedPoints += PointCount(reduced);
            const QImage expected = Draw(all, CurvePalette.at(size_t(i)), true, c.width);
            const QImage actual = Draw(reduced, CurvePalette.at(size_t(i)), false, c.width);
            ASSERT_EQ(actual, expected) << c.name << " " << c.width << ", curve " << i;
        }
        if (!c.zoomed && c.width < 1140) {
            EXPECT_LT(reducedPoints, every) << c.name;   // many samples per column
        }
        EXPECT_GT(reducedPoints, 0) << c.name;
    }
}

TEST(ChartPainter, ChartInTheImageEqualsThePaintersChart)
{
    // A clip over the whole image leaves every line to the painter.
    for (const Case &c : {Case{"noisy", Noisy, 3, 1140, false}, Case{"stepped", Stepped, 0, 1140, true}}) {
        ChartModel model;
        Fill(model, c);
        ChartGeometry g;
        g.Area = QRect(0, 0, 1200, 800);
        g.Width = c.width;
        g.Height = 780;
        QImage direct(g.Area.size(), QImage::Format_RGB32), painted(g.Area.size(), QImage::Format_RGB32);
        for (QImage *image : {&direct, &painted}) {
            QPainter canvas(image);
            if (image == &painted)
                canvas.setClipRect(image->rect());
            ChartPainter(model).DrawChart(canvas, g);
        }
        EXPECT_EQ(direct, painted) << c.name;
    }
}

TEST(ChartPainter, ColumnReducerKeepsOrderAndDropsRepeats)
{
    QPolygon points;
    ColumnReducer runs(points);
    for (QPoint p : {QPoint(1, 5), QPoint(1, 9), QPoint(1, 2), QPoint(1, 4), QPoint(2, 4), QPoint(2, 4), QPoint(3, 7)})
        runs.Add(p);
    runs.Flush();
    EXPECT_EQ(points, QPolygon({QPoint(1, 5), QPoint(1, 9), QPoint(1, 2), QPoint(1, 4), QPoint(2, 4), QPoint(3, 7)}));
}

TEST(ChartPainter, DrawsAModelWithoutWidgetAndItsOverlayInThePassedColour)
{
    // The diagnostic texts take the colour of the drawing: black on a white page, not the
    // screen's white line colour.
    ChartModel model;
    model.Samples().SetMaxKurven(1);
    model.SetLnColor(Qt::white);
    model.View().SetMaxLauf(50);
    std::vector<float> values{1};
    for (int s = 0; s < 50; ++s)
        model.AddValues(values, TestTime(s), 0, false);
    const auto page = [&](bool protokoll) {
        model.SetProtokoll(protokoll);
        QImage image(600, 400, QImage::Format_RGB32);
        image.fill(Qt::gray);
        QPainter canvas(&image);
        ChartGeometry g;
        g.Area = image.rect();
        g.Width = 500;
        g.Height = 300;
        g.LineColour = Qt::black;
        g.BackColour = Qt::white;
        ChartPainter(model).DrawChart(canvas, g);
        return image;
    };
    const QRect overlay(50, 25, 150, 165);   // eleven lines from row 25, 15 apart
    const auto dark = [&](const QImage &image) {
        int n = 0;
        for (int y = overlay.top(); y <= overlay.bottom(); ++y)
            for (int x = overlay.left(); x <= overlay.right(); ++x)
                n += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
        return n;
    };
    EXPECT_GT(dark(page(true)), dark(page(false)) + 300);
    EXPECT_EQ(model.View().XStep(), 10);
}
