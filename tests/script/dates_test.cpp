// Date arithmetic, formats and parsing under fixed time zones.
#include "Dates.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace qvn {
namespace {

// Runs a test in the zone given, and puts the zone of the process back afterwards.
class ZoneTest : public ::testing::TestWithParam<const char*> {
protected:
    // TZ is saved before it is overwritten. tzset makes the C library read it again, so local-time
    // conversions follow the zone of the parameter.
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
        setenv("TZ", GetParam(), 1);
        tzset();
    }
    // An empty saved_ means TZ was unset at SetUp, so it is removed again rather than set to an
    // empty value.
    void TearDown() override {
        if (saved_.empty()) unsetenv("TZ");
        else setenv("TZ", saved_.c_str(), 1);
        tzset();
    }
    // Only Berlin has an offset from UTC and summer time, so tests pick their expected values by
    // it.
    bool Berlin() const { return std::string(GetParam()) == "Europe/Berlin"; }

private:
    std::string saved_;
};

// value() throws std::bad_optional_access when the parts are rejected, which fails the test at
// that line.
double Parts(std::vector<double> parts) { return DateFromParts(parts).value(); }

std::tm Local(double ms) { return LocalFields(ms).value(); }

// Month parts count from zero, so 6 is July. tm_year is 2020 - 1900 = 120, and 1 July 2020 is a
// Wednesday, tm_wday 3.
TEST_P(ZoneTest, PartsGiveTheLocalFieldsBack) {
    const std::tm t = Local(Parts({2020, 6, 1, 12, 34, 56}));
    EXPECT_EQ(t.tm_year, 120);
    EXPECT_EQ(t.tm_mon, 6);
    EXPECT_EQ(t.tm_mday, 1);
    EXPECT_EQ(t.tm_hour, 12);  // a summer date in Berlin is not an hour off
    EXPECT_EQ(t.tm_min, 34);
    EXPECT_EQ(t.tm_sec, 56);
    EXPECT_EQ(t.tm_wday, 3);
}

// 1996 gives 96 and 1900 gives 0, while 2005 stays 2005. A year part of 96 also gives 96.
TEST_P(ZoneTest, ShortYear) {
    EXPECT_EQ(ShortYear(Local(Parts({96, 0, 1}))), 96);
    EXPECT_EQ(ShortYear(Local(Parts({1996, 0, 1}))), 96);
    EXPECT_EQ(ShortYear(Local(Parts({2005, 5, 1}))), 2005);
    const std::tm year1900 = Local(Parts({1900, 0, 1}));
    EXPECT_EQ(year1900.tm_year, 0);  // 1900 stays 1900
    EXPECT_EQ(ShortYear(year1900), 0);
}

// Two parts and seven parts both give 0.0, which is a value and not an empty optional.
TEST_P(ZoneTest, WrongNumberOfPartsGivesZero) {
    EXPECT_EQ(DateFromParts(std::vector<double>{2000, 1}), 0.0);
    EXPECT_EQ(DateFromParts(std::vector<double>{2000, 1, 1, 1, 1, 1, 1}), 0.0);
}

// A year and a month at the int maximum give no value at all, unlike a wrong count of parts.
TEST_P(ZoneTest, UnrepresentablePartsGiveNone) {
    EXPECT_FALSE(DateFromParts(std::vector<double>{2147483647.0, 2147483647.0, 1}).has_value());
}

TEST_P(ZoneTest, SettersClampTheirField) {
    // base is 15 April 2001, 10:20:30 local time. Each case changes one field of it and reads one
    // tm member back.
    const double base = Parts({2001, 3, 15, 10, 20, 30});
    struct Case {
        DateField field;
        double n;
        // A pointer to member names which std::tm field each case reads. It is applied with .*
        // below.
        int std::tm::*member;
        int expected;
    };
    // Month, hours, minutes and seconds clamp to their ranges: 15 to 11, -3 to 0, 30 to 23, and 75
    // and 99 to 59. Year 75 gives tm_year 75 and 2010 gives 110. NaN hours land on 0.
    const Case cases[] = {
        {DateField::Month, 15, &std::tm::tm_mon, 11},    {DateField::Month, 7, &std::tm::tm_mon, 7},
        {DateField::Hours, -3, &std::tm::tm_hour, 0},    {DateField::Hours, 30, &std::tm::tm_hour, 23},
        {DateField::Minutes, 75, &std::tm::tm_min, 59},  {DateField::Seconds, 99, &std::tm::tm_sec, 59},
        {DateField::Date, 40, &std::tm::tm_mday, 1},     // 31 April is 1 May
        {DateField::Date, 1e300, &std::tm::tm_mon, 4},   // saturated, then clamped to 31
        {DateField::Year, 50, &std::tm::tm_year, 101},   // not above 69: unchanged
        {DateField::Year, 1950, &std::tm::tm_year, 101}, // 50 after taking 1900 off: unchanged
        {DateField::Year, 75, &std::tm::tm_year, 75},    {DateField::Year, 2010, &std::tm::tm_year, 110},
        {DateField::Hours, std::nan(""), &std::tm::tm_hour, 0},
    };
    for (const Case& c : cases) {
        const auto changed = SetDateField(base, c.field, c.n);
        // ASSERT ends this test before an empty optional would be dereferenced.
        ASSERT_TRUE(changed.has_value()) << c.n;
        EXPECT_EQ(Local(*changed).*c.member, c.expected) << static_cast<int>(c.field) << " " << c.n;
    }
    const double winter = Parts({2001, 0, 15, 10, 20, 30});
    // Moving from January to July in Berlin crosses into summer time, yet the local hour stays 10.
    // The setter keeps the local fields, not the UTC hour.
    EXPECT_EQ(Local(SetDateField(winter, DateField::Month, 6).value()).tm_hour, 10);  // into summer time
}

TEST_P(ZoneTest, ValuesOutsideTheClockGiveNone) {
    // NaN, both infinities and ±1e300 are rejected by the local conversion, every formatter and
    // the setter alike, each giving no value.
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, -1e300}) {
        EXPECT_FALSE(LocalFields(bad).has_value()) << bad;
        EXPECT_FALSE(FormatGmt(bad).has_value()) << bad;
        EXPECT_FALSE(FormatDateText(bad).has_value()) << bad;
        EXPECT_FALSE(FormatLocale(bad).has_value()) << bad;
        EXPECT_FALSE(SetDateField(bad, DateField::Month, 1).has_value()) << bad;
    }
}

TEST_P(ZoneTest, GmtStringIsUniversalTime) {
    // 819898200000 ms after the epoch is 25 December 1995 13:30 UTC. The parts are read as UTC in
    // every zone, so Berlin gives the same number.
    const double ms = DateUtc(std::vector<double>{1995, 11, 25, 13, 30, 0}).value();
    EXPECT_EQ(ms, 819898200000.0);
    EXPECT_EQ(FormatGmt(ms), "Mon, 25 Dec 1995 13:30:00 GMT");
    EXPECT_EQ(FormatGmt(DateUtc(std::vector<double>{2020, 6, 1, 12, 0, 0}).value()), "Wed, 1 Jul 2020 12:00:00 GMT");
    // -1000 ms, one second before the epoch, formats as the last second of 1969, so negative times
    // format too.
    EXPECT_EQ(FormatGmt(-1000.0), "Wed, 31 Dec 1969 23:59:59 GMT");
}

TEST_P(ZoneTest, UtcInSummer) {
    // Berlin is two hours ahead of UTC on 1 July 2020, so 12:00 UTC reads as local hour 14.
    EXPECT_EQ(Local(DateUtc(std::vector<double>{2020, 6, 1, 12, 0, 0}).value()).tm_hour, Berlin() ? 14 : 12);
}

TEST_P(ZoneTest, DateText) {
    const std::string text = FormatDateText(Parts({1995, 11, 25, 13, 30, 0})).value();
    // The text gives weekday, month, day, local time, offset, zone name and year. In these zones
    // the offset and name are GMT-0000 (UTC) or GMT+0100 (CET).
    EXPECT_EQ(text, Berlin() ? "Mon Dec 25 13:30:00 GMT+0100 (CET) 1995" : "Mon Dec 25 13:30:00 GMT-0000 (UTC) 1995");
    // The offset is negative for a zone ahead of UTC: -60 in Berlin and 0 in UTC.
    EXPECT_EQ(TimezoneOffsetMinutes(), Berlin() ? -60 : 0);
}

TEST_P(ZoneTest, LocaleTextIsThere) {
    const auto text = FormatLocale(Parts({1995, 11, 25, 13, 30, 0}));
    ASSERT_TRUE(text.has_value());
    // Only the minutes are looked for; the test does not fix the layout of the locale text.
    EXPECT_NE(text->find("30"), std::string::npos) << *text;
}

TEST_P(ZoneTest, ParseDateForms) {
    // ParseDate answers in seconds, so the millisecond value from the parts is divided by 1000.
    // Text it rejects gives 0.
    const double expected = Parts({1995, 11, 25, 13, 30, 0}) / 1000.0;
    struct Case {
        const char* text;
        double seconds;
    };
    // A month word may be cut short to "Decem" but must not run past its name, as "Decembers"
    // does. A trailing GMT changes nothing, 95 means 1995, and a missing year gives year part 0. A
    // numeric zone is added to the clock: 12:30 plus 0100 and 14:45 plus -0115 both give 13:30
    // local.
    const Case cases[] = {
        {"Mon, 25 Dec 1995 13:30:00", expected},
        {"Dec 25, 1995 13:30:00", expected},
        {"25 Dec 1995 13:30:00", expected},
        {"  mon,25 december 95 13:30:00", expected},
        {"Decem 25 1995 13:30:00 GMT", expected},
        {"25 Dec 1995 12:30:00 0100", expected},   // a numeric zone adds to the local fields
        {"25 Dec 1995 14:45:00 -0115", expected},
        {"Dec 25, 1995", Parts({1995, 11, 25}) / 1000.0},
        {"25 Dec 1995 13:30", Parts({1995, 11, 25, 13, 30, 0}) / 1000.0},
        {"1 Jul 2020 12:00:00", Parts({2020, 6, 1, 12, 0, 0}) / 1000.0},
        {"1 Jan 1900", Parts({1900, 0, 1}) / 1000.0},
        {"Mon 25 Dec 1995 13:30:00", 0},   // the weekday needs its comma
        {"25 De 1995", 0},                 // a month word of two letters
        {"25 Decembers 1995", 0},
        {"32 Dec 1995", 0},
        {"Dec 0, 1995", 0},
        {"", 0},
        {"Mon,", 0},
        {"99999999999999999999 Dec 1995", 0},
        {"Dec 25", Parts({0, 11, 25}) / 1000.0},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseDate(c.text), c.seconds) << c.text;
}

struct DateScript {
    // Script run in a fresh host; its last statement's value is compared.
    const char* script;
    const char* utc;     // null: no text
    const char* berlin;  // null: as in UTC
};

// Each script runs in its own host under the zone of the parameter, and none may end in a run-time
// error.
TEST_P(ZoneTest, DateScripts) {
    // setDate(40) in April gives month 4 and date 1, so 401, and setTime(86400000) is Friday 2
    // January 1970, day 5. On 29 March Berlin skips 02:00, so 01:00 to 03:00 is one real hour. On
    // 25 October 02:00 comes twice, so it is three hours, and setDate across that night adds 25
    // hours, 90000000 ms. Date.UTC with two parts gives 0, new Date of an object gives time 0, and
    // new Date(1, 2) gives the current time.
    const DateScript cases[] = {
        {"d = new Date(96, 0, 1); d.getYear()", "96", nullptr},
        {"d = new Date(2005, 5, 1); d.getYear()", "2005", nullptr},
        {"d = new Date(1900, 0, 1, 12, 0, 0); d.toGMTString()", "Mon, 1 Jan 1900 12:00:00 GMT", "Mon, 1 Jan 1900 11:00:00 GMT"},
        {"d = new Date(2001, 3, 15); d.setMonth(15); d.getMonth()", "11", nullptr},
        {"d = new Date(2001, 3, 15, 10, 0, 0); d.setHours(-3); d.getHours()", "0", nullptr},
        {"d = new Date(2001, 3, 15); d.setYear(50); d.getYear()", "2001", nullptr},
        {"d = new Date(2001, 3, 15); d.setYear(1999); d.getYear()", "99", nullptr},
        {"d = new Date(2001, 3, 15); d.setDate(40); d.getMonth() * 100 + d.getDate()", "401", nullptr},
        {"d = new Date(2001, 3, 15); d.setMinutes(75); d.setSeconds(7); d.getMinutes() * 100 + d.getSeconds()", "5907",
         nullptr},
        {"d = new Date(0); d.setTime(86400000); d.getDay()", "5", nullptr},
        {"d = new Date(2020, 0, 15, 10, 0, 0); d.setMonth(6); d.getHours()", "10", nullptr},  // into summer time
        {"d = new Date(2020, 6, 15, 10, 0, 0); d.setMonth(0); d.getHours()", "10", nullptr},
        // the nights of the changes in Berlin: 02:00 to 03:00 in March, 03:00 back to 02:00 in October
        {"(new Date(2020, 2, 29, 3, 0, 0).getTime() - new Date(2020, 2, 29, 1, 0, 0).getTime()) / 3600000", "2", "1"},
        {"(new Date(2020, 9, 25, 3, 0, 0).getTime() - new Date(2020, 9, 25, 1, 0, 0).getTime()) / 3600000", "2", "3"},
        {"new Date(Date.UTC(2020, 2, 29, 0, 59, 0)).getHours()", "0", "1"},
        {"new Date(Date.UTC(2020, 2, 29, 1, 0, 0)).getHours()", "1", "3"},
        {"new Date(Date.UTC(2020, 9, 25, 0, 59, 0)).getHours()", "0", "2"},
        {"new Date(Date.UTC(2020, 9, 25, 1, 0, 0)).getHours()", "1", "2"},
        {"new Date(2020, 2, 29, 3, 0, 0).toGMTString()", "Sun, 29 Mar 2020 03:00:00 GMT", "Sun, 29 Mar 2020 01:00:00 GMT"},
        {"d = new Date(2020, 2, 28, 12, 0, 0); d.setDate(29); d.getHours() * 100 + d.getDate()", "1229", nullptr},
        {"d = new Date(2020, 9, 24, 12, 0, 0); d.setDate(25); d.getTime() - new Date(2020, 9, 24, 12, 0, 0).getTime()",
         "86400000", "90000000"},
        {"d = new Date(2001, 3, 15); d.setMonth(1)", nullptr, nullptr},
        {"d = new Date(2001, 3, 15); d.setMonth()", nullptr, nullptr},
        {"Date.parse('Mon, 25 Dec 1995 13:30:00') == Date.parse('Dec 25, 1995 13:30:00')", "true", nullptr},
        {"Date.parse('25 Dec 1995 13:30:00') == Date.parse('Dec 25, 1995 13:30:00')", "true", nullptr},
        {"Date.parse('Mon, 25 Dec 1995 13:30:00')", "819898200000", "819894600000"},
        {"Date.parse('Mon 25 Dec 1995 13:30:00')", "0", nullptr},
        {"Date.parse('25 De 1995')", "0", nullptr},
        {"Date.parse()", nullptr, nullptr},
        {"d = new Date('Dec 25, 1995'); d.getDate()", "25", nullptr},
        {"d = new Date(2020, 6, 1, 12, 0, 0); d.getHours()", "12", nullptr},
        {"d = new Date(Date.UTC(1995, 11, 25, 13, 30, 0)); d.toGMTString()", "Mon, 25 Dec 1995 13:30:00 GMT", nullptr},
        {"d = new Date(Date.UTC(2020, 6, 1, 12, 0, 0)); d.getHours()", "12", "14"},
        {"Date.UTC(1995, 11, 25)", "819849600000", nullptr},
        {"Date.UTC(1995, 11)", "0", nullptr},
        {"d = new Date(819898200000); d.getTime()", "819898200000", nullptr},
        {"d = new Date(new Object); d.getTime()", "0", nullptr},
        {"d = new Date(0); d.getTimezoneOffset()", "0", "-60"},
        {"'' + new Date(1995, 11, 25, 13, 30, 0)", "Mon Dec 25 13:30:00 GMT-0000 (UTC) 1995",
         "Mon Dec 25 13:30:00 GMT+0100 (CET) 1995"},
        {"'' + new Date(2020, 6, 1, 12, 0, 0)", "Wed Jul 1 12:00:00 GMT-0000 (UTC) 2020",
         "Wed Jul 1 12:00:00 GMT+0100 (CET) 2020"},
        {"d = new Date(1e300); d.getDate()", nullptr, nullptr},
        {"d = new Date(67768018898524560000); d.getYear() > 2147483647", "true", nullptr},  // past the int years
        {"d = new Date(1e300); d.toGMTString()", nullptr, nullptr},
        {"d = new Date(0/0); d.getTime()", "NaN", nullptr},
        {"d = new Date(); d.getTime() > 1700000000000", "true", nullptr},
        {"d = new Date(1, 2); d.getTime() > 1700000000000", "true", nullptr},
        {"d = new Date(2000, 0, 1); d.toLocaleString() != ''", "true", nullptr},
    };
    for (const DateScript& c : cases) {
        test::TestHost host;
        const test::RunResult result = host.Run(c.script);
        EXPECT_NE(result.code, JS_RUN_ERROR) << c.script;
        // A Berlin text is used only in Berlin and only where the case gives one; otherwise the
        // UTC text holds for both zones.
        const char* expected = Berlin() && c.berlin ? c.berlin : c.utc;
        // A null expectation requires no text at all, as for setMonth, Date.parse with no
        // argument, or a date of 1e300.
        if (expected) EXPECT_EQ(result.text.value_or("(none)"), expected) << c.script;
        else EXPECT_FALSE(result.text.has_value()) << c.script << " gave " << *result.text;
    }
}

// The generator gives the zones plain names, since gtest test names may not contain the '/' of
// "Europe/Berlin".
INSTANTIATE_TEST_SUITE_P(Zones, ZoneTest, ::testing::Values("UTC", "Europe/Berlin"),
                         [](const auto& info) { return std::string(info.param) == "UTC" ? "Utc" : "Berlin"; });

TEST(DateNow, IsTheClockInMilliseconds) {
    // std::time drops the fraction of the second, so before is at or below the true start and now
    // must not be below it.
    const double before = static_cast<double>(std::time(nullptr)) * 1000.0;
    const double now = DateNow();
    EXPECT_GE(now, before);
    EXPECT_LT(now, before + 2000.0);
    // A whole number shows the clock is read in whole milliseconds.
    EXPECT_EQ(now, std::trunc(now));
}

}  // namespace
}  // namespace qvn
