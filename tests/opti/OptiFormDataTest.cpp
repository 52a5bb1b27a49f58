// The optimisation window's settings keys, online arithmetic and settings-file lines, without
// the window.

#include "OptiFormData.h"
#include "ParaTable.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Page index 1 is saved as page 2, and the number is negated while online. On reading, ±2, ±3 and
// 1 come back with blanks trimmed; 0, ±4, 5, 300, text and the empty string give page 1.
TEST(OptiPageSetting, NegativeWhileOnlineAndAnythingElseGivesPageOne)
{
    EXPECT_EQ(PageSetting(1, true), "-2");
    EXPECT_EQ(PageSetting(0, false), "1");
    const struct
    {
        const char *text;
        int page;
    } cases[] = {{"-2", -2}, {"3", 3}, {"-3", -3}, {"1", 1}, {"0", 1}, {"4", 1}, {"-4", 1},
                 {"5", 1}, {"x", 1}, {"300", 1}, {"", 1}, {" 2 ", 2}};
    for (const auto &c : cases)
        EXPECT_EQ(RestoredPage(c.text), c.page) << c.text;
}

// Colours are written as "$00" followed by blue, green and red in upper-case hex, so (0x10, 0x20,
// 0x30) gives $00302010. Numbers are written with three decimals and a point. Reading also accepts
// a plain decimal colour, such as 8421504 for 0x808080, and a comma as the decimal mark.
TEST(OptiTriangleSetting, RoundTripsUpperCaseHexAndReadsBothDecimalMarks)
{
    TriangleSetting tri;
    tri.background = QColor(0x10, 0x20, 0x30);
    tri.line = QColor(0xAB, 0xCD, 0xEF);
    tri.yMax = 3000;
    tri.bestellt = 2750.5;
    const QString text = TriangleSettingText(tri);
    EXPECT_EQ(text, "$00302010;$00EFCDAB;3000.000;2750.500");
    const TriangleSetting back = ParseTriangleSetting(text);
    EXPECT_EQ(back.background, tri.background);
    EXPECT_EQ(back.line, tri.line);
    EXPECT_DOUBLE_EQ(back.yMax, 3000);
    EXPECT_DOUBLE_EQ(back.bestellt, 2750.5);

    const TriangleSetting comma = ParseTriangleSetting("8421504;$000000FF;12,5;0,75");
    EXPECT_EQ(comma.background, QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(comma.line, QColor(0xFF, 0, 0));
    EXPECT_DOUBLE_EQ(comma.yMax, 12.5);
    EXPECT_DOUBLE_EQ(comma.bestellt, 0.75);
}

// A bad background falls back to grey 0x808080, an empty line colour to white, an unreadable yMax
// to 15 and a missing bestellt to 7.5. Each field falls back without touching the others. The
// default setting's line colour is black.
TEST(OptiTriangleSetting, EachBadFieldFallsBackOnItsOwn)
{
    const TriangleSetting tri = ParseTriangleSetting("$zz;;abc");
    EXPECT_EQ(tri.background, QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(tri.line, QColor(0xFF, 0xFF, 0xFF));
    EXPECT_DOUBLE_EQ(tri.yMax, 15);
    EXPECT_DOUBLE_EQ(tri.bestellt, 7.5);
    const TriangleSetting def = ParseTriangleSetting(DefaultTriangleSetting);
    EXPECT_EQ(def.line, QColor(0, 0, 0));
}

// The bounds 300 and 86400 are both accepted. Values below or above them, the empty string, text
// and negative numbers give no value.
TEST(OptiInterval, OnlyFiveMinutesToOneDay)
{
    EXPECT_EQ(IntervalOf("900"), 900);
    EXPECT_EQ(IntervalOf("300"), 300);
    EXPECT_EQ(IntervalOf("86400"), 86400);
    for (const char *bad : {"0", "299", "86401", "", "abc", "-900"})
        EXPECT_FALSE(IntervalOf(bad).has_value()) << bad;
}

// The reply gives ordered = 6875 / 0.25 = 27500, second 300, momentary 5000 and energy 1000, and
// the relay states joined as "0101". For a 900 s period, the trend lands within 0.01 of 7333.33.
TEST(OptiOnline, ReadsTheReplyAndTheWorkedTrend)
{
    EXPECT_EQ(OnlineCommand(1), "a0,sync/,a2,a19,!,!,!,!,eint## 1,rel## **");
    const std::optional<OnlineSample> sample =
        ParseOnlineReply({"687;5", "0", "300", "5000", "1000", "0;1;0;1"}, 0.25);
    ASSERT_TRUE(sample.has_value());
    EXPECT_DOUBLE_EQ(sample->ordered, 6875 / 0.25);
    EXPECT_EQ(sample->second, 300);
    EXPECT_DOUBLE_EQ(sample->momentary, 5000);
    EXPECT_DOUBLE_EQ(sample->energy, 1000);
    EXPECT_EQ(sample->relays, "0101");
    EXPECT_NEAR(TrendPower(*sample, 900, 0.25), 7333.33, 0.01);
}

// A reply with fewer than five fields, an error text in the first or sixth place, or a zero factor
// yields no sample. Five fields without relays are enough.
TEST(OptiOnline, ErrorRepliesAndShortRepliesChangeNothing)
{
    EXPECT_FALSE(ParseOnlineReply({"750", "0", "300", "5000"}, 0.25));
    EXPECT_FALSE(ParseOnlineReply({"<<UNKNOWN COMMAND REL>>", "750", "0", "300", "5000", "1000"}, 0.25));
    EXPECT_FALSE(ParseOnlineReply({"750", "0", "300", "5000", "1000", "KEIN ZUGRIFF"}, 0.25));
    EXPECT_FALSE(ParseOnlineReply({"750", "0", "300", "5000", "1000"}, 0));
    EXPECT_TRUE(ParseOnlineReply({"750", "0", "300", "5000", "1000"}, 0.25));
}

// When yMax is too small, it is raised to a round value above the ordered value: 2750 gives 3000
// with step 1000, 0.8 gives 1.2 with step 0.1, and 99.5 gives 100 with step 10. A yMax that is
// already larger is kept. Zero or negative ordered values keep yMax, with step 0.1.
TEST(OptiOnline, ScaleOfANewPeriod)
{
    const struct
    {
        double ordered, yMax, wantYMax, wantStep;
    } cases[] = {{2750, 15, 3000, 1000}, {2750, 5000, 5000, 1000}, {0.8, 0.5, 1.2, 0.1}, {0.8, 15, 15, 0.1},
                 {0, 15, 15, 0.1},       {-5, 15, 15, 0.1},        {10, 7.5, 20, 10},  {99.5, 15, 100, 10}};
    for (const auto &c : cases) {
        const OnlineScale scale = ScaleFor(c.ordered, c.yMax);
        EXPECT_DOUBLE_EQ(scale.yMax, c.wantYMax) << c.ordered;
        EXPECT_DOUBLE_EQ(scale.step, c.wantStep) << c.ordered;
    }
}

// The fixture table has five columns and three rows for the line loader to write into.
class TimeLines : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zeit.SetColumns({{}, {}, {}, {}, {}}, QString());
        zeit.SetRowCount(3);
    }
    QStringList Row(int row) const
    {
        QStringList cells;
        for (int col = 0; col < zeit.ColCount(); ++col)
            cells << zeit.GetCell(col, row);
        return cells;
    }
    ParaTable zeit;
};

// A line numbered past the last row appends one row and takes its number from that row, so "20."
// is stored as "3.". A line for an existing row overwrites it, an empty last field included.
TEST_F(TimeLines, ARowPastTheTableAddsOneRowAndGoesIntoIt)
{
    LoadTimeTableLine(zeit, "20.\t1\t07:30\t4500\tA5", '\t');
    ASSERT_EQ(zeit.RowCount(), 4);
    EXPECT_EQ(Row(3), QStringList({"3.", "1", "07:30", "4500", "A5"}));
    LoadTimeTableLine(zeit, "2.\t2\t06:00\t7000\t", '\t');
    EXPECT_EQ(zeit.RowCount(), 4);
    EXPECT_EQ(Row(2), QStringList({"2.", "2", "06:00", "7000", ""}));
}

// Lines numbered 0, with no number, or with an empty number change nothing. Once the table holds
// OptiMaxTimeRows rows, neither a line past the end nor a line for row 3 is written.
TEST_F(TimeLines, NoNumberNoRowAndAFullTableTakesNoMore)
{
    for (const char *line : {"0.\t1\t07:30\t4500\tx", "x.\t1", "\t1\t07:30"})
        LoadTimeTableLine(zeit, line, '\t');
    EXPECT_EQ(zeit.RowCount(), 3);
    EXPECT_EQ(zeit.GetCell(4, 1) + zeit.GetCell(4, 2), "00");
    zeit.SetRowCount(OptiMaxTimeRows);
    LoadTimeTableLine(zeit, "15.\t1\t07:30\t4500\tx", '\t');
    LoadTimeTableLine(zeit, "3.\t1\t07:30\t4500\tx", '\t');
    EXPECT_EQ(zeit.RowCount(), OptiMaxTimeRows);
    EXPECT_NE(zeit.GetCell(4, 3), "x");
}

} // namespace
