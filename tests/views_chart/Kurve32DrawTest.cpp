/*
 * Checks how TKurve32 paints curves, scales, grids and relay tracks by rendering the control into
 * an image and probing single pixels. The ChartDrawing fixture gives each test a 410 x 220 chart
 * with a fixed pixel font, white scale lines and a 50-sample view. Each test then sets curve
 * records, fills the ring through AddSamples or AddValues, and calls Rendered. It compares colours
 * at columns from SampleColumn and at rows from the same normaliser the chart uses. Several tests
 * also read view state such as Equidistant, XStep, Start and DrawStep, which is checked after a
 * drawing pass.
 */
#include "ChartTestHelpers.h"
#include "TestFont.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

constexpr QRgb Red = 0xFF0000;
constexpr QRgb White = 0xFFFFFF;
constexpr QRgb Lime = 0x00FF00;
// 50 samples 200 ms apart span 49 * 200 = 9800 ms, and ChooseTimeAxis returns None for spans up to
// 10 s, so no time-axis line lands on the probed pixels.
constexpr int FastMs = 200;   // 50 samples span under 10 s: no time axis crosses the curves

// A 410 x 220 chart: the chart area is columns 50..400 and rows 10..210.
class ChartDrawing : public ::testing::Test
{
protected:
    // The white line colour is what the tests count as White in frames, scale lines and labels.
    // The 50-sample view matches the 50 samples most tests add, so their columns run across the
    // whole chart area.
    void SetUp() override
    {
        chart.resize(410, 220);
        chart.setFont(PixelTestFont(8));
        chart.Model().SetLnColor(Qt::white);
        chart.Model().View().SetMaxLauf(50);
        chart.Model().View().SetLaufAnzeige(true);
    }
    // Copies the record, clears Shown and writes it back, so a test can look at relay tracks or
    // the grid without a curve painted over them.
    void HideCurve(int index)
    {
        TKurvenRec hidden = chart.Model().Samples().GetKurvenRec(index);
        hidden.Shown = false;
        chart.Model().Samples().SetKurvenRec(index, hidden, false);
    }
    // Turns a value into an image row: the band is 200 pixels high and starts at row 10, and in
    // the default 0..10 range the tests find the dotted scale lines at rows 60, 110 and 160.
    int Row(float v, float low = 0, float high = 10) const { return 10 + TYLinNorm().Map(200, v, low, high); }

    // gtest builds a new fixture for each test, so every test starts from a fresh chart.
    TKurve32 chart;
};

} // namespace

// A ramp drawn by time must light the expected pixel at every sample, and the first and last
// samples must sit on the chart area's left and right edges.
TEST_F(ChartDrawing, CurveRunsThroughItsSamples)
{
    SetupCurves(chart, 1);
    TKurvenRec curve = chart.Model().Samples().GetKurvenRec(0);
    // Palette index 0, which these tests see as Red.
    curve.Colour = 0;
    chart.Model().Samples().SetKurvenRec(0, curve, false);
    // Values run 0, 0.4, ... 9.6 and start again at sample 25; the curve index is ignored. For
    // example, sample 30 gives 5 * 0.4 = 2.
    const auto ramp = [](int s, int) { return float(s % 25) * 0.4f; };
    AddSamples(chart, 50, ramp, FastMs);
    const QImage image = Rendered(chart);
    // The chart area from column 50 to column 400 is 350 pixels wide.
    EXPECT_EQ(chart.ChartWidth(), 350);
    // The sample times increase, so the view is spread by time and not evenly.
    EXPECT_FALSE(chart.Model().View().Equidistant());
    for (int o = 0; o < 50; ++o) {
        if (Row(ramp(o, 0)) == 110 || Row(ramp(o, 0)) == 60 || Row(ramp(o, 0)) == 160)
            continue;   // the dotted scale lines are drawn over the curve
        EXPECT_EQ(image.pixel(SampleColumn(chart, o), Row(ramp(o, 0))) & 0xFFFFFF, Red) << "sample " << o << " row " << Row(ramp(o, 0)) << " column " << SampleColumn(chart, o);
    }
    // The samples are spread by time over the whole width.
    EXPECT_EQ(SampleColumn(chart, 49), 400);
    EXPECT_EQ(SampleColumn(chart, 0), 50);
    // The rectangle covers columns 0..48, so the curve must not leak left of the area.
    EXPECT_EQ(CountColour(image, Red, QRect(0, 0, 49, 220)), 0);
}

// 100000 at sample 25 marks a gap. The level line at 4 stops before the gap's column, the pen
// drops to the band bottom at row 210, and it climbs back to 4 at the next sample.
TEST_F(ChartDrawing, GapInterruptsTheCurve)
{
    SetupCurves(chart, 1);
    TKurvenRec curve = chart.Model().Samples().GetKurvenRec(0);
    curve.Colour = 0;
    chart.Model().Samples().SetKurvenRec(0, curve, false);
    AddSamples(chart, 50, [](int s, int) { return s == 25 ? 100000.0f : 4.0f; }, FastMs);
    const QImage image = Rendered(chart);
    const int row = Row(4);
    const int before = SampleColumn(chart, 24);
    const int gap = SampleColumn(chart, 25);
    const int after = SampleColumn(chart, 26);
    EXPECT_EQ(image.pixel(before, row) & 0xFFFFFF, Red);
    // The rectangle covers columns before + 1 through gap on the level row, so the horizontal line
    // must not continue into the gap.
    EXPECT_EQ(CountColour(image, Red, QRect(before + 1, row, gap - before, 1)), 0);
    EXPECT_EQ(image.pixel(gap, 210) & 0xFFFFFF, Red);          // the pen went to the band bottom
    EXPECT_EQ(image.pixel(after, row) & 0xFFFFFF, Red);        // and came back from there
    // Red below the level row between the gap and the next sample shows the rising stroke from the
    // band bottom.
    EXPECT_GT(CountColour(image, Red, QRect(gap, row + 1, after - gap + 1, 210 - row - 1)), 0);
}

// Each Style value is drawn on the same data and probed where its marks must and must not be.
// Every style also draws the reference line at 6 across the full width.
TEST_F(ChartDrawing, MarkKindsAndReferenceLine)
{
    // Level 2 up to sample 24, 4 from sample 25 on; the reference line at 6.
    SetupCurves(chart, 1);
    AddSamples(chart, 50, [](int s, int) { return s < 25 ? 2.0f : 4.0f; }, FastMs);
    struct Probe
    {
        int sample, dx, row;   // the pixel dx columns right of the sample's column, at row
    };
    struct Case
    {
        const char *name;
        int style;
        std::vector<Probe> red, other;
    };
    // These are the rows of the two levels, of the point halfway between them, and of the
    // reference value, all in the default 0..10 range.
    const int low = Row(2), high = Row(4), between = Row(3), reference = Row(6);
    // "steps" jumps at sample 25's own column: the halfway row is red there, but not at sample 24
    // and not three columns left of sample 25. "bars" must reach down to row 200 at sample 10. The
    // other kinds are probed around a sample's point.
    const Case cases[] = {
        {"steps", 0, {{25, 0, between}, {10, 0, low}, {30, 0, high}}, {{24, 0, between}, {25, -3, between}}},
        {"polyline", 3, {{10, 0, low}, {30, 0, high}}, {{25, 0, between}}},
        {"circles", 10, {{10, 0, low - 1}, {10, 1, low}}, {{10, 0, low}, {10, 3, low}}},
        {"squares", 12, {{10, -1, low - 1}, {30, 1, high + 1}}, {{10, 0, low}, {30, 3, high}}},
        {"bars", 14, {{10, 0, low}, {10, 0, 200}, {30, 0, between}}, {{10, 3, 200}, {25, 0, Row(5)}}},
    };
    for (const Case &c : cases) {
        TKurvenRec curve = chart.Model().Samples().GetKurvenRec(0);
        curve.Colour = 0;
        curve.Style = c.style;
        curve.Reference = 6;
        // The same chart is reused, so each case rewrites Colour, Style and Reference before
        // rendering.
        chart.Model().Samples().SetKurvenRec(0, curve, true);
        const QImage image = Rendered(chart);
        const auto pixel = [&](const Probe &p) {
            return image.pixel(SampleColumn(chart, p.sample) + p.dx, p.row) & 0xFFFFFF;
        };
        for (const Probe &p : c.red)
            EXPECT_EQ(pixel(p), Red) << c.name << " sample " << p.sample << "+" << p.dx << " row " << p.row;
        for (const Probe &p : c.other)
            EXPECT_NE(pixel(p), Red) << c.name << " sample " << p.sample << "+" << p.dx << " row " << p.row;
        // 351 pixels are columns 50..400 inclusive, the full chart area.
        EXPECT_EQ(CountColour(image, Red, QRect(50, reference, 351, 1)), 351) << c.name;
    }
}

// DrawChart takes the factor, top, left, height, width, line colour and background. Here it lays
// the chart out on a gray 800 x 600 page instead of the widget.
TEST_F(ChartDrawing, CanvasOfItsOwnGeometryAndLineWidth)
{
    // As a printer page: chart at left 120, top 100, 500 x 300, lines twice as wide, black on white.
    SetupCurves(chart, 1);
    TKurvenRec curve = chart.Model().Samples().GetKurvenRec(0);
    curve.Colour = 0;
    chart.Model().Samples().SetKurvenRec(0, curve, false);
    AddSamples(chart, 50, [](int, int) { return 4.0f; }, FastMs);
    QImage page(800, 600, QImage::Format_RGB32);
    page.fill(Qt::gray);
    QPainter canvas(&page);
    chart.DrawChart(canvas, 2, 100, 120, 300, 500, Qt::black, Qt::white);
    canvas.end();
    // The band on this canvas is 300 pixels high and starts at row 100.
    const int row = 100 + TYLinNorm().Map(300, 4, 0, 10);
    EXPECT_EQ(CountColour(page, Red, QRect(300, row - 2, 1, 5)), 2);    // two pixels wide
    EXPECT_EQ(CountColour(page, Red, QRect(0, 0, 119, 600)), 0);       // the wide pen reaches column 119
    EXPECT_EQ(CountColour(page, 0x000000, QRect(300, 98, 1, 2)), 2);    // the frame at top - 1, two wide
    EXPECT_EQ(page.pixel(300, 100) & 0xFFFFFF, 0x000000u);              // the band's top line
    EXPECT_EQ(page.pixel(300, 101) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(page.pixel(400, 210) & 0xFFFFFF, 0xFFFFFFu);              // background over the control's size
    EXPECT_EQ(page.pixel(700, 450) & 0xFFFFFF, QColor(Qt::gray).rgb() & 0xFFFFFF);   // and no further
    // 500 columns over the 50 visible samples give 10 columns per sample.
    EXPECT_EQ(chart.Model().View().XStep(), 10);
}

// The chart is made 300 pixels high so three stacked bands fit. The area spans rows 10..290, and
// the bands start at rows 10, 103 and 196, each with its own white top line.
TEST_F(ChartDrawing, StackedBandsEachWithTopLine)
{
    chart.resize(410, 300);
    SetupCurves(chart, 3);
    chart.Model().SetGestapelt(true);
    AddSamples(chart, 50, [](int, int) { return 5.0f; }, FastMs);
    const QImage image = Rendered(chart);
    for (int top : {10, 103, 196}) {
        EXPECT_EQ(CountColour(image, White, QRect(50, top, 351, 1)), 351) << top;
        // Columns 55..394 keep clear of the frame and labels, so any white there would be a second
        // line.
        EXPECT_EQ(CountColour(image, White, QRect(55, top + 1, 340, 1)), 0) << top;
    }
    EXPECT_EQ(CountColour(image, White, QRect(55, 102, 340, 1)), 0);
    // Each band has its own scale: a label left of the chart at its top.
    for (int top : {10, 103, 196})
        EXPECT_GT(CountColour(image, White, QRect(0, top, 47, 8)), 0) << top;
}

// With Log set, the value 100 maps to row 60. The dotted scale line and its label are drawn there
// instead of at the linear middle, row 110, and the curve at 1 is drawn on its log row.
TEST_F(ChartDrawing, LogarithmicScaleAndRejectedRange)
{
    SetupCurves(chart, 1);
    chart.Model().SetGestapelt(true);
    TKurvenRec curve = chart.Model().Samples().GetKurvenRec(0);
    curve.Colour = 0;
    curve.Log = true;
    curve.Low = 0.1f;
    curve.High = 1000;
    chart.Model().Samples().SetKurvenRec(0, curve, false);
    AddSamples(chart, 50, [](int, int) { return 1.0f; }, FastMs);
    QImage image = Rendered(chart);
    const int row100 = 10 + TYLogNorm().Map(200, 100, 0.1f, 1000);
    // The pixel checks below depend on row 60, so the test stops here if the mapping differs.
    ASSERT_EQ(row100, 60);
    EXPECT_GT(CountColour(image, White, QRect(60, row100, 330, 1)), 100);   // dotted middle line
    EXPECT_EQ(CountColour(image, White, QRect(60, 110, 330, 1)), 0);        // not the linear middle
    EXPECT_GT(CountColour(image, White, QRect(0, row100 - 6, 47, 12)), 0);  // its label
    EXPECT_EQ(image.pixel(200, 10 + TYLogNorm().Map(200, 1, 0.1f, 1000)) & 0xFFFFFF, Red);

    curve.Low = 0;   // a log range from 0 cannot be mapped: the band stays blank
    chart.Model().Samples().SetKurvenRec(0, curve, true);
    image = Rendered(chart);
    EXPECT_EQ(CountColour(image, Red), 0);
    EXPECT_EQ(CountColour(image, White, QRect(0, 11, 47, 200)), 0);
}

// Twelve curves are added, but only eleven bands are drawn: palette colour 10 shows up and colour
// 11 does not. With the relay band one more band goes, leaving ten.
TEST_F(ChartDrawing, AtMostElevenBands)
{
    SetupCurves(chart, 12);
    for (int i = 0; i < 12; ++i) {
        TKurvenRec curve = chart.Model().Samples().GetKurvenRec(i);
        // High 12 keeps each value c + 0.5, at most 11.5, inside its band.
        curve.High = 12;
        chart.Model().Samples().SetKurvenRec(i, curve, false);
    }
    AddSamples(chart, 50, [](int, int c) { return c + 0.5f; }, FastMs);
    QImage image = Rendered(chart);
    EXPECT_GT(CountColour(image, CurvePalette.at(10)), 0);
    EXPECT_EQ(CountColour(image, CurvePalette.at(11)), 0);

    // With the relay band the first ten curves are drawn.
    chart.Model().Samples().SetRelFrei(true);
    chart.Model().Samples().SetRelay(1);
    image = Rendered(chart);
    EXPECT_GT(CountColour(image, CurvePalette.at(9)), 0);
    EXPECT_EQ(CountColour(image, CurvePalette.at(10)), 0);
}

// The curve is hidden, so only the tracks of relays 0 and 1 are drawn. At sample 25 the samples
// switch from relay 1 on to relay 0 on.
TEST_F(ChartDrawing, RelayTracks)
{
    SetupCurves(chart, 1);
    HideCurve(0);
    chart.Model().Samples().SetRelFrei(true);
    chart.Model().Samples().SetRelay(0b11);
    // One zero value per sample; the third AddValues argument carries the relay bits.
    std::vector<float> none(1, 0.0f);
    for (int s = 0; s < 50; ++s)
        chart.Model().AddValues(none, TestTime(s, FastMs), s >= 25 ? 0b01u : 0b10u, false);
    const QImage image = Rendered(chart);
    // Two tracks, 66 pixels apart from the bottom, lifted by 33 when the relay is on.
    const int early = SampleColumn(chart, 10);
    const int late = SampleColumn(chart, 40);
    // Relay 0 is off early, so it sits at the band bottom, and on late at 210 - 33 = 177. Relay
    // 1's track sits 66 higher: on early at 210 - 66 - 33 = 111, off late at 144.
    EXPECT_EQ(image.pixel(early, 210) & 0xFFFFFF, Red);
    EXPECT_EQ(image.pixel(late, 177) & 0xFFFFFF, Red);
    EXPECT_NE(image.pixel(early, 177) & 0xFFFFFF, Red);
    EXPECT_EQ(image.pixel(early, 111) & 0xFFFFFF, Lime);
    EXPECT_EQ(image.pixel(late, 144) & 0xFFFFFF, Lime);
    EXPECT_GT(CountColour(image, Red, QRect(0, 190, 47, 20)), 0);   // the name "r0"

    // Every curve shown besides the relay band.
    chart.Model().Samples().SetMaxKurven(70);
    EXPECT_GT(CountColour(Rendered(chart), Red, QRect(50, 150, 351, 61)), 0);
}

// ChooseTimeAxis picks the kind of time axis from evenness, grid setting and span. TDateTime
// counts days, hence seconds / 86400. Among the tested spans only 5 minutes uses the minute grid,
// 10 s gets no axis with or without a grid, and evenly spaced views use sample numbers.
TEST_F(ChartDrawing, TimeGridAndAxisChoice)
{
    struct Case
    {
        const char *name;
        bool even;
        TGitter gitter;
        double seconds;
        TimeAxisKind kind;
    };
    const Case cases[] = {
        {"1 min grid over 5 min", false, km1Min, 300, TimeAxisKind::Grid},
        {"1 min grid over 10 min", false, km1Min, 600, TimeAxisKind::Automatic},
        {"1 min grid over 3 min", false, km1Min, 180, TimeAxisKind::Automatic},
        {"no grid", false, kmAlt, 300, TimeAxisKind::Automatic},
        {"10 s", false, kmAlt, 10, TimeAxisKind::None},
        {"11 s", false, kmAlt, 11, TimeAxisKind::Automatic},
        {"10 s grid over 10 s", false, km10Sek, 10, TimeAxisKind::None},
        {"evenly spaced", true, km1Min, 300, TimeAxisKind::Samples},
    };
    const TDateTime t0 = TestTime(0);
    for (const Case &c : cases)
        EXPECT_EQ(ChooseTimeAxis(c.even, c.gitter, t0, t0 + c.seconds / 86400), c.kind) << c.name;

    // A 5-minute view with the minute grid: a dotted line at every whole minute.
    SetupCurves(chart, 1);
    // A view of 301 samples, so all 301 added samples are visible at once.
    chart.Model().View().SetMaxLauf(301);
    chart.Model().SetGitter(km1Min);
    AddSamples(chart, 301, [](int, int) { return 0.0f; });
    const QImage image = Rendered(chart);
    for (int minute = 1; minute <= 4; ++minute) {
        // Minute m lies at 50 + m * 70, which gives columns 120, 190, 260 and 330.
        const int column = 50 + minute * 350 / 5;
        // Rows between the dotted scale lines at 60 and 110.
        EXPECT_GT(CountColour(image, White, QRect(column, 65, 1, 40)), 10) << minute;
        EXPECT_EQ(CountColour(image, White, QRect(column + 1, 65, 1, 40)), 0) << minute;
    }
}

// With Aequi set, a vertical line is drawn on every seventh slot. Start 4 is the write position 39
// minus the 35 visible samples, and 350 columns over 35 samples put the slots 10 pixels apart.
TEST_F(ChartDrawing, SampleAxisOnEverySeventhSlot)
{
    SetupCurves(chart, 1);
    HideCurve(0);
    chart.Model().SetAequi(true);
    chart.Model().View().SetMaxLauf(35);                             // a line every 7 samples, 10 pixels apart
    AddSamples(chart, 40, [](int, int) { return 0.0f; });
    ASSERT_EQ(chart.Model().View().Start(), 4);
    const QImage image = Rendered(chart);
    for (int i = 0; i < 35; ++i) {
        // For example, i = 3 gives (3 + 4) % 7 = 0, so a line is expected at column 80.
        const bool line = (i + 4) % 7 == 0;           // slots 7, 14, 21, 28, 35
        EXPECT_EQ(CountColour(image, White, QRect(50 + 10 * i, 65, 1, 40)) > 10, line) << i;
    }
}

// A sample older than the one before it switches the view to even spacing, while a full ring shown
// as a whole stays drawn by time.
TEST_F(ChartDrawing, TimesThatGoBackAreDrawnEvenly)
{
    SetupCurves(chart, 1);
    AddSamples(chart, 50, [](int, int) { return 1.0f; });
    Rendered(chart);
    EXPECT_FALSE(chart.Model().View().Equidistant());
    const float v[] = {1};
    // TestTime(10) lies before the 50th sample's time, so the times no longer increase.
    chart.Model().AddValues(v, TestTime(10), 0, false);       // older than the sample before
    Rendered(chart);
    EXPECT_TRUE(chart.Model().View().Equidistant());

    // The whole view of a full ring is drawn by time: its first slot is the newest sample.
    TKurve32 full;
    full.resize(410, 220);
    SetupCurves(full, 1);
    // 3100 samples wrap the 3000-slot ring.
    AddSamples(full, 3100, [](int, int) { return 1.0f; });
    full.Model().View().ToggleWholeView();
    Rendered(full);
    EXPECT_FALSE(full.Model().View().Equidistant());
    // 3000 samples over 350 columns give 8 in integer division, plus 1, so the step is 9 samples
    // per column.
    EXPECT_EQ(full.Model().View().DrawStep(), 3000 / 350 + 1);
}

// Degenerate sizes, zero included, must leave Start inside the ring and a DrawStep of at least 1.
// This must hold on an empty ring and again after curves and samples exist, in combinations of
// stacked and Protokoll modes.
TEST_F(ChartDrawing, SmallControlsAndEmptyRings)
{
    struct Case
    {
        int width, height;
        bool gestapelt, protokoll;
    };
    const Case cases[] = {{50, 100, false, false}, {0, 0, false, false}, {60, 20, true, true},
                          {61, 21, true, false}, {70, 15, false, true}, {410, 220, true, true}};
    for (const Case &c : cases) {
        TKurve32 small;
        small.resize(c.width, c.height);
        small.Model().SetGestapelt(c.gestapelt);
        small.Model().SetProtokoll(c.protokoll);
        small.Model().View().ToggleWholeView();                       // on an empty ring, before any curve
        Rendered(small);
        EXPECT_GE(small.Model().View().Start(), 0);
        EXPECT_LT(small.Model().View().Start(), ChartSamples::RingSize);
        EXPECT_GE(small.Model().View().DrawStep(), 1);
        SetupCurves(small, 2);
        small.Model().View().SetLaufAnzeige(false);
        AddSamples(small, 10, [](int, int) { return 3.0f; });
        Rendered(small);
        EXPECT_GE(small.Model().View().DrawStep(), 1) << c.width << "x" << c.height;
    }
    // A printer-like canvas with a negative width draws the frame only.
    QImage image(100, 100, QImage::Format_RGB32);
    QPainter canvas(&image);
    // The width here is -5, and the only thing checked afterwards is a DrawStep of at least 1.
    chart.DrawChart(canvas, 2, 10, 50, 80, -5, Qt::white, Qt::black);
    EXPECT_GE(chart.Model().View().DrawStep(), 1);
}
