/*
 * Tests the chart's scale helpers. They parse two-digit-year station stamps and full program time
 * texts, convert to and from the day-count TDateTime, map values to pixel rows on linear and
 * logarithmic axes, and round to decades. They also split and pad fields and read and write
 * numbers under a locale. LocaleGuard sets the default QLocale for one scope and puts the earlier
 * one back on destruction, so locale tests don't leak into later ones.
 */
#include "ChartScale.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// The expected stamps are built in UTC, so they don't depend on the machine's time zone.
QDateTime Stamp(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

class LocaleGuard
{
public:
    // m_old is default-constructed before this body runs, so it holds the default locale in force
    // before setDefault replaces it.
    explicit LocaleGuard(QLocale::Language language) { QLocale::setDefault(QLocale(language)); }
    ~LocaleGuard() { QLocale::setDefault(m_old); }

private:
    QLocale m_old;
};

} // namespace

TEST(ChartScale, StationTimeStamps)
{
    struct Case
    {
        const char *text;
        QDateTime expected;
    };
    // The two-digit years split by century: 89 reads as 2089, 90 as 1990.
    const Case cases[] = {
        {"24.12.89 23:59:59", Stamp(2089, 12, 24, 23, 59, 59)},
        {"01.01.90 00:00:00", Stamp(1990, 1, 1, 0, 0, 0)},
        {"05.03.07 12:30", Stamp(2007, 3, 5, 12, 30, 1)},     // no seconds: second 1
        {"", Stamp(2000, 1, 1, 0, 0, 1)},                     // every pair takes its default
        {"05.03.07 ab:30:10", Stamp(2007, 3, 5, 0, 30, 10)},
        {"29.02.24 06:07:08", Stamp(2024, 2, 29, 6, 7, 8)},
    };
    for (const Case &c : cases) {
        const auto t = ParseStationDateTime(QString::fromLatin1(c.text));
        ASSERT_TRUE(t.has_value()) << c.text;
        EXPECT_EQ(DecodeDateTime(*t), c.expected) << c.text;
    }
    // Each impossible date is rejected rather than rolled over: 31 February, 29 February in a
    // non-leap year, month 13, hour 25, minute 60, day 0 and a negative day.
    for (const char *impossible : {"31.02.07 10:00:00", "29.02.23 10:00:00", "01.13.07", "01.01.07 25:00:00",
                                   "01.01.07 10:60:00", "00.01.07", "-1.01.07"})
        EXPECT_FALSE(ParseStationDateTime(QString::fromLatin1(impossible)).has_value()) << impossible;
}

TEST(ChartScale, DateTimeRoundTrip)
{
    const QDateTime stamp = Stamp(2026, 12, 14, 19, 31, 10);
    const TDateTime t = EncodeDateTime(stamp.date(), stamp.time());
    // Whole days come before the point and the time of day is the fraction after it: 19:31:10 is
    // 70270 seconds, about 0.8133 of a day. Day zero is 30.12.1899, as the last check shows.
    EXPECT_NEAR(t, 46370.0 + (19 * 3600 + 31 * 60 + 10) / 86400.0, 1e-9);
    EXPECT_EQ(DecodeDateTime(t), stamp);
    EXPECT_EQ(DecodeDateTime(0), Stamp(1899, 12, 30, 0, 0, 0));
}

TEST(ChartScale, ProgramDateTimeTexts)
{
    const TDateTime t = EncodeDateTime(QDate(2026, 3, 29), QTime(2, 30, 15));   // a skipped hour in Europe
    // 1e-8 of a day is under a millisecond, so the text keeps the time to that precision.
    const auto back = ParseChartTimeText(ChartTimeText(t));
    ASSERT_TRUE(back.has_value()) << ChartTimeText(t).toStdString();
    EXPECT_NEAR(*back, t, 1e-8);
    // A bare number, empty text, a date without a time and loose words are all refused.
    for (const char *bad : {"0", "", "31.02.2026 10:00:00", "29.03.2026", "29.03.2026 25:00:00", "x y z"})
        EXPECT_FALSE(ParseChartTimeText(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST(ChartScale, Mappings)
{
    const TYLinNorm lin;
    const TYLogNorm log;
    const TYNorm base;
    EXPECT_EQ(lin.Map(100, 15, 0, 10), 0);        // clamped to the top
    EXPECT_EQ(lin.Map(100, -3, 0, 10), 100);      // and to the bottom
    // Rows count down from the top: 2.5 in 0..10 lies a quarter up, so 100 - 25 = 75. On the log
    // axis 10 is one of three decades above 1, so 90 - 30 = 60.
    EXPECT_EQ(lin.Map(100, 2.5f, 0, 10), 75);
    EXPECT_EQ(lin.Map(10, 0.25f, 0, 1), 8);       // 7.5 rounds to the even 8
    EXPECT_EQ(lin.Map(10, 0.75f, 0, 1), 2);       // 7.5 rounds to the even 8
    EXPECT_EQ(lin.Map(100, NAN, 0, 10), 0);       // NaN never reaches the rounding
    EXPECT_EQ(log.Map(90, 10, 1, 1000), 60);
    EXPECT_EQ(log.Map(90, 0.001f, 1, 1000), 90);
    EXPECT_EQ(base.Map(90, 10, 1, 1000), 0);

    // A valid range needs finite bounds with low below high; the log norm also needs a positive
    // low, and the base norm accepts none.
    EXPECT_TRUE(lin.RangeValid(-1, 1));
    EXPECT_FALSE(lin.RangeValid(1, 1));
    EXPECT_FALSE(lin.RangeValid(0, INFINITY));
    EXPECT_FALSE(lin.RangeValid(NAN, 1));
    EXPECT_TRUE(log.RangeValid(0.1f, 1000));
    EXPECT_FALSE(log.RangeValid(0, 1000));
    EXPECT_FALSE(log.RangeValid(-1, 1000));
    EXPECT_FALSE(base.RangeValid(0, 1));
}

TEST(ChartScale, Decades)
{
    struct Case
    {
        float x, floor, ceil;
    };
    // The sign is kept, zero stays zero, and a ceiling past the float range stops at the largest
    // float.
    const Case cases[] = {
        {0.5f, 0.1f, 1}, {1, 0.1f, 1}, {10, 10, 100}, {-5, -1, -10}, {0, 0, 0}, {47, 10, 100}, {3, 1, 10},
        {3e38f, 1e38f, 3.4028235e38f},   // 1e39 does not fit a single
    };
    for (const Case &c : cases) {
        EXPECT_FLOAT_EQ(DecadeFloor(c.x), c.floor) << c.x;
        EXPECT_FLOAT_EQ(DecadeCeil(c.x), c.ceil) << c.x;
    }
    // Equal bounds are widened by one on each side; reversed bounds are swapped.
    float low = 3, high = 3;
    OrderRange(low, high);
    EXPECT_EQ(low, 2);
    EXPECT_EQ(high, 4);
    low = 5, high = -5;
    OrderRange(low, high);
    EXPECT_EQ(low, -5);
    EXPECT_EQ(high, 5);
    EXPECT_EQ(SignOf(0), 1);
    EXPECT_EQ(SignOf(-0.1), -1);
}

TEST(ChartScale, FieldsAndPadding)
{
    // The field before the first separator is returned and the text after it stays in the
    // argument; with no separator everything is taken and the argument is left empty.
    QString text = QStringLiteral("a;b;c");
    EXPECT_EQ(SplitField(text, u';'), QStringLiteral("a"));
    EXPECT_EQ(text, QStringLiteral("b;c"));
    text = QStringLiteral("abc");
    EXPECT_EQ(SplitField(text, u';'), QStringLiteral("abc"));
    EXPECT_TRUE(text.isEmpty());
    text = QString(300, u'x') + u';' + u'y';     // a separator far into the text is found too
    EXPECT_EQ(SplitField(text, u';').size(), 300);
    EXPECT_EQ(text, QStringLiteral("y"));

    // The result has exactly the given width, padded with spaces or cut.
    EXPECT_EQ(PadText(QStringLiteral("ab"), 4), QStringLiteral("ab  "));
    EXPECT_EQ(PadText(QStringLiteral("abcdef"), 4), QStringLiteral("abcd"));
    EXPECT_EQ(PadText(QStringLiteral("ab"), 0), QString());
}

TEST(ChartScale, NumbersFromStationAndFiles)
{
    const LocaleGuard point(QLocale::English);
    struct Case
    {
        const char *text;
        float expected;
    };
    // Only whole plain decimal numbers are read; nan, infinities, hex, overflow, commas, inner
    // spaces and trailing units give 0.
    const Case cases[] = {
        {"1.5", 1.5f}, {"    1.50", 1.5f}, {" 12.5 ", 12.5f}, {"-3", -3}, {"+2.", 2}, {".25", 0.25f},
        {"1e3", 1000}, {"2.5E-1", 0.25f}, {"3.4e38", 3.4e38f},
        {"abc", 0}, {"", 0}, {"nan", 0}, {"inf", 0}, {"-infinity", 0}, {"0x10", 0}, {"1e39", 0},
        {"1.5.2", 0}, {"1,5", 0}, {"1 5", 0}, {".", 0}, {"1e", 0}, {"12kW", 0},
    };
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(FieldToSingle(QString::fromLatin1(c.text)), c.expected) << c.text;

    const LocaleGuard comma(QLocale::German);
    EXPECT_FLOAT_EQ(FieldToSingle(QStringLiteral("1,5")), 1.5f);   // written under this locale
    EXPECT_FLOAT_EQ(FieldToSingle(QStringLiteral("1.5")), 1.5f);   // from the station
}

TEST(ChartScale, NormalizedNumberTexts)
{
    {
        // The braces end this guard, restoring the earlier default, before the English guard below
        // saves it.
        const LocaleGuard comma(QLocale::German);
        EXPECT_EQ(NormalizeNumberText(QStringLiteral("1.5 kW")), QStringLiteral("1,5 kW"));
        EXPECT_EQ(NormalizeNumberText(QStringLiteral("12")), QStringLiteral("12"));
        EXPECT_EQ(FormatFixed(1234.5, 2), QStringLiteral("1234,50"));
    }
    const LocaleGuard point(QLocale::English);
    EXPECT_EQ(NormalizeNumberText(QStringLiteral("1.5 kW")), QStringLiteral("1.5 kW"));
    // Text that starts with no number, or with nan, becomes "NK".
    EXPECT_EQ(NormalizeNumberText(QStringLiteral("x1")), QStringLiteral("NK"));
    EXPECT_EQ(NormalizeNumberText(QStringLiteral("nan kW")), QStringLiteral("NK"));
    EXPECT_EQ(FormatFixed(1234.5, 2), QStringLiteral("1234.50"));
}
