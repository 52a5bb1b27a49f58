// The triangle's data without a widget: sample indices, setters, periods, limits and trends.

#include "DreieckFixture.h"
#include "LstgDreieckDaten.h"

#include <gtest/gtest.h>

namespace {

// Base for the tests below, with the fixture's fake clock and C locale in place.
class DreieckDatenTest : public DreieckFixture
{
protected:
    // A sample whose value (energy per period hours) is value.
    bool Sample(LstgDreieckDaten &d, int second, double value)
    {
        // StoreSample takes energy, so the value is multiplied by the period's hours; at 900 s
        // that is value x 0.25.
        return d.StoreSample(second, float(value * d.HoursPerPeriod()));
    }
};

TEST_F(DreieckDatenTest, SampleIndexFollowsTheSecondOfThePeriod)
{
    LstgDreieckDaten d;
    struct Case { int intervall; int second; int index; };
    // A period has 150 samples, and the index is the second divided by intervall/150, rounded
    // down: 6 s per sample at 900 s, so second 5 gives 0 and 6 gives 1; 24 s at 3600 s; 576 s at
    // 86400 s. Seconds outside 0..intervall-1 give -1.
    const Case cases[] = {{900, 0, 0},    {900, 5, 0},   {900, 6, 1},    {900, 899, 149}, {900, 900, -1},
                          {900, 901, -1}, {900, -1, -1}, {3600, 23, 0},  {3600, 24, 1},   {3600, 3599, 149},
                          {300, 2, 1},    {86400, 576, 1}};
    for (const Case &c : cases) {
        d.SetIntervall(c.intervall);
        EXPECT_EQ(d.SampleIndex(c.second), c.index) << c.intervall << " s, second " << c.second;
    }
    d.SetIntervall(900);
    for (int i = 0; i < 150; ++i)
        EXPECT_EQ(d.SampleIndex(6 * i), i);
}

TEST_F(DreieckDatenTest, SampleStoresEnergyPerPeriodHoursAndDroppedSampleChangesNothing)
{
    LstgDreieckDaten d;
    ASSERT_TRUE(d.StoreSample(6, 1.5f));
    EXPECT_EQ(d.aktIndex(), 1);
    // 1.5 divided by the 0.25 hours of a 900 s period reads back as 6.0.
    EXPECT_DOUBLE_EQ(d.CurrentValue(), 6.0);
    EXPECT_FLOAT_EQ(d.CurrentCurve().at(1), 6.0f);

    const auto curve = d.CurrentCurve();
    // Seconds outside the period are refused and leave index, value and curve as they were.
    EXPECT_FALSE(d.StoreSample(900, 9.0f));
    EXPECT_FALSE(d.StoreSample(-3, 9.0f));
    EXPECT_EQ(d.aktIndex(), 1);
    EXPECT_DOUBLE_EQ(d.CurrentValue(), 6.0);
    EXPECT_EQ(d.CurrentCurve(), curve);
}

TEST_F(DreieckDatenTest, SettersIgnoreValuesOutsideTheirRanges)
{
    LstgDreieckDaten d;
    // Each setter keeps its old value when given one out of range, so these calls leave the
    // defaults checked below.
    d.SetBestellt(0);
    d.SetBestellt(100000);
    d.SetGewicht(5);
    d.SetGewicht(30);
    d.SetOptKanal(0);
    d.SetOptKanal(33);
    d.SetIntervall(299);
    d.SetIntervall(86401);
    d.SetPFaktor(0);
    d.SetPFaktor(100001);
    d.SetSperrZeit(-1);
    d.SetSperrZeit(901);
    d.SetYMin(10);      // not below YMax
    d.SetYMax(-1);      // not above YMin
    d.SetYMax(100000);
    d.SetaktIndex(150);
    d.SetaktIndex(-2);
    EXPECT_EQ(d.Bestellt(), 1.0);
    EXPECT_EQ(d.Gewicht(), 10);
    EXPECT_EQ(d.RingLength(), 10);
    EXPECT_EQ(d.OptKanal(), 1);
    EXPECT_EQ(d.Intervall(), 900);
    EXPECT_EQ(d.PFaktor(), 3600);
    // HoursPerPeriod is Intervall over PFaktor: 900 / 3600 = 0.25.
    EXPECT_EQ(d.HoursPerPeriod(), 0.25);
    EXPECT_EQ(d.SperrZeit(), 0);
    EXPECT_EQ(d.YMin(), 0);
    EXPECT_EQ(d.YMax(), 10);
    // aktIndex starts at 49, and both 150 and -2 are out of range.
    EXPECT_EQ(d.aktIndex(), 49);

    // A negative Bestellt is accepted.
    d.SetBestellt(-5);
    d.SetGewicht(6);
    d.SetOptKanal(32);
    d.SetIntervall(1800);
    d.SetPFaktor(60);
    d.SetSperrZeit(1800);
    d.SetYMin(-20);
    d.SetaktIndex(-1);
    EXPECT_EQ(d.Bestellt(), -5);
    EXPECT_EQ(d.RingLength(), 6);
    EXPECT_EQ(d.OptKanal(), 32);
    // 1800 / 60 = 30 hours per period.
    EXPECT_EQ(d.HoursPerPeriod(), 30.0);
    EXPECT_EQ(d.SperrZeit(), 1800);
    EXPECT_EQ(d.YMin(), -20);
    // -1 is in range; it is also the index right after ShiftPeriod.
    EXPECT_EQ(d.aktIndex(), -1);
}

TEST_F(DreieckDatenTest, YMaxSetsTheScaleStepEvenWhenRefused)
{
    struct Case { double range; double step; };
    for (const Case c : {Case{10, 1}, Case{15, 1}, Case{7.5, 1}, Case{250, 10}, Case{1000, 100}, Case{0.5, 0.1}}) {
        LstgDreieckDaten d;
        d.SetYMax(c.range);
        EXPECT_DOUBLE_EQ(d.YScaleUpDown(), c.step) << "range " << c.range;
    }
    LstgDreieckDaten d;
    d.SetYMax(250);
    d.SetYScaleUpDown(50);
    EXPECT_EQ(d.YScaleUpDown(), 50);
    d.SetYScaleUpDown(51);      // more than a fifth of the range
    EXPECT_EQ(d.YScaleUpDown(), 50);
    // 200000 is refused as YMax, yet the step is still reset from it, falling from 50 to 10 while
    // YMax stays 250.
    d.SetYMax(200000);
    EXPECT_EQ(d.YMax(), 250);
    EXPECT_EQ(d.YScaleUpDown(), 10);
}

TEST_F(DreieckDatenTest, InterChangesTheGridAndAShorterGridDropsTheRunningIndex)
{
    LstgDreieckDaten d;
    // SetInter keeps 6 s per sample, so 3600 s gives curves of 600 points and second 3000 lands on
    // index 500.
    d.SetInter(in60Min);
    EXPECT_EQ(d.Intervall(), 3600);
    EXPECT_EQ(d.HoursPerPeriod(), 1.0);
    EXPECT_EQ(d.CurrentCurve(), std::vector<float>(600, 0.0f));
    EXPECT_EQ(d.PreviousCurve(), std::vector<float>(600, 0.0f));
    EXPECT_EQ(d.aktIndex(), 49);

    ASSERT_TRUE(d.StoreSample(3000, 2.0f));
    EXPECT_EQ(d.aktIndex(), 500);
    // Back at 900 s the curves shrink to 150 points, and index 500 no longer fits, so it becomes
    // -1.
    d.SetInter(in15Min);
    EXPECT_EQ(d.Intervall(), 900);
    EXPECT_EQ(d.CurrentCurve().size(), 150u);
    EXPECT_EQ(d.aktIndex(), -1);
}

TEST_F(DreieckDatenTest, ShiftPeriodMovesTheCurrentCurveIntoThePreviousOne)
{
    LstgDreieckDaten d;
    ASSERT_TRUE(Sample(d, 600, 8.0));
    const auto current = d.CurrentCurve();
    // The current curve becomes the previous one, and the new period starts empty, with no index,
    // a zero value and both limit flags cleared.
    d.ShiftPeriod();
    EXPECT_EQ(d.PreviousCurve(), current);
    EXPECT_EQ(d.CurrentCurve(), std::vector<float>(150, 0.0f));
    EXPECT_EQ(d.aktIndex(), -1);
    EXPECT_EQ(d.CurrentValue(), 0);
    EXPECT_FALSE(d.BezugUeber());
    EXPECT_FALSE(d.TrendUeber());
}

TEST_F(DreieckDatenTest, ReplacedCurvesCopyOnlyWhatTheyHave)
{
    LstgDreieckDaten d;
    const std::vector<float> two = {1.5f, 2.5f};
    // Only the two given points are copied and the rest stays zero.
    d.ReplaceCurrentCurve(two, 3.0f, 40, 5, true);
    EXPECT_EQ(d.aktIndex(), 4);
    EXPECT_EQ(d.OptKanal(), 40);
    EXPECT_EQ(d.CurrentValue(), 3.0);
    EXPECT_EQ(d.CurrentCurve().at(1), 2.5f);
    EXPECT_EQ(d.CurrentCurve().at(2), 0.0f);

    // With index 0 nothing is kept: the index reads -1 and the curve is all zero.
    d.ReplaceCurrentCurve(two, 0, 1, 0, true);
    EXPECT_EQ(d.aktIndex(), -1);
    EXPECT_EQ(d.CurrentCurve(), std::vector<float>(150, 0.0f));
    // 200 points are cut to 150, and index 1000 is held at 149.
    d.ReplaceCurrentCurve(std::vector<float>(200, 1.0f), 0, 1, 1000, true);
    EXPECT_EQ(d.aktIndex(), 149);
    EXPECT_EQ(d.CurrentCurve(), std::vector<float>(150, 1.0f));

    d.ReplacePreviousCurve(std::vector<float>(300, 2.0f), true);
    EXPECT_EQ(d.PreviousCurve(), std::vector<float>(150, 2.0f));
    d.ReplacePreviousCurve(two, true);
    EXPECT_EQ(d.PreviousCurve().at(1), 2.5f);
    EXPECT_EQ(d.PreviousCurve().at(2), 0.0f);
    // With false the curve is cleared instead of copied.
    d.ReplacePreviousCurve(two, false);
    EXPECT_EQ(d.PreviousCurve(), std::vector<float>(150, 0.0f));
}

TEST_F(DreieckDatenTest, LimitsSetTheFlagsAndChooseTheWarning)
{
    struct Case
    {
        double bestellt, value, trend;
        bool warnTon;
        bool bezug, trendUeber;
        const char *warning;    // nullptr: no sound
    };
    // For a positive Bestellt, a value or trend above it sets the flag; for a negative one, being
    // below it does, and the warning text ends in 2. A value over the limit sets the trend flag
    // too, a trend equal to the limit does not, and a sound is chosen only with WarnTon on, the
    // Bezug sound taking precedence.
    const Case cases[] = {
        {7.5, 7.6, 0, true, true, true, "SOUND DREI/Bezug1"},
        {7.5, 7.4, 8, true, false, true, "SOUND DREI/Trend1"},
        {7.5, 7.4, 7.5, true, false, false, nullptr},
        {7.5, 7.6, 0, false, true, true, nullptr},
        {7.5, 7.4, 8, false, false, true, nullptr},
        {-5, -6, 0, true, true, true, "SOUND DREI/Bezug2"},
        {-5, -4, -6, true, false, true, "SOUND DREI/Trend2"},
        {-5, -4, -4, true, false, false, nullptr},
    };
    for (const Case &c : cases) {
        LstgDreieckDaten d;
        d.SetBestellt(c.bestellt);
        d.SetWarnTon(c.warnTon);
        d.SetBezugInfo(true);
        d.SetTrendInfo(true);
        d.SetBezugSound("bezug.wav");
        d.SetTrendSound("trend.wav");
        d.SetTrendLstg(c.trend);
        // Stored at second 600, index 100, so the value reads back unchanged.
        ASSERT_TRUE(Sample(d, 600, c.value));
        const auto warning = d.CheckLimits();
        SCOPED_TRACE(testing::Message() << c.bestellt << " / " << c.value << " / " << c.trend);
        EXPECT_EQ(d.BezugUeber(), c.bezug);
        EXPECT_EQ(d.TrendUeber(), c.trendUeber);
        ASSERT_EQ(warning.has_value(), c.warning != nullptr);
        if (warning) {
            EXPECT_EQ(warning->Text, QString::fromLatin1(c.warning));
            EXPECT_EQ(warning->File, c.bezug ? QString("bezug.wav") : QString("trend.wav"));
        }
    }
}

TEST_F(DreieckDatenTest, LockTimeCountsSamplesOfThePeriodsOwnLength)
{
    struct Case { int intervall; int lastLocked; };
    // Lock time 300 s holds while the index times the seconds per sample is at most 300: up to
    // index 50 of 6 s at 900 s, but only to 12 of 24 s at 3600 s, since 13 x 24 = 312.
    for (const Case c : {Case{900, 50}, Case{3600, 12}}) {
        LstgDreieckDaten d;
        d.SetIntervall(c.intervall);
        d.SetSperrZeit(300);
        d.SetBestellt(1);
        d.SetBezugInfo(true);
        const int secondsPerSample = c.intervall / 150;
        // A value of 5 against Bestellt 1 is over the limit once the lock has passed.
        ASSERT_TRUE(Sample(d, c.lastLocked * secondsPerSample, 5));
        EXPECT_EQ(d.aktIndex(), c.lastLocked);
        EXPECT_FALSE(d.CheckLimits());
        EXPECT_FALSE(d.BezugUeber());
        ASSERT_TRUE(Sample(d, (c.lastLocked + 1) * secondsPerSample, 5));
        EXPECT_TRUE(d.CheckLimits());
        EXPECT_TRUE(d.BezugUeber());
    }
}

TEST_F(DreieckDatenTest, InfoLinesOfTheInitialState)
{
    LstgDreieckDaten d;
    QStringList lines = d.InfoLines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines.at(0), "E Int  :     0.61 MWh =   245.00 %");
    EXPECT_EQ(lines.at(1), "E Rest :    -0.36 MWh");
    EXPECT_EQ(lines.at(2), "Ziel   :    95.00%    98.00%   100.00%");
    // 101 samples of 6 s left: R / (101 x 6 / 3600 h) less the linear trend 7.35
    EXPECT_EQ(lines.at(3), "P korr :    -9.58     -9.53     -9.50 MW");

    d.SetProtokoll(true);
    // With Protokoll on, the last line shows internal state instead of the correction powers.
    EXPECT_EQ(d.InfoLines().at(3), "V:150 I:49/10 Server  0.000   2.45");

    d.SetLanguage(laEng);
    // Labels follow SetLanguage, while the decimal comma follows the default locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    lines = d.InfoLines();
    EXPECT_EQ(lines.at(0), "E int  :     0,61 MWh =   245,00 %");
    EXPECT_EQ(lines.at(2), "Goal   :    95,00%    98,00%   100,00%");
}

TEST_F(DreieckDatenTest, CorrectionPowerUsesTheSecondsOfOneSample)
{
    LstgDreieckDaten d;
    d.SetIntervall(3600);    // 150 samples of 24 s
    d.SetBestellt(10);
    ASSERT_TRUE(Sample(d, 2400, 4));
    const DreieckWerte w = d.Werte();
    // Index 100 at second 2400 leaves 50 samples of 24 s, which is 1/3 hour.
    const double hoursLeft = 50 * 24 / 3600.0;
    EXPECT_DOUBLE_EQ(w.R100, 10.0 - 4.0);
    // P100 = (10 - 4) / (1/3 h) = 18.
    EXPECT_NEAR(w.P100, 6.0 / hoursLeft, 1e-9);
    // P95 aims at 95 % of Bestellt: (9.5 - 4) x 3 = 16.5.
    EXPECT_NEAR(w.P95, (9.5 - 4.0) / hoursLeft, 1e-9);
}

TEST_F(DreieckDatenTest, LinearTrendAndTheServersTrend)
{
    LstgDreieckDaten d;
    d.SetTrendRech(reLinear);
    d.ApplyTrendRule();
    EXPECT_NEAR(d.TrendLstg(), 7.35, 1e-6);    // 150 x 2.45 / 50
    ASSERT_TRUE(Sample(d, 0, 3));
    EXPECT_EQ(d.TrendLstg(), 0);

    LstgDreieckDaten server;
    server.SetTrendLstg(3);
    // The server's trend is kept for 8000 ms of the fake clock; one millisecond later
    // ApplyTrendRule falls back to the linear trend.
    clock.advance(8000);
    server.ApplyTrendRule();
    EXPECT_EQ(server.TrendLstg(), 3);
    clock.advance(1);
    server.ApplyTrendRule();
    EXPECT_NEAR(server.TrendLstg(), 7.35, 1e-6);
    // A new server value restarts that wait, so it is kept at once.
    server.SetTrendLstg(4);
    server.ApplyTrendRule();
    EXPECT_EQ(server.TrendLstg(), 4);
}

// Feeds one sample per index 1..last of a period, value(i) at second 6 i.
template <typename Value>
void Feed(LstgDreieckDaten &d, int last, Value value)
{
    // ASSERT in a void template returns only from Feed, which stops feeding at the first refused
    // sample.
    for (int i = 1; i <= last; ++i)
        ASSERT_TRUE(d.StoreSample(6 * i, float(value(i) * d.HoursPerPeriod())));
}

TEST_F(DreieckDatenTest, RingTrendsOnConstantAndRampInput)
{
    for (const TTrendRechnung method : {reGleitMittel, reRegression}) {
        SCOPED_TRACE(method == reGleitMittel ? "moving average" : "regression");
        LstgDreieckDaten constant;
        // ShiftPeriod first, so the ring starts from this period's samples.
        constant.ShiftPeriod();
        constant.SetTrendRech(method);
        constant.SetGewicht(6);
        Feed(constant, 30, [](int) { return 4.0; });
        EXPECT_NEAR(constant.Slope(), 0, 1e-6);
        EXPECT_NEAR(constant.TrendLstg(), 4.0, 1e-4);

        LstgDreieckDaten ramp;
        ramp.ShiftPeriod();
        ramp.SetTrendRech(method);
        ramp.SetGewicht(6);
        Feed(ramp, 120, [](int i) { return 0.05 * i; });
        // The regression finds the ramp's slope; the moving average divides the rise across its
        // ring by the ring's length.
        const double slope = method == reRegression ? 0.05 : 0.05 * 5 / 6;
        EXPECT_NEAR(ramp.Slope(), slope, 1e-4);
        // The trend extends the last value, 0.05 x 120, by the slope over the 30 samples left in
        // the period.
        EXPECT_NEAR(ramp.TrendLstg(), 0.05 * 120 + slope * 30, 1e-2);
    }
}

TEST_F(DreieckDatenTest, RingAdvancesOncePerSampleIndex)
{
    for (const TTrendRechnung method : {reGleitMittel, reRegression}) {
        LstgDreieckDaten once;
        once.ShiftPeriod();
        once.SetTrendRech(method);
        once.SetGewicht(7);
        LstgDreieckDaten twice = once;
        for (int i = 1; i <= 40; ++i) {
            const double value = 0.1 * i + (i % 3) * 0.2;
            ASSERT_TRUE(Sample(once, 6 * i, value));
            ASSERT_TRUE(Sample(twice, 6 * i, value * 3));     // a first reading of the index ...
            ASSERT_TRUE(Sample(twice, 6 * i + 3, value));     // ... replaced by the second
        }
        // Two readings at one index advance the ring once, so the results match exactly.
        EXPECT_EQ(twice.Slope(), once.Slope());
        EXPECT_EQ(twice.TrendLstg(), once.TrendLstg());
    }
}

TEST_F(DreieckDatenTest, NewPeriodReseedsTheRing)
{
    LstgDreieckDaten d;
    d.SetTrendRech(reGleitMittel);
    d.SetGewicht(6);
    d.ShiftPeriod();
    Feed(d, 50, [](int i) { return 0.1 * i; });
    // The new period reseeds the ring from its own samples, so the earlier ramp leaves no slope.
    d.ShiftPeriod();
    Feed(d, 10, [](int) { return 2.0; });
    EXPECT_NEAR(d.Slope(), 0, 1e-6);
    EXPECT_NEAR(d.TrendLstg(), 2.0, 1e-5);
}

TEST_F(DreieckDatenTest, TimeLabelsByPeriodLength)
{
    struct Case { int intervall; QStringList texts; const char *german; const char *english; };
    // Four labels split the period into thirds. Below two hours only minutes show, and a full hour
    // shows as 00; from 7200 s hours and minutes show, and a full day shows as 00:00.
    const Case cases[] = {
        {900, {"00", "05", "10", "15"}, " min", " min"},
        {3600, {"00", "20", "40", "00"}, " min", " min"},
        {7200, {"00:00", "00:40", "01:20", "02:00"}, " std", " hour"},
        {86400, {"00:00", "08:00", "16:00", "00:00"}, " std", " hour"},
    };
    for (const Case &c : cases) {
        LstgDreieckDaten d;
        d.SetIntervall(c.intervall);
        QStringList texts;
        for (int k = 0; k <= 3; ++k)
            texts << d.TimeText(k);
        EXPECT_EQ(texts, c.texts) << c.intervall;
        EXPECT_EQ(d.TimeUnit(), c.german);
        // Portuguese uses the English unit.
        d.SetLanguage(laPor);
        EXPECT_EQ(d.TimeUnit(), c.english);
    }
}

TEST_F(DreieckDatenTest, EveryLabelHasATextInEachLanguage)
{
    LstgDreieckDaten d;
    for (const TLanguage language : {laGer, laEng, laIta, laPor}) {
        d.SetLanguage(language);
        // Relies on the ids running without gaps from EnergySoFar to UnitHours.
        for (int id = DreieckTextId::EnergySoFar; id <= DreieckTextId::UnitHours; ++id)
            EXPECT_FALSE(d.LabelText(id).isEmpty()) << "language " << int(language) << ", text " << id;
    }
    d.SetLanguage(laIta);
    EXPECT_EQ(d.LabelText(DreieckTextId::Goal), "Goal   ");    // the other languages share the English labels
}

} // namespace
