#include "Dates.h"

#include "BuiltinsText.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace qvnjs {

namespace {

constexpr std::array<const char*, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> kMonths = {"January", "February", "March",     "April",   "May",      "June",
                                                 "July",    "August",   "September", "October", "November", "December"};

// Whole seconds of a date value, when they fit a time_t.
std::optional<std::time_t> Seconds(double ms) {
    if (!std::isfinite(ms)) return std::nullopt;
    const double seconds = std::trunc(ms / 1000.0);
    if (seconds < -9.2e18 || seconds > 9.2e18) return std::nullopt;
    return static_cast<std::time_t>(seconds);
}

std::optional<std::tm> UtcFields(double ms) {
    const auto seconds = Seconds(ms);
    std::tm fields{};
    if (!seconds || !gmtime_r(&*seconds, &fields)) return std::nullopt;
    return fields;
}

// mktime, or timegm for universal time; the weekday tells a failure from the valid time -1.
std::optional<double> MakeMilliseconds(std::tm fields, bool universal) {
    fields.tm_wday = -1;
    const std::time_t seconds = universal ? timegm(&fields) : mktime(&fields);
    if (seconds == static_cast<std::time_t>(-1) && fields.tm_wday == -1) return std::nullopt;
    return static_cast<double>(seconds) * 1000.0;
}

int FullYearToTm(int year) { return year >= 1900 ? year - 1900 : year; }

long long FullYear(const std::tm& fields) { return fields.tm_year + 1900LL; }

std::optional<double> FromParts(std::span<const double> parts, bool universal) {
    if (parts.size() < 3 || parts.size() > 6) return 0.0;
    std::tm fields{};
    fields.tm_year = FullYearToTm(SaturatedInt(parts[0]));
    fields.tm_mon = SaturatedInt(parts[1]);
    fields.tm_mday = SaturatedInt(parts[2]);
    if (parts.size() > 3) fields.tm_hour = SaturatedInt(parts[3]);
    if (parts.size() > 4) fields.tm_min = SaturatedInt(parts[4]);
    if (parts.size() > 5) fields.tm_sec = SaturatedInt(parts[5]);
    fields.tm_isdst = -1;
    return MakeMilliseconds(fields, universal);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// A cursor over the date text that never moves past its end.
struct DateScanner {
    std::string_view text;
    size_t pos = 0;

    bool AtEnd() const { return pos >= text.size(); }
    char Peek() const { return AtEnd() ? '\0' : text[pos]; }
    std::string_view Rest() const { return text.substr(std::min(pos, text.size())); }
    void SkipBlanks() {
        while (!AtEnd() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    }
    void SkipDigits() {
        while (!AtEnd() && IsDigit(text[pos])) ++pos;
    }
    void SkipToDigit() {
        while (!AtEnd() && !IsDigit(text[pos])) ++pos;
    }
    void SkipToBlank() {
        while (!AtEnd() && text[pos] != ' ' && text[pos] != '\t') ++pos;
    }
    std::string_view Word() {
        const size_t start = pos;
        while (!AtEnd() && IsLetter(text[pos])) ++pos;
        return text.substr(start, pos - start);
    }
    // One unsigned field of "%u:%u:%u"; false when there is no digit.
    bool Unsigned(int& value) {
        if (!IsDigit(Peek())) return false;
        value = ClampedAtoi(Rest());
        SkipDigits();
        return true;
    }
};

// The month index of a word of at least three letters, compared over its own length.
std::optional<int> MonthOfWord(std::string_view word) {
    if (word.size() < 3) return std::nullopt;
    for (size_t m = 0; m < kMonths.size(); ++m) {
        const std::string_view name = kMonths[m];
        if (word.size() <= name.size() && EqualIgnoringCase(word, name.substr(0, word.size()))) return static_cast<int>(m);
    }
    return std::nullopt;
}

std::optional<int> DayOfMonth(DateScanner& scan) {
    const int day = ClampedAtoi(scan.Rest());
    if (day < 1 || day > 31) return std::nullopt;
    return day;
}

std::optional<double> ParseDateFields(std::string_view text) {
    DateScanner scan{text};
    std::tm fields{};
    scan.SkipBlanks();
    bool dayFirst = IsDigit(scan.Peek());
    if (!dayFirst) {
        const std::string_view head = scan.Rest().substr(0, 3);
        const bool weekday = std::any_of(kWeekdays.begin(), kWeekdays.end(),
                                         [&](const char* name) { return EqualIgnoringCase(head, name); });
        if (weekday) {
            scan.pos += 3;
            if (scan.Peek() != ',') return std::nullopt;
            ++scan.pos;
            scan.SkipBlanks();
            dayFirst = true;
        }
    }
    if (dayFirst) {
        const auto day = DayOfMonth(scan);
        if (!day) return std::nullopt;
        fields.tm_mday = *day;
        scan.SkipDigits();
        scan.SkipBlanks();
    }
    const auto month = MonthOfWord(scan.Word());
    if (!month) return std::nullopt;
    fields.tm_mon = *month;
    if (!dayFirst) {
        scan.SkipBlanks();
        const auto day = DayOfMonth(scan);
        if (!day) return std::nullopt;
        fields.tm_mday = *day;
        scan.SkipDigits();
        scan.SkipToDigit();
    }
    scan.SkipBlanks();
    fields.tm_year = FullYearToTm(ClampedAtoi(scan.Rest()));
    scan.SkipDigits();
    if (!scan.AtEnd()) {
        scan.SkipBlanks();
        if (scan.Unsigned(fields.tm_hour) && scan.Peek() == ':') {
            ++scan.pos;
            if (scan.Unsigned(fields.tm_min) && scan.Peek() == ':') {
                ++scan.pos;
                scan.Unsigned(fields.tm_sec);
            }
        }
        scan.SkipToBlank();
        scan.SkipBlanks();
        if (scan.Peek() == '-' || IsDigit(scan.Peek())) {
            const int zone = ClampedAtoi(scan.Rest());
            fields.tm_hour = SaturatedInt(static_cast<double>(fields.tm_hour) + zone / 100);
            fields.tm_min = SaturatedInt(static_cast<double>(fields.tm_min) + zone % 100);
        }
    }
    fields.tm_isdst = -1;
    return MakeMilliseconds(fields, false);
}

}  // namespace

double DateNow() {
    return static_cast<double>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

std::optional<double> DateFromParts(std::span<const double> parts) {
    tzset();
    return FromParts(parts, false);
}

std::optional<double> DateUtc(std::span<const double> parts) { return FromParts(parts, true); }

std::optional<std::tm> LocalFields(double ms) {
    tzset();
    const auto seconds = Seconds(ms);
    std::tm fields{};
    if (!seconds || !localtime_r(&*seconds, &fields)) return std::nullopt;
    return fields;
}

int ShortYear(const std::tm& fields) {
    return fields.tm_year >= 0 && fields.tm_year <= 99 ? fields.tm_year : fields.tm_year + 1900;
}

std::optional<double> SetDateField(double ms, DateField field, double n) {
    auto fields = LocalFields(ms);
    if (!fields) return std::nullopt;
    const int value = std::max(SaturatedInt(n), 0);
    switch (field) {
        case DateField::Date: fields->tm_mday = std::min(value, 31); break;
        case DateField::Hours: fields->tm_hour = std::min(value, 23); break;
        case DateField::Minutes: fields->tm_min = std::min(value, 59); break;
        case DateField::Month: fields->tm_mon = std::min(value, 11); break;
        case DateField::Seconds: fields->tm_sec = std::min(value, 59); break;
        case DateField::Year: {
            const int year = value > 99 ? value - 1900 : value;
            if (year > 69) fields->tm_year = year;
            break;
        }
    }
    fields->tm_isdst = -1;
    return MakeMilliseconds(*fields, false);
}

int TimezoneOffsetMinutes() {
    tzset();
    return static_cast<int>(timezone / 60);
}

std::optional<std::string> FormatGmt(double ms) {
    const auto t = UtcFields(ms);
    if (!t) return std::nullopt;
    char text[96];
    std::snprintf(text, sizeof text, "%s, %d %.3s %lld %02d:%02d:%02d GMT", kWeekdays.at(static_cast<size_t>(t->tm_wday)),
                  t->tm_mday, kMonths.at(static_cast<size_t>(t->tm_mon)), FullYear(*t), t->tm_hour, t->tm_min, t->tm_sec);
    return text;
}

std::optional<std::string> FormatDateText(double ms) {
    const auto t = LocalFields(ms);
    if (!t) return std::nullopt;
    const long offset = std::labs(timezone);
    char text[160];
    std::snprintf(text, sizeof text, "%s %.3s %d %02d:%02d:%02d GMT%c%02ld%02ld (%s) %lld",
                  kWeekdays.at(static_cast<size_t>(t->tm_wday)), kMonths.at(static_cast<size_t>(t->tm_mon)), t->tm_mday,
                  t->tm_hour, t->tm_min, t->tm_sec, timezone < 0 ? '+' : '-', offset / 3600, offset % 3600 / 60,
                  tzname[0], FullYear(*t));
    return text;
}

std::optional<std::string> FormatLocale(double ms) {
    const auto t = LocalFields(ms);
    if (!t) return std::nullopt;
    // The user's time formats without touching the process locale.
    static const locale_t userLocale = [] {
        locale_t user = newlocale(LC_TIME_MASK, "", locale_t{});
        return user ? user : newlocale(LC_TIME_MASK, "C", locale_t{});
    }();
    if (!userLocale) return std::nullopt;
    char text[100];
    if (strftime_l(text, sizeof text, "%x %X", &*t, userLocale) == 0) return std::nullopt;
    return text;
}

double ParseDate(std::string_view text) {
    tzset();
    const auto ms = ParseDateFields(text);
    return ms ? *ms / 1000.0 : 0.0;
}

}  // namespace qvnjs
