/*
 * Checks the chart model without painting: the start state, the 3000-slot ring and its wraparound,
 * range checks in setters, and the normalisation of curve records. It also covers parsing of
 * station and text lines, min/max signals, AutoScale, the timed return to LaufAnzeige, Clear,
 * relay counts and the tooltip per language. The ChartRing fixture installs a FakeClock so tests
 * can advance time by hand, and removes it afterwards.
 */
#include "ChartTestHelpers.h"
#include "Clock.h"

#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>

namespace {

class ChartRing : public ::testing::Test
{
protected:
    void SetUp() override { setProgramClock(&clock); }
    void TearDown() override { setProgramClock(nullptr); }

    FakeClock clock;
    TKurve32 chart;
};

} // namespace

// A new chart has an empty ring (WPtr -1), MaxKurven 0 with one default record named "Kana", 3000
// visible slots, and a 50-sample view with the cursor at its middle, 25.
TEST_F(ChartRing, StateAfterCreation)
{
    EXPECT_EQ(chart.Model().Samples().WPtr(), -1);
    EXPECT_EQ(chart.Model().Samples().MaxKurven(), 0);
    EXPECT_EQ(chart.Model().View().MaxVisible(), 3000);
    EXPECT_EQ(chart.Model().View().MaxSich(), 0);
    EXPECT_EQ(chart.Model().View().aktVisible(), 50);
    EXPECT_EQ(chart.Model().View().CursorPos(), 25);
    EXPECT_FALSE(chart.Model().View().LaufAnzeige());
    EXPECT_EQ(chart.Model().Title(), QStringLiteral("MESSWERTE"));
    EXPECT_EQ(chart.Model().Samples().GetKurvenRec(0).Name, QStringLiteral("Kana"));   // one default record
    EXPECT_THROW(chart.Model().Samples().GetKurvenRec(1), std::out_of_range);
    EXPECT_EQ(chart.Model().Samples().RelayName(31), QStringLiteral("r31"));
    EXPECT_EQ(chart.Model().Samples().RelayColour(15), QColor(CurvePalette.at(1)));
    // Samples before MaxKurven was set keep their time and no values; scaling reads none.
    const float values[] = {5};
    chart.Model().AddValues(values, TestTime(0), 0, false);
    float low = 0, high = 0;
    // With no curve values stored, AutoScale returns -1..1, the same as on an empty ring.
    chart.Model().Samples().AutoScale(0, low, high, false);
    EXPECT_EQ(low, -1);
    EXPECT_EQ(high, 1);
}

// 3001 samples wrap once. The last one has s = 3000, so curve 1 stores 3000 + 1 in slot 0.
TEST_F(ChartRing, RingWrapsAndLiveStartFollows)
{
    SetupCurves(chart, 2);
    chart.Model().View().SetMaxLauf(100);
    AddSamples(chart, 3001, [](int s, int c) { return float(s + c); });
    EXPECT_EQ(chart.Model().Samples().WPtr(), 0);                      // the 3001st sample overwrites slot 0
    EXPECT_FLOAT_EQ(chart.Model().Samples().SampleValue(0, 1), 3001);
    AddSamples(chart, 40, [](int, int) { return 1.0f; });
    EXPECT_EQ(chart.Model().Samples().WPtr(), 40);
    // Start is WPtr minus the view: 40 - 100 wraps to 2940.
    EXPECT_EQ(chart.Model().View().Start(), 2940);                  // visible: slots 2941..2999 and 0..40
    EXPECT_EQ(chart.Model().View().SavedStart(), 2940);
    // Slot folds any index into 0..2999, so -1 gives 2999 and 6001 gives 1.
    EXPECT_EQ(ChartSamples::Slot(-1), 2999);
    EXPECT_EQ(ChartSamples::Slot(6001), 1);
}

// The cases run in order on one chart and build on each other. Refused values keep the old one,
// while out-of-range RelAnz values give 32 and 0. MaxSich and MaxVisible add up to 3000: MaxSich
// 50 leaves 2950 visible, so MaxLauf 2951 is refused and 2950 accepted, and MaxVisible 2 sets
// MaxSich to 2998.
TEST_F(ChartRing, SettersIgnoreBadValues)
{
    SetupCurves(chart, 3);
    chart.Model().View().SetMaxLauf(100);
    struct Case
    {
        const char *name;
        std::function<void()> set;
        std::function<int()> get;
        int expected;
    };
    const Case cases[] = {
        {"MaxKurven 71", [&] { chart.Model().Samples().SetMaxKurven(71); }, [&] { return chart.Model().Samples().MaxKurven(); }, 3},
        {"MaxKurven 0", [&] { chart.Model().Samples().SetMaxKurven(0); }, [&] { return chart.Model().Samples().MaxKurven(); }, 3},
        {"MaxLauf 2", [&] { chart.Model().View().SetMaxLauf(2); }, [&] { return chart.Model().View().MaxLauf(); }, 100},
        {"MaxSich 50", [&] { chart.Model().View().SetMaxSich(50); }, [&] { return chart.Model().View().MaxVisible(); }, 2950},
        {"MaxLauf 2951", [&] { chart.Model().View().SetMaxLauf(2951); }, [&] { return chart.Model().View().MaxLauf(); }, 100},
        {"MaxLauf 2950", [&] { chart.Model().View().SetMaxLauf(2950); }, [&] { return chart.Model().View().MaxLauf(); }, 2950},
        {"MaxSich 3000", [&] { chart.Model().View().SetMaxSich(3000); }, [&] { return chart.Model().View().MaxSich(); }, 50},
        {"MaxVisible 1", [&] { chart.Model().View().SetMaxVisible(1); }, [&] { return chart.Model().View().MaxVisible(); }, 2950},
        {"MaxVisible 3000", [&] { chart.Model().View().SetMaxVisible(3000); }, [&] { return chart.Model().View().MaxVisible(); }, 2950},
        {"MaxVisible 2", [&] { chart.Model().View().SetMaxVisible(2); }, [&] { return chart.Model().View().MaxSich(); }, 2998},
        {"NachKomma 6", [&] { chart.Model().SetNachKomma(6); }, [&] { return chart.Model().NachKomma(); }, 2},
        {"NachKomma -1", [&] { chart.Model().SetNachKomma(-1); }, [&] { return chart.Model().NachKomma(); }, 2},
        {"NachKomma 5", [&] { chart.Model().SetNachKomma(5); }, [&] { return chart.Model().NachKomma(); }, 5},
        {"RelAnz 40", [&] { chart.Model().Samples().SetRelAnz(40); }, [&] { return chart.Model().Samples().RelAnz(); }, 32},
        {"RelAnz -1", [&] { chart.Model().Samples().SetRelAnz(-1); }, [&] { return chart.Model().Samples().RelAnz(); }, 0},
    };
    for (const Case &c : cases) {
        c.set();
        EXPECT_EQ(c.get(), c.expected) << c.name;
    }
    // Accepting MaxLauf 2950 also set the current view to 2950 samples.
    EXPECT_EQ(chart.Model().View().aktVisible(), 2950);              // MaxLauf set the view
}

// Setting the same curve count keeps records and samples. A different count resets every record to
// the default, with name "Kana" and High 10, and clears sample times and values, but it keeps the
// write position.
TEST_F(ChartRing, MaxKurvenResetsCurvesOnlyOnChange)
{
    SetupCurves(chart, 3);
    AddSamples(chart, 5, [](int, int) { return 7.0f; });
    TKurvenRec named = chart.Model().Samples().GetKurvenRec(1);
    named.Name = QStringLiteral("P");
    chart.Model().Samples().SetKurvenRec(1, named, false);
    chart.Model().Samples().SetMaxKurven(3);                            // same count: nothing happens
    EXPECT_EQ(chart.Model().Samples().GetKurvenRec(1).Name, QStringLiteral("P"));
    EXPECT_FLOAT_EQ(chart.Model().Samples().SampleValue(4, 2), 7);
    chart.Model().Samples().SetMaxKurven(4);
    EXPECT_EQ(chart.Model().Samples().GetKurvenRec(1).Name, QStringLiteral("Kana"));
    EXPECT_EQ(chart.Model().Samples().OriginalRange(3).High, 10);
    EXPECT_EQ(chart.Model().Samples().SampleTime(4), 0);
    EXPECT_FLOAT_EQ(chart.Model().Samples().SampleValue(4, 3), 0);
    EXPECT_EQ(chart.Model().Samples().WPtr(), 4);                       // the write position stays
}

// Out-of-range Colour and Style wrap around: Colour 15 gives 1 and -1 gives 13, Style 20 gives 3
// and -18 gives 16. Names are trimmed and cut to 20 characters, units to 4.
TEST_F(ChartRing, CurveRecordsAreNormalised)
{
    SetupCurves(chart, 1);
    TKurvenRec curve;
    curve.Colour = 15;
    curve.Style = 20;
    curve.Name = QStringLiteral("   a name longer than twenty characters ");
    curve.Unit = QStringLiteral(" kvarh ");
    chart.Model().Samples().SetKurvenRec(0, curve, true);
    EXPECT_EQ(chart.Model().Samples().GetKurvenRec(0).Colour, 1);
    EXPECT_EQ(chart.Model().Samples().GetKurvenRec(0).Style, 3);
    EXPECT_EQ(chart.Model().Samples().GetKurvenRec(0).Name, QStringLiteral("a name longer than t"));
    EXPECT_EQ(chart.Model().Samples().GetKurvenRec(0).Unit, QStringLiteral("kvar"));
    curve.Colour = -1;                                // never an index before the palette
    curve.Style = -18;
    chart.Model().Samples().SetKurvenRec(0, curve, false);
    EXPECT_EQ(chart.Model().Samples().GetKurvenRec(0).Colour, 13);
    EXPECT_EQ(chart.Model().Samples().GetKurvenRec(0).Style, 16);
    // With one curve only index 0 exists.
    EXPECT_THROW(chart.Model().Samples().SetKurvenRec(1, curve, false), std::out_of_range);
}

// Station lines carry a dd.mm.yy time and values split at the given separator, each value going to
// its curve in order. Unreadable, non-finite or beyond-float-range fields give 0, and the relay
// mask stays 0.
TEST_F(ChartRing, StationLines)
{
    SetupCurves(chart, 3);
    struct Case
    {
        const char *values;
        float a, b, c;
    };
    const Case cases[] = {
        {"1.5;2;3", 1.5f, 2, 3},
        {"1;2;3;4;5", 1, 2, 3},             // surplus fields are ignored
        {"7", 7, 0, 0},                     // missing ones are 0
        {"abc;2;x", 0, 2, 0},
        {"nan;inf;1e39", 0, 0, 0},
        {" 12.5; -3 ;", 12.5f, -3, 0},
        {";;4", 0, 0, 4},
        {"", 0, 0, 0},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(chart.Model().AddStationLine(u"05.03.07 12:30:00", QString::fromLatin1(c.values), false, u';'))
            << c.values;
        const int slot = chart.Model().Samples().WPtr();
        EXPECT_FLOAT_EQ(chart.Model().Samples().SampleValue(slot, 0), c.a) << c.values;
        EXPECT_FLOAT_EQ(chart.Model().Samples().SampleValue(slot, 1), c.b) << c.values;
        EXPECT_FLOAT_EQ(chart.Model().Samples().SampleValue(slot, 2), c.c) << c.values;
        EXPECT_EQ(chart.Model().Samples().RelayMask(slot), 0u);
    }
    const int before = chart.Model().Samples().WPtr();
    // 31 February and hour 24 are not valid times, so the call returns false and stores nothing.
    EXPECT_FALSE(chart.Model().AddStationLine(u"31.02.07 12:30:00", u"1;2;3", false, u';'));
    EXPECT_FALSE(chart.Model().AddStationLine(u"01.01.07 24:00:00", u"1;2;3", false, u';'));
    EXPECT_EQ(chart.Model().Samples().WPtr(), before);                  // an impossible time stores nothing
}

// Text lines take the time in the ChartTimeText format and tab-separated values, padded ones
// included as in saved files; "0" is refused as a time.
TEST_F(ChartRing, TextLinesUseTheProgramDateFormat)
{
    SetupCurves(chart, 2);
    const QString time = ChartTimeText(TestTime(5));
    ASSERT_TRUE(chart.Model().AddTextLine(time, u"    1.50\t2", false, u'\t'));
    EXPECT_NEAR(chart.Model().Samples().SampleTime(0), TestTime(5), 1e-8);
    EXPECT_FLOAT_EQ(chart.Model().Samples().SampleValue(0, 0), 1.5f);
    EXPECT_FLOAT_EQ(chart.Model().Samples().SampleValue(0, 1), 2);
    EXPECT_FALSE(chart.Model().AddTextLine(u"0", u"1\t2", false, u'\t'));
    EXPECT_EQ(chart.Model().Samples().WPtr(), 0);
}

// OnMinMax fires once per new minimum and once per new maximum, carrying the curve index, so the
// first sample gives both for each of the two curves: 4 signals. 100000 also counts and becomes
// curve 0's MaxSeen, with its time.
TEST_F(ChartRing, MinMaxEventsFireOncePerNewExtreme)
{
    SetupCurves(chart, 2);
    QSignalSpy spy(&chart.Model(), &ChartModel::OnMinMax);
    const float first[] = {5, 1};
    chart.Model().AddValues(first, TestTime(0), 0, false);   // both curves: new minimum and new maximum
    EXPECT_EQ(spy.count(), 4);
    const float inside[] = {5, 1};
    chart.Model().AddValues(inside, TestTime(1), 0, false);
    EXPECT_EQ(spy.count(), 4);
    const float gap[] = {100000, 0.5f};               // a gap still counts as a value seen
    chart.Model().AddValues(gap, TestTime(2), 0, false);
    ASSERT_EQ(spy.count(), 6);
    EXPECT_EQ(spy.at(4).at(0).toInt(), 0);
    EXPECT_EQ(spy.at(5).at(0).toInt(), 1);
    EXPECT_EQ(chart.Model().Samples().GetKurvenRec(0).MaxSeen, 100000);
    EXPECT_EQ(chart.Model().Samples().GetKurvenRec(0).MaxTime, TestTime(2));
    EXPECT_EQ(chart.Model().Samples().GetKurvenRec(1).MinSeen, 0.5f);
}

// AutoScale writes the range into the out parameters, the record's Low and OriginalRange's High.
// Each case starts from a fresh chart so earlier samples do not count.
TEST_F(ChartRing, AutoScale)
{
    struct Case
    {
        const char *name;
        std::vector<float> samples;
        float low, high;
    };
    const Case cases[] = {
        {"3..47", {3, 20, 47, 10}, 1, 100},
        {"empty ring", {}, -1, 1},
        {"-5..3", {-5, 0, 3}, -1, 10},
        {"single 5", {5}, 1, 10},                         // the newest sample counts
        {"newest is the maximum", {2, 3, 50}, 1, 100},
    };
    for (const Case &c : cases) {
        TKurve32 fresh;
        SetupCurves(fresh, 1);
        for (size_t i = 0; i < c.samples.size(); ++i)
            fresh.Model().AddValues(std::span<const float>(&c.samples[i], 1), TestTime(int(i)), 0, false);
        float low = 0, high = 0;
        fresh.Model().Samples().AutoScale(0, low, high, false);
        EXPECT_FLOAT_EQ(low, c.low) << c.name;
        EXPECT_FLOAT_EQ(high, c.high) << c.name;
        EXPECT_FLOAT_EQ(fresh.Model().Samples().GetKurvenRec(0).Low, c.low) << c.name;
        EXPECT_FLOAT_EQ(fresh.Model().Samples().OriginalRange(0).High, c.high) << c.name;
    }
    // A full ring is scanned once around, the overwritten samples no longer count.
    SetupCurves(chart, 1);
    AddSamples(chart, 3000, [](int, int) { return 500.0f; });
    // The second 3000 samples overwrite every 500, and s % 7 + 2 spans 2..8. AutoScale then resets
    // MaxSeen and MinSeen to 8 and 2, although 500 was seen before.
    AddSamples(chart, 3000, [](int s, int) { return float(s % 7 + 2); });
    float low = 0, high = 0;
    chart.Model().Samples().AutoScale(0, low, high, false);
    EXPECT_FLOAT_EQ(low, 1);
    EXPECT_FLOAT_EQ(high, 10);
    EXPECT_FLOAT_EQ(chart.Model().Samples().GetKurvenRec(0).MaxSeen, 8);
    EXPECT_FLOAT_EQ(chart.Model().Samples().GetKurvenRec(0).MinSeen, 2);
}

// LaufAnzeige comes back on only after more than 10000 ms without a mouse action, checked as
// samples arrive, and the switch sends OnLaufChange once, with true.
TEST_F(ChartRing, LiveDisplayReturnsTenSecondsAfterTheMouse)
{
    SetupCurves(chart, 1);
    chart.Model().View().SetMaxLauf(20);
    chart.Model().View().SetLaufAnzeige(false);                      // the tick of this change counts as a mouse action
    QSignalSpy spy(&chart.Model(), &ChartModel::OnLaufChange);
    clock.advance(9999);
    AddSamples(chart, 1, [](int, int) { return 1.0f; });
    EXPECT_FALSE(chart.Model().View().LaufAnzeige());
    clock.advance(1);
    AddSamples(chart, 1, [](int, int) { return 1.0f; });
    EXPECT_FALSE(chart.Model().View().LaufAnzeige());                // exactly 10000 ms is not more
    clock.advance(1);
    AddSamples(chart, 1, [](int, int) { return 1.0f; });
    EXPECT_TRUE(chart.Model().View().LaufAnzeige());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
}

// Clear empties the ring contents and the write position but keeps the curve count and the relay
// settings.
TEST_F(ChartRing, ClearEmptiesTheRingOnly)
{
    SetupCurves(chart, 1);
    chart.Model().Samples().SetRelFrei(true);
    chart.Model().Samples().SetRelay(1);
    const float v[] = {4};
    chart.Model().AddValues(v, TestTime(0), 0xF, false);
    chart.Model().Clear();
    EXPECT_EQ(chart.Model().Samples().WPtr(), -1);
    EXPECT_EQ(chart.Model().Samples().SampleTime(0), 0);
    EXPECT_EQ(chart.Model().Samples().RelayMask(0), 0u);
    EXPECT_FLOAT_EQ(chart.Model().Samples().SampleValue(0, 0), 0);
    EXPECT_EQ(chart.Model().Samples().MaxKurven(), 1);
    EXPECT_EQ(chart.Model().Samples().ShownRelayCount(), 1);
}

// ShownRelayCount counts the set bits of the relay mask, limited by RelAnz: 0b1011 has 3, and
// RelAnz 2 cuts the count to 2.
TEST_F(ChartRing, RelayCountFollowsRelAnz)
{
    chart.Model().Samples().SetRelay(0b1011);
    EXPECT_EQ(chart.Model().Samples().ShownRelayCount(), 3);
    chart.Model().Samples().SetRelAnz(2);
    EXPECT_EQ(chart.Model().Samples().ShownRelayCount(), 2);
    chart.Model().Samples().SetRelAnz(32);
    chart.Model().Samples().SetRelay(0xFFFFFFFF);
    EXPECT_EQ(chart.Model().Samples().ShownRelayCount(), 32);
}

// Portuguese shows the English hint text.
TEST_F(ChartRing, HintFollowsTheChartLanguage)
{
    chart.SetLanguage(laEng);
    EXPECT_EQ(chart.toolTip(), QStringLiteral("Displays curves from selected channels."));
    chart.SetLanguage(laPor);
    EXPECT_EQ(chart.toolTip(), QStringLiteral("Displays curves from selected channels."));
    chart.SetLanguage(laGer);
    EXPECT_EQ(chart.toolTip(), QStringLiteral("Zeigt die Kurven der gewählten Kanäle"));
    chart.SetLanguage(laIta);
    EXPECT_EQ(chart.toolTip(), QStringLiteral("Mostra le curve dei canali selezionati"));
}
