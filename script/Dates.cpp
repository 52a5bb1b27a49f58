/*
 * Turns script date values, doubles of milliseconds, into C library broken-down time and back,
 * reads and writes date texts, and answers the Date natives. CallDateMethod and DateFromArguments
 * unpack script arguments and the receiver's primitive number, then call the helpers. The helpers
 * go through Seconds and gmtime_r or localtime_r on the way out, and through MakeMilliseconds
 * (mktime or timegm) on the way in. The local paths call tzset first so that the process-wide
 * timezone and tzname globals match TZ before they are read. A setter stores its result back into
 * the receiver's primitive only when the conversion succeeds.
 */
#include "Dates.h"

#include "Builtins.h"
#include "BuiltinsText.h"
#include "Lexer.h"
#include "Natives.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <vector>

namespace qvn {

namespace {

constexpr std::array<const char*, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> kMonths = {"January", "February", "March",     "April",   "May",      "June",
                                                 "July",    "August",   "September", "October", "November", "December"};

// Whole seconds of a date value, when they fit a time_t.
std::optional<std::time_t> Seconds(double ms) {
    // NaN and the infinities have no seconds, so callers get none and report that as they choose.
    if (!std::isfinite(ms)) return std::nullopt;
    // Truncation goes toward zero, so -1500 ms gives -1 s, not -2.
    const double seconds = std::trunc(ms / 1000.0);
    // Keeps the cast inside the range of a signed 64-bit integer, about ±9.22e18, where the
    // conversion would otherwise be undefined.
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
    // mktime and timegm overwrite tm_wday on success, so a weekday still at -1 alongside a -1
    // result means failure, while 23:59:59 UTC on 31 Dec 1969 returns -1 with a real weekday.
    fields.tm_wday = -1;
    const std::time_t seconds = universal ? timegm(&fields) : mktime(&fields);
    if (seconds == static_cast<std::time_t>(-1) && fields.tm_wday == -1) return std::nullopt;
    return static_cast<double>(seconds) * 1000.0;
}

// Full years lose 1900 and smaller values are taken as tm_year already: 2024 gives 124, while 95
// stays 95 and means 1995.
int FullYearToTm(int year) { return year >= 1900 ? year - 1900 : year; }

long long FullYear(const std::tm& fields) { return fields.tm_year + 1900LL; }

std::optional<double> FromParts(std::span<const double> parts, bool universal) {
    // A count outside 3 to 6 gives 0, the epoch, rather than none, so callers see a valid time.
    if (parts.size() < 3 || parts.size() > 6) return 0.0;
    std::tm fields{};
    fields.tm_year = FullYearToTm(SaturatedInt(parts[0]));
    fields.tm_mon = SaturatedInt(parts[1]);
    fields.tm_mday = SaturatedInt(parts[2]);
    if (parts.size() > 3) fields.tm_hour = SaturatedInt(parts[3]);
    if (parts.size() > 4) fields.tm_min = SaturatedInt(parts[4]);
    if (parts.size() > 5) fields.tm_sec = SaturatedInt(parts[5]);
    // -1 lets mktime decide whether daylight saving applies, so a summer date keeps its wall-clock
    // hour.
    fields.tm_isdst = -1;
    return MakeMilliseconds(fields, universal);
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) { return LowerText(a) == LowerText(b); }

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
    // Returns only the letters and stops at the first non-letter, which is empty when the cursor
    // is not on a letter.
    std::string_view Word() {
        const size_t start = pos;
        while (!AtEnd() && IsAlpha(text[pos])) ++pos;
        return text.substr(start, pos - start);
    }
    // One unsigned field of "%u:%u:%u"; false when there is no digit.
    bool Unsigned(int& value) {
        if (!IsDigit(Peek())) return false;
        // Reads through the end of the text, but only the leading digits count; SkipDigits then
        // moves past exactly those.
        value = ClampedAtoi(Rest());
        SkipDigits();
        return true;
    }
};

// The month index of a word of at least three letters, compared over its own length.
std::optional<int> MonthOfWord(std::string_view word) {
    // Shorter words are refused so that "Ma" cannot pick March before May; "dec" or "Decem" both
    // give 11.
    if (word.size() < 3) return std::nullopt;
    for (size_t m = 0; m < kMonths.size(); ++m) {
        const std::string_view name = kMonths[m];
        if (word.size() <= name.size() && EqualIgnoringCase(word, name.substr(0, word.size()))) return static_cast<int>(m);
    }
    return std::nullopt;
}

std::optional<int> DayOfMonth(DateScanner& scan) {
    // Only reads; the caller skips the digits afterwards.
    const int day = ClampedAtoi(scan.Rest());
    if (day < 1 || day > 31) return std::nullopt;
    return day;
}

std::optional<double> ParseDateFields(std::string_view text) {
    DateScanner scan{text};
    std::tm fields{};
    scan.SkipBlanks();
    // A leading digit means the day comes before the month, as in "25 Dec 1995".
    bool dayFirst = IsDigit(scan.Peek());
    if (!dayFirst) {
        const std::string_view head = scan.Rest().substr(0, 3);
        const bool weekday = std::any_of(kWeekdays.begin(), kWeekdays.end(),
                                         [&](const char* name) { return EqualIgnoringCase(head, name); });
        if (weekday) {
            // A weekday prefix must be followed directly by a comma ("Mon, 25 ..."); the day then
            // comes first.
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
    // The month word decides the parse, so text with no month word gives none.
    const auto month = MonthOfWord(scan.Word());
    if (!month) return std::nullopt;
    fields.tm_mon = *month;
    if (!dayFirst) {
        scan.SkipBlanks();
        const auto day = DayOfMonth(scan);
        if (!day) return std::nullopt;
        fields.tm_mday = *day;
        scan.SkipDigits();
        // In "Dec 25, 1995" this skips the comma and blank to reach the year.
        scan.SkipToDigit();
    }
    scan.SkipBlanks();
    fields.tm_year = FullYearToTm(ClampedAtoi(scan.Rest()));
    scan.SkipDigits();
    if (!scan.AtEnd()) {
        scan.SkipBlanks();
        // Hours, minutes and seconds are read in order and each needs a colon before the next;
        // "13:30" leaves the seconds at 0.
        if (scan.Unsigned(fields.tm_hour) && scan.Peek() == ':') {
            ++scan.pos;
            if (scan.Unsigned(fields.tm_min) && scan.Peek() == ':') {
                ++scan.pos;
                scan.Unsigned(fields.tm_sec);
            }
        }
        // Skips whatever is left of the time token before looking for a zone.
        scan.SkipToBlank();
        scan.SkipBlanks();
        if (scan.Peek() == '-' || IsDigit(scan.Peek())) {
            // "0100" adds 1 hour and 0 minutes, and "-0530" gives -530, which adds -5 hours and
            // -30 minutes; mktime normalises negative or overflowing fields.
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
    // mktime reads the zone itself, but tzset keeps the timezone globals that other functions here
    // read in step with TZ.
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

long long ShortYear(const std::tm& fields) {
    return fields.tm_year >= 0 && fields.tm_year <= 99 ? fields.tm_year : FullYear(fields);
}

std::optional<double> SetDateField(double ms, DateField field, double n) {
    auto fields = LocalFields(ms);
    if (!fields) return std::nullopt;
    // Negatives become 0 before the clamp, so setMonth(-3) gives January and setMonth(40) gives
    // December.
    const int value = std::max(SaturatedInt(n), 0);
    switch (field) {
        case DateField::Date: fields->tm_mday = std::min(value, 31); break;
        case DateField::Hours: fields->tm_hour = std::min(value, 23); break;
        case DateField::Minutes: fields->tm_min = std::min(value, 59); break;
        case DateField::Month: fields->tm_mon = std::min(value, 11); break;
        case DateField::Seconds: fields->tm_sec = std::min(value, 59); break;
        case DateField::Year: {
            // 2024 gives 124 and is stored, 85 is stored as 1985, but 50 or 1950 (which becomes
            // 50) fall at or below 69 and leave the year as it was.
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
    // timezone counts seconds west of UTC without daylight saving: -3600 in central Europe gives
    // -60.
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
    // timezone below zero means east of UTC, hence '+'; 3600 prints as 0100 through offset/3600
    // and offset%3600/60.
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
    // strftime_l returns 0 when the text does not fit the buffer, and that is reported as none.
    if (strftime_l(text, sizeof text, "%x %X", &*t, userLocale) == 0) return std::nullopt;
    return text;
}

double ParseDate(std::string_view text) {
    tzset();
    const auto ms = ParseDateFields(text);
    // The result is seconds, and unreadable text gives 0, the same as the epoch.
    return ms ? *ms / 1000.0 : 0.0;
}

namespace {

// The numbers of a call's arguments, for the date parts.
std::vector<double> ArgumentNumbers(ScriptObject* arguments) {
    std::vector<double> numbers;
    for (PropertyCell* cell = arguments ? arguments->FirstCell() : nullptr; cell; cell = cell->Next())
        numbers.push_back(cell->value->ToNumber());
    return numbers;
}

// NaN is checked first so a NaN value stays NaN without going through ToNumber.
double NumberOf(const ScriptValue* value) { return value->IsNaN() ? std::nan("") : value->ToNumber(); }

// A date object's value, none when the receiver holds no number.
ScriptValue* DateValue(ScriptValue* receiver) {
    if (!receiver || !receiver->IsObject()) return nullptr;
    ScriptValue* value = static_cast<ScriptObject*>(receiver)->primitive;
    // A plain object or a non-numeric primitive gives null, and CallDateMethod then returns
    // nullptr.
    return value && value->IsNumber() ? value : nullptr;
}

std::optional<long long> LocalField(int nativeId, double ms) {
    const auto t = LocalFields(ms);
    if (!t) return std::nullopt;
    switch (nativeId) {
        // Ids 1064 to 1069 read day of month, weekday, hour, minute, month and second from local
        // time; any other id gets ShortYear.
        case 1064: return t->tm_mday;
        case 1065: return t->tm_wday;
        case 1066: return t->tm_hour;
        case 1067: return t->tm_min;
        case 1068: return t->tm_mon;
        case 1069: return t->tm_sec;
        default: return ShortYear(*t);
    }
}

// The fields of setDate, setHours, setMinutes, setMonth and setSeconds (native ids 1074 to 1078).
constexpr std::array<DateField, 5> kSetterFields = {DateField::Date, DateField::Hours, DateField::Minutes,
                                                    DateField::Month, DateField::Seconds};

ScriptValue* TextOrNone(const std::optional<std::string>& text) { return text ? NewString(*text) : nullptr; }

}  // namespace

double DateFromArguments(ScriptObject* arguments) {
    const size_t count = arguments ? arguments->CellCount() : 0;
    // One number is taken as milliseconds, one string is parsed and scaled back from seconds, and
    // any other single value gives the epoch.
    if (count == 1) {
        const ScriptValue* value = arguments->FirstCell()->value;
        if (value->IsNumber()) return NumberOf(value);
        if (value->IsString()) return ParseDate(value->ToText()) * 1000.0;
        return 0.0;
    }
    // Only 3 or 6 arguments build a date; 4 or 5, like none, give the current time.
    if (count == 3 || count == 6) return DateFromParts(ArgumentNumbers(arguments)).value_or(std::nan(""));
    return DateNow();
}

ScriptValue* CallDateMethod(int nativeId, ScriptValue* receiver, ScriptObject* arguments) {
    // These ids need no date receiver, so they are answered before the receiver is checked.
    switch (nativeId) {
        case 1071: return NewNumber(TimezoneOffsetMinutes());
        case 1073: {
            ScriptValue* text = Argument(arguments, 1);
            return text ? NewNumber(ParseDate(text->ToText()) * 1000.0) : Null();
        }
        case 1083: return NewNumber(DateUtc(ArgumentNumbers(arguments)).value_or(std::nan("")));
        default: break;
    }
    ScriptValue* value = DateValue(receiver);
    if (!value) return nullptr;
    const double ms = NumberOf(value);
    switch (nativeId) {
        case 1070: return NewNumber(ms);
        case 1081: return TextOrNone(FormatGmt(ms));
        case 1082: return TextOrNone(FormatLocale(ms));
        default: break;
    }
    // After the ids handled above, anything below 1074 is a getter; setters start at 1074.
    if (nativeId < 1074) {
        const auto field = LocalField(nativeId, ms);
        return field ? NewNumber(static_cast<double>(*field)) : Null();
    }
    ScriptValue* argument = Argument(arguments, 1);
    if (!argument) return nullptr;
    // Wrapper objects hand over their primitive so the number or string inside is converted.
    if (argument->IsObject() && static_cast<ScriptObject*>(argument)->primitive)
        argument = static_cast<ScriptObject*>(argument)->primitive;
    std::optional<double> changed;
    // 1079 replaces the milliseconds directly with the argument's number; 1080 sets the year.
    if (nativeId == 1079) changed = NumberOf(argument);
    else if (nativeId == 1080) changed = SetDateField(ms, DateField::Year, argument->ToNumber());
    else changed = SetDateField(ms, kSetterFields.at(static_cast<size_t>(nativeId - 1074)), argument->ToNumber());
    // When a setter fails the receiver keeps its old value, and Null is returned either way.
    if (changed) Replace(static_cast<ScriptObject*>(receiver)->primitive, NewNumber(*changed));
    return Null();
}

}  // namespace qvn
