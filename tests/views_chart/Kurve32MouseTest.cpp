/*
 * Drives a shown TKurve32 chart through simulated mouse drags, cursor moves and view toggles, and
 * checks the zoomed value range, the held time window, the cursor position and the pixels drawn.
 * The ChartMouse fixture installs a fake program clock before it builds one curve whose value
 * equals its sample number on a 0..100 range, so screen rows map straight to values. Drag always
 * sends press, move and release in that order, and SampleAt reads columns from the last drawing,
 * so a test must render before asking for a sample.
 */
#include "ChartTestHelpers.h"
#include "Clock.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A shown 410 x 120 chart (chart height 100) with one curve whose value is the sample's number.
class ChartMouse : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fake clock is installed before any sample is added, and TearDown resets it to null
        // so no later code keeps a pointer to this fixture's member.
        setProgramClock(&clock);
        chart.resize(410, 120);
        chart.Model().SetLnColor(Qt::white);
        SetupCurves(chart, 1);
        TKurvenRec curve = chart.Model().Samples().GetKurvenRec(0);
        // A range of 0..100 over a chart 100 rows high makes one row one value unit: with the
        // chart top at y = 10, y = 30 is value 80 and y = 70 is value 40.
        curve.High = 100;
        chart.Model().Samples().SetKurvenRec(0, curve, false);
        // The original range is what ResumeLive restores after a value zoom, so it must match the
        // range set above.
        chart.Model().Samples().SetOriginalRange(0, 0, 100);
        // Fifty samples against a live length of 50 fill the view exactly, so the visible count
        // starts at 50.
        chart.Model().View().SetMaxLauf(50);
        chart.Model().View().SetLaufAnzeige(true);
        AddSamples(chart, 50, [](int s, int) { return float(s); });
        chart.show();
        // The first drawing fixes the sample columns that SampleAt and SampleColumn read.
        Rendered(chart);
    }
    void TearDown() override { setProgramClock(nullptr); }

    // The move between press and release is what grows the frame; releasing ends the zoom at the
    // same point as the move.
    void Drag(QPoint from, QPoint to)
    {
        QTest::mousePress(&chart, Qt::LeftButton, {}, from);
        QTest::mouseMove(&chart, to);
        QTest::mouseRelease(&chart, Qt::LeftButton, {}, to);
    }
    // The sample whose column is nearest to x in the last drawing.
    int SampleAt(int x) const
    {
        // Linear search over the visible samples; the strict less-than keeps the lower sample on a
        // tie between two equally near columns.
        int best = 0;
        for (int o = 1; o < chart.Model().View().VisibleCount(); ++o)
            if (std::abs(SampleColumn(chart, o) - x) < std::abs(SampleColumn(chart, best) - x))
                best = o;
        return best;
    }

    FakeClock clock;
    TKurve32 chart;
};

} // namespace

TEST_F(ChartMouse, SmallFramesAreIgnored)
{
    struct Case
    {
        int dx, dy;
        bool zooms = false;
    };
    // The threshold lies between 10 and 11 pixels on each axis: 10 x 90 and 200 x 10 leave the
    // range alone, while 11 x 90 and 200 x 11 zoom, and the leftward and upward drags are
    // mirrored.
    const Case cases[] = {{10, 90}, {11, 90, true}, {200, 10}, {200, 11, true}, {-11, -90, true}, {-10, -90}};
    for (const Case &c : cases) {
        // ResumeLive puts the range back to 0..100 before each case, so a zoom from the previous
        // case cannot be mistaken for one in this case.
        chart.Model().View().ResumeLive();
        // Negative drags start at x 300 and y 100, so the frame stays inside the chart whichever
        // way it runs.
        const QPoint from(c.dx < 0 ? 300 : 100, c.dy < 0 ? 100 : 10);
        Drag(from, from + QPoint(c.dx, c.dy));
        const TKurvenRec &curve = chart.Model().Samples().GetKurvenRec(0);
        // Any change of Low or High from 0..100 counts as a zoom.
        EXPECT_EQ(curve.Low != 0 || curve.High != 100, c.zooms) << c.dx << " x " << c.dy;
        EXPECT_FALSE(chart.Model().View().LaufAnzeige());            // a press stops the live display
    }
}

TEST_F(ChartMouse, ValueZoomAndReturnToLive)
{
    QSignalSpy norm(&chart.Model(), &ChartModel::OnNorm);
    QSignalSpy live(&chart.Model(), &ChartModel::OnLaufChange);
    Drag(QPoint(100, 30), QPoint(120, 70));           // rows 20..60 of a 100-row chart
    // Rows 20 to 60 of the 0..100 chart are values 80 down to 40, so the range becomes 40..80.
    EXPECT_FLOAT_EQ(chart.Model().Samples().GetKurvenRec(0).Low, 40);
    EXPECT_FLOAT_EQ(chart.Model().Samples().GetKurvenRec(0).High, 80);
    // The value zoom changes only the shown range; the original range stays 0..100 for the return
    // to live.
    EXPECT_FLOAT_EQ(chart.Model().Samples().OriginalRange(0).Low, 0);
    EXPECT_FLOAT_EQ(chart.Model().Samples().OriginalRange(0).High, 100);
    EXPECT_FALSE(chart.Model().View().ViewSaved());                  // 20 pixels hold too few samples for a time zoom
    ASSERT_EQ(norm.count(), 1);
    // The second argument of OnNorm carries the new curve record.
    EXPECT_FLOAT_EQ(norm.at(0).at(1).value<TKurvenRec>().High, 80);
    chart.Model().View().ResumeLive();
    EXPECT_FLOAT_EQ(chart.Model().Samples().GetKurvenRec(0).Low, 0);
    EXPECT_FLOAT_EQ(chart.Model().Samples().GetKurvenRec(0).High, 100);
    EXPECT_TRUE(chart.Model().View().LaufAnzeige());
    EXPECT_TRUE(live.last().at(0).toBool());
}

TEST_F(ChartMouse, TimeZoomToTheRightAndToTheLeft)
{
    // Sample indices under the frame's left and right edges are taken before the drag, while the
    // columns still belong to the unzoomed view.
    const int first = SampleAt(100);
    const int last = SampleAt(300);
    const TDateTime firstTime = chart.Model().Samples().SampleTime(ChartSamples::Slot(chart.Model().View().Start() + first + 1));
    const TDateTime lastTime = chart.Model().Samples().SampleTime(ChartSamples::Slot(chart.Model().View().Start() + last + 1));
    // The spy is created before the drag, so the one signal it records is the one sent by the
    // zoom.
    QSignalSpy cursMax(&chart.Model(), &ChartModel::OnCursMax);
    Drag(QPoint(100, 10), QPoint(300, 110));
    ASSERT_TRUE(chart.Model().View().ViewSaved());
    // The zoomed view runs from the samples at the frame's edges, give or take the neighbour.
    EXPECT_NEAR(chart.Model().Samples().SampleTime(ChartSamples::Slot(chart.Model().View().Start() + 1)), firstTime, 2.5 / 86400);
    EXPECT_NEAR(chart.Model().Samples().SampleTime(ChartSamples::Slot(chart.Model().View().Start() + chart.Model().View().VisibleCount())), lastTime, 2.5 / 86400);
    ASSERT_EQ(cursMax.count(), 1);
    EXPECT_EQ(cursMax.at(0).at(0).toInt(), chart.Model().View().VisibleCount());
    // After a time zoom the cursor sits in the middle of the new view.
    EXPECT_EQ(chart.Model().View().CursorPos(), chart.Model().View().VisibleCount() / 2);

    // A second zoom, dragged leftwards, works on the zoomed view.
    Rendered(chart);
    const int count = chart.Model().View().VisibleCount();
    Drag(QPoint(390, 10), QPoint(60, 110));
    EXPECT_TRUE(chart.Model().View().ViewSaved());
    EXPECT_LE(chart.Model().View().VisibleCount(), count);
    // More than 5 samples shows the second zoom picked a real part of the view rather than
    // collapsing it.
    EXPECT_GT(chart.Model().View().VisibleCount(), 5);
}

TEST_F(ChartMouse, HeldZoomDoesNotSlideWithNewSamples)
{
    Drag(QPoint(100, 10), QPoint(300, 110));
    ASSERT_TRUE(chart.Model().View().ViewSaved());
    const int start = chart.Model().View().Start();
    const int count = chart.Model().View().VisibleCount();
    // New samples move the write position, but a held zoom keeps its start and count.
    AddSamples(chart, 3, [](int, int) { return 1.0f; });
    EXPECT_EQ(chart.Model().View().Start(), start);
    EXPECT_EQ(chart.Model().View().VisibleCount(), count);
    // The saved start keeps following the live window, always 50 slots behind the write position,
    // so leaving the zoom lands on the newest samples.
    EXPECT_EQ(chart.Model().View().SavedStart(), ChartSamples::Slot(chart.Model().Samples().WPtr() - 50));
    // Live display again: the next redrawing sample restores the live view.
    chart.Model().View().ResumeLive();
    const float v[] = {1};
    // The last argument marks the sample as one that redraws, and that redraw is what restores the
    // live view.
    chart.Model().AddValues(v, TestTime(100), 0, true);
    EXPECT_FALSE(chart.Model().View().ViewSaved());
    EXPECT_EQ(chart.Model().View().Start(), ChartSamples::Slot(chart.Model().Samples().WPtr() - 50));
    EXPECT_EQ(chart.Model().View().VisibleCount(), 50);
}

TEST_F(ChartMouse, VerticalCursorReadsTheSampleUnderIt)
{
    chart.Model().View().SetKursorModus(kmVerti);
    Rendered(chart);
    // The chart is 304 columns wide: 410 less 46 and 60 columns of margins.
    ASSERT_EQ(chart.ChartWidth(), 410 - 46 - 60);
    QSignalSpy cursPos(&chart.Model(), &ChartModel::OnCursPos);
    const int x = SampleColumn(chart, 10);
    // The press is made away from the target column, and only the move puts the cursor on sample
    // 10.
    QTest::mousePress(&chart, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseMove(&chart, QPoint(x, 50));
    ASSERT_GE(cursPos.count(), 1);
    const int position = cursPos.last().at(0).toInt();
    EXPECT_EQ(position, chart.Model().View().CursorPos());
    // Sample 10 has the value 10, because the value of each sample is its number.
    EXPECT_FLOAT_EQ(chart.Model().Samples().SampleValue(ChartSamples::Slot(chart.Model().View().Start() + position - 1), 0), 10);
    // The line is visible on the black background, and the value box shows the curve's line sample.
    const QImage image = Rendered(chart);
    // The white line colour from SetUp fills every row of the chart in the cursor column, from y
    // 11 down.
    EXPECT_EQ(CountColour(image, 0xFFFFFF, QRect(x, 11, 1, chart.ChartHeight() - 1)), chart.ChartHeight() - 1);
    // The value box starts 52 columns right of the chart, at x 356.
    const int boxLeft = chart.ChartWidth() + 52;
    EXPECT_GT(CountColour(image, CurvePalette.at(0), QRect(boxLeft, 10, 15, 100)), 5);
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, QPoint(x, 50));
    // After release the cursor column no longer holds white anywhere between y 36 and 58.
    EXPECT_EQ(CountColour(Rendered(chart), 0xFFFFFF, QRect(x, 36, 1, 23)), 0);   // the line went
}

TEST_F(ChartMouse, RedrawingSampleShowsTheNewestValuesInTheCursorModes)
{
    // The value box lies right of the chart, in the columns the cursor modes keep free.
    const QRect box(410 - 46 - 60 + 52, 10, 30, 100);
    for (const TKursorMode mode : {kmVerti, kmHori}) {
        chart.Model().View().SetKursorModus(mode);
        Rendered(chart);
        // The first rendering, made before the new sample arrives, shows no curve colour in the
        // box.
        EXPECT_EQ(CountColour(chart.grab().toImage().convertToFormat(QImage::Format_RGB32), CurvePalette.at(0), box), 0);
        const float v[] = {7};
        // Only a sample flagged to redraw fills the value box in either cursor mode.
        chart.Model().AddValues(v, TestTime(60), 0, true);
        const QImage image = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_GT(CountColour(image, CurvePalette.at(0), box), 5) << int(mode);
    }
}

TEST_F(ChartMouse, CursorsContrastWithTheBackground)
{
    chart.Model().View().SetKursorModus(kmHori);
    for (const QColor &back : {QColor(Qt::black), QColor(Qt::white), QColor(0x808080), QColor(0xFFFF00)}) {
        chart.Model().SetBGColor(back);
        Rendered(chart);
        QTest::mousePress(&chart, Qt::LeftButton, {}, QPoint(200, 40));
        QTest::mouseMove(&chart, QPoint(200, 60));
        const QImage image = Rendered(chart);
        QTest::mouseRelease(&chart, Qt::LeftButton, {}, QPoint(200, 60));
        // Only the low 24 bits are compared, so the alpha byte does not count toward a difference.
        int differing = 0;
        for (int x = 60; x < 250; ++x)
            if ((image.pixel(x, 60) & 0xFFFFFF) != (back.rgb() & 0xFFFFFF))
                ++differing;
        // At least 180 of the 190 pixels on row 60 must differ from each background, whether dark,
        // light, grey or yellow.
        EXPECT_GT(differing, 180) << back.name().toStdString();
    }
    // The percentage counts from the bottom and truncates: (100 - 50) / 100 is 50%, and (99 - 33)
    // / 99 is 66.7%, shown as 66%.
    EXPECT_EQ(LevelBoxText(50, 100), QStringLiteral("Y -> 50%"));
    EXPECT_EQ(LevelBoxText(0, 100), QStringLiteral("Y -> 100%"));
    EXPECT_EQ(LevelBoxText(33, 99), QStringLiteral("Y -> 66%"));
    // A zero range gives an empty text instead of a percentage.
    EXPECT_EQ(LevelBoxText(10, 0), QString());
}

TEST_F(ChartMouse, MoveCursorStaysInsideTheView)
{
    chart.Model().View().SetKursorModus(kmVerti);
    QSignalSpy cursPos(&chart.Model(), &ChartModel::OnCursPos);
    // A zero step makes the cursor show where it is and still sends a position signal, one of the
    // three counted below.
    chart.MoveCursor(0);                              // shows the cursor where it is
    chart.MoveCursor(100000);
    EXPECT_EQ(chart.Model().View().CursorPos(), chart.Model().View().VisibleCount());
    chart.MoveCursor(1);
    // Steps are relative and clamped: at the last position a further step of 1 stays on
    // VisibleCount.
    EXPECT_EQ(chart.Model().View().CursorPos(), chart.Model().View().VisibleCount());
    ASSERT_EQ(cursPos.count(), 3);
    EXPECT_EQ(cursPos.last().at(0).toInt(), chart.Model().View().VisibleCount());
    chart.MoveCursor(-100000);
    EXPECT_EQ(chart.Model().View().CursorPos(), 1);
    EXPECT_TRUE(chart.Model().View().CursorActive());
    // A plain mouse move without a press clears the cursor that MoveCursor made active.
    QTest::mouseMove(&chart, QPoint(200, 50));        // moving the mouse removes a stepped cursor
    EXPECT_FALSE(chart.Model().View().CursorActive());
}

TEST_F(ChartMouse, WholeViewToggles)
{
    QSignalSpy cursMax(&chart.Model(), &ChartModel::OnCursMax);
    const int start = chart.Model().View().Start();
    const int count = chart.Model().View().VisibleCount();
    // ToggleWholeView returns true on entering the whole view and false on leaving it.
    EXPECT_TRUE(chart.Model().View().ToggleWholeView());
    EXPECT_EQ(chart.Model().View().VisibleCount(), 3000);
    // The whole view starts at the write position, so its last visible slot holds the newest
    // sample.
    EXPECT_EQ(chart.Model().View().Start(), chart.Model().Samples().WPtr());           // ends with the newest sample
    EXPECT_FALSE(chart.Model().View().LaufAnzeige());
    EXPECT_FALSE(chart.Model().View().ToggleWholeView());
    EXPECT_EQ(chart.Model().View().Start(), start);
    EXPECT_EQ(chart.Model().View().VisibleCount(), count);
    // Entering and leaving each send one OnCursMax.
    EXPECT_EQ(cursMax.count(), 2);
}

TEST_F(ChartMouse, LeftDragWithThinnedSamplesKeepsStartInTheRing)
{
    // 3000 samples over 660 columns is 4.55 samples a column, rounded up to a step of 5.
    chart.resize(720, 220);                           // 660 columns for 3000 samples: step 5
    AddSamples(chart, 3000, [](int s, int) { return float(s % 100); });
    chart.Model().View().ToggleWholeView();
    Rendered(chart);
    ASSERT_EQ(chart.Model().View().DrawStep(), 5);
    // Positions stay inside 1 .. VisibleCount + 1 whatever they start from.
    struct Case
    {
        bool right;
        int position, column, expected;
    };
    const Case cases[] = {
        {false, 4, 0, 1}, {false, 3, 0, 1}, {false, 9000, 0, 1}, {false, 2, 100, 2},
        {true, 1, 10000, 3001}, {true, -7, 0, 1}, {true, 3001, 10000, 3001},
    };
    for (const Case &c : cases) {
        const int p = c.right ? chart.Model().View().PositionRightOf(c.position, c.column)
                              : chart.Model().View().PositionLeftOf(c.position, c.column);
        EXPECT_EQ(p, c.expected) << c.right << " " << c.position << " " << c.column;
    }
    // Frames dragged leftwards past the chart's left margin, down to x 0, must still leave Start
    // inside the ring and the count and cursor positive.
    for (const int to : {20, 52, 0}) {
        Drag(QPoint(400, 20), QPoint(to, 200));
        EXPECT_GE(chart.Model().View().Start(), 0);
        EXPECT_LT(chart.Model().View().Start(), ChartSamples::RingSize);
        EXPECT_GE(chart.Model().View().VisibleCount(), 1);
        EXPECT_GE(chart.Model().View().CursorPos(), 0);
        Rendered(chart);
    }
    // Drags beyond the right edge end at the newest sample of the view.
    chart.Model().View().ToggleWholeView();
    chart.Model().View().ToggleWholeView();
    Rendered(chart);
    // The drag ends at x 719, right of the chart's columns, and the view still ends on the newest
    // sample.
    Drag(QPoint(100, 20), QPoint(719, 200));
    EXPECT_EQ(ChartSamples::Slot(chart.Model().View().Start() + chart.Model().View().VisibleCount()), chart.Model().Samples().WPtr());
}
