// Date values: milliseconds since 1970 (UTC) kept as doubles, converted through the C library's
// local time (TZ), its time-zone offset and the user's LC_TIME locale.
#pragma once

#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qvn {

// The field a date setter replaces.
enum class DateField { Date, Hours, Minutes, Month, Seconds, Year };

// The current time in milliseconds.
double DateNow();

// Local time from 3 to 6 parts (year, month 0-based, day, hours, minutes, seconds), in milliseconds;
// a year of 1900 or above has 1900 taken off. Another number of parts gives 0; a time the C library
// cannot represent gives none.
std::optional<double> DateFromParts(std::span<const double> parts);

// As DateFromParts, read as universal time (the standard offset west of UTC added back).
std::optional<double> DateUtc(std::span<const double> parts);

// The local broken-down time of a date value (truncated to whole seconds); none for values that are
// not-a-number, infinite or outside what the C library converts.
std::optional<std::tm> LocalFields(double ms);

// getYear: the year minus 1900 for the years 1900 to 1999, else the full year.
long long ShortYear(const std::tm& fields);

// A setter: n truncated to an integer (negatives 0) and clamped to the field, replaced in the local
// time of ms; none when the result cannot be represented (the caller keeps the old value).
std::optional<double> SetDateField(double ms, DateField field, double n);

// The standard time-zone offset in minutes, positive west of UTC.
int TimezoneOffsetMinutes();

// "Mon, 25 Dec 1995 13:30:00 GMT" in universal time.
std::optional<std::string> FormatGmt(double ms);

// "Mon Dec 25 14:30:00 GMT+0100 (CET) 1995" in local time with the standard offset and zone name.
std::optional<std::string> FormatDateText(double ms);

// Local date and time in the user's locale formats.
std::optional<std::string> FormatLocale(double ms);

// Seconds of a date text ("Mon, 25 Dec 1995 13:30:00", "Dec 25, 1995", "25 Dec 1995 13:30 0100")
// read as local time; 0 when the text is not a date.
double ParseDate(std::string_view text);

}  // namespace qvn
