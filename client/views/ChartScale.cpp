/*
 * Converts between TDateTime day counts and Qt dates and times, reads the program's and the
 * stations' time texts, maps curve values to pixel rows in a linear or logarithmic band, and
 * parses, pads and splits the text fields of numbers. Every time text that parses ends in
 * EncodeDateTime, and DecodeDateTime reverses it from the same day zero. ParseDecimal is the one
 * syntax check behind FieldToSingle and NormalizeNumberText: it copies an accepted text into an
 * ASCII buffer with '.' as the point and hands that buffer to std::from_chars. DecadeFloor and
 * DecadeCeil round magnitudes to powers of ten.
 */
#include "ChartScale.h"

#include "SysFkts.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Day 0 of TDateTime: 1899-12-31 at noon encodes as 1.5.
const QDate DayZero(1899, 12, 30);

// The mappings round in extended precision, a half going to the even neighbour.
int RoundRow(long double row)
{
    // std::rint in the default rounding mode: 2.5 gives 2, 3.5 gives 4.
    return int(std::rint(row));
}

// value clamped to at most high, then to at least low; NaN counts as above high.
long double Clamped(float value, float low, float high)
{
    // The negated test also catches NaN; because low is applied last, it wins when low exceeds
    // high. With 0..10, 12 gives 10 and -3 gives 0.
    if (!(value <= high))
        value = high;
    if (value < low)
        value = low;
    return value;
}

// Two characters at 0-based position pos as a number, or fallback when they are none.
int PairAt(QStringView text, qsizetype pos, int fallback)
{
    if (pos >= text.size())
        return fallback;
    bool ok = false;
    // When only one character remains it is converted alone, so a final "5" gives 5.
    const int value = text.mid(pos, 2).toInt(&ok);
    return ok ? value : fallback;
}

// Checks the form [blanks][sign]digits[point digits][e[sign]digits][blanks] (digits on at
// least one side of the point) and converts it; false for anything else.
bool ParseDecimal(QStringView text, QChar localePoint, double &result)
{
    // At most 63 characters fit; a longer text fails instead of being cut.
    char buffer[64];
    size_t n = 0;
    qsizetype i = 0;
    const qsizetype size = text.size();
    auto put = [&](char c) {
        if (n + 1 >= sizeof buffer)
            return false;
        buffer[n++] = c;
        return true;
    };
    while (i < size && text[i] == u' ')
        ++i;
    // A plus sign is dropped because std::from_chars refuses one before the number; a minus is
    // copied.
    if (i < size && (text[i] == u'-' || text[i] == u'+')) {
        if (text[i] == u'-' && !put('-'))
            return false;
        ++i;
    }
    int digits = 0;
    // Only ASCII digits count; any other digit ends the run and, being left over, makes the text
    // fail.
    for (; i < size && text[i].isDigit() && text[i].unicode() < 128; ++i, ++digits)
        if (!put(char(text[i].unicode())))
            return false;
    // Either point becomes '.', so ".5" and "5." both pass, since digits counts both sides of the
    // point.
    if (i < size && (text[i] == u'.' || text[i] == localePoint)) {
        ++i;
        if (!put('.'))
            return false;
        for (; i < size && text[i].isDigit() && text[i].unicode() < 128; ++i, ++digits)
            if (!put(char(text[i].unicode())))
                return false;
    }
    if (digits == 0)
        return false;
    if (i < size && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (!put('e'))
            return false;
        if (i < size && (text[i] == u'-' || text[i] == u'+')) {
            if (!put(char(text[i].unicode())))
                return false;
            ++i;
        }
        int exponentDigits = 0;
        for (; i < size && text[i].isDigit() && text[i].unicode() < 128; ++i, ++exponentDigits)
            if (!put(char(text[i].unicode())))
                return false;
        if (exponentDigits == 0)
            return false;
    }
    while (i < size && text[i] == u' ')
        ++i;
    // Any other trailing character, a tab included, rejects the text.
    if (i != size)
        return false;
    // Example with the locale point ',': " -3,5e+2 " becomes "-3.5e+2" and gives -350; "1e400" is
    // out of range for from_chars and fails.
    const auto [end, error] = std::from_chars(buffer, buffer + n, result);
    return error == std::errc() && end == buffer + n && std::isfinite(result);
}

QChar LocalePoint()
{
    const QString point = QLocale().decimalPoint();
    // A decimal point of more than one character falls back to '.'.
    return point.size() == 1 ? point.at(0) : QChar(u'.');
}

} // namespace

TDateTime EncodeDateTime(const QDate &date, const QTime &time)
{
    // Dates before day zero give a negative day count plus a non-negative fraction.
    return double(DayZero.daysTo(date)) + time.msecsSinceStartOfDay() / 86400000.0;
}

QDateTime DecodeDateTime(TDateTime t)
{
    const double days = std::floor(t);
    // floor keeps the fraction non-negative, so -0.5 decodes as 1899-12-29 12:00. A fraction that
    // rounds up to a whole day is held at 86399999 ms because QTime rejects 86400000.
    const int ms = std::clamp(int(std::llround((t - days) * 86400000.0)), 0, 86399999);
    return QDateTime(DayZero.addDays(qint64(days)), QTime::fromMSecsSinceStartOfDay(ms),
                     Qt::UTC);
}

QString ChartTimeText(TDateTime t)
{
    return DateTimeText(DecodeDateTime(t));
}

// Date and time are read apart, so that no time zone can refuse an hour that the clock skipped.
std::optional<TDateTime> ParseChartTimeText(QStringView text)
{
    const QString dateFormat = ShortDateFormat();
    const qsizetype dateBlanks = dateFormat.count(u' ');
    qsizetype split = -1;
    // The date part contains as many blanks as its format, so the split is the blank after them;
    // with "dd.MM.yy" it is the first blank, and a text with too few blanks gives no value.
    for (qsizetype n = 0; n <= dateBlanks; ++n) {
        split = text.indexOf(u' ', split + 1);
        if (split < 0)
            return std::nullopt;
    }
    const QLocale locale = ProgramLocale();
    QDate date = locale.toDate(text.left(split).toString(), dateFormat);
    // A two-digit year takes the stations' pivot: 90..99 are 19xx, the others 20xx.
    if (!dateFormat.contains(QLatin1String("yyyy")) && date.isValid() && date.year() < 1990)
        date = date.addYears(100);
    const QTime time = locale.toTime(text.mid(split + 1).toString(), LongTimeFormat());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return EncodeDateTime(date, time);
}

int TYNorm::Map(int, float, float, float) const
{
    // The base mapping accepts no range, so under the header's rule this Map, returning row 0, is
    // not reached.
    return 0;
}

bool TYNorm::RangeValid(float, float) const
{
    return false;
}

int TYLinNorm::Map(int height, float value, float low, float high) const
{
    const long double v = Clamped(value, low, high);
    // The difference is taken in long double, so float limits far apart cannot overflow. Example:
    // height 100, range 0..10, value 2.5 gives 25 from the bottom, row 75; any value above 10
    // gives row 0.
    return height - RoundRow((v - low) / ((long double)high - low) * height);
}

bool TYLinNorm::RangeValid(float low, float high) const
{
    // low < high keeps the divisor in Map positive.
    return std::isfinite(low) && std::isfinite(high) && low < high;
}

int TYLogNorm::Map(int height, float value, float low, float high) const
{
    const long double v = Clamped(value, low, high);
    const long double bottom = std::log10((long double)low);
    // Example: height 90, range 1..1000, value 10 gives (1 - 0) / (3 - 0) * 90 = 30, row 60. The
    // clamp keeps v at least low, so its logarithm stays finite.
    return height - RoundRow((std::log10(v) - bottom) / (std::log10((long double)high) - bottom) * height);
}

bool TYLogNorm::RangeValid(float low, float high) const
{
    // low > 0 is needed for the logarithm of low and of every clamped value.
    return std::isfinite(low) && std::isfinite(high) && low > 0 && low < high;
}

std::optional<TDateTime> ParseStationDateTime(QStringView text)
{
    // The pairs sit at 0, 3, 6, 9, 12 and 15, so the separators are never read. Example: "07.03.24
    // 14:05:09" gives 2024-03-07 14:05:09, and "07.03.24" alone gets 00:00:01.
    const int day = PairAt(text, 0, 1);
    const int month = PairAt(text, 3, 1);
    const int year = PairAt(text, 6, 0);
    const int hour = PairAt(text, 9, 0);
    const int minute = PairAt(text, 12, 0);
    const int second = PairAt(text, 15, 1);
    // A sign read by toInt can make the year negative; other bad pairs, such as month 13 or hour
    // 24, fail the validity test below.
    if (year < 0 || year > 99)
        return std::nullopt;
    const QDate date(year >= 90 ? 1900 + year : 2000 + year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return EncodeDateTime(date, time);
}

QString PadText(const QString &text, int n)
{
    // n of zero or less gives an empty text.
    if (n <= 0)
        return QString();
    return text.leftJustified(n, u' ', true);
}

QString SplitField(QString &text, QChar separator)
{
    const qsizetype at = text.indexOf(separator);
    QString field;
    if (at < 0) {
        // swap hands the whole text over and leaves it empty. Example: "a;b;c" returns "a" and
        // leaves "b;c".
        field.swap(text);
    } else {
        field = text.left(at);
        text.remove(0, at + 1);
    }
    return field;
}

float FieldToSingle(QStringView text, QChar localePoint)
{
    double value = 0;
    // A value beyond the single range, such as 1e39, gives 0 instead of infinity; a failed parse
    // gives 0 too, so 0 cannot tell them apart from a real 0.
    if (!ParseDecimal(text, localePoint, value) || std::fabs(value) > std::numeric_limits<float>::max())
        return 0;
    return float(value);
}

float FieldToSingle(QStringView text)
{
    return FieldToSingle(text, LocalePoint());
}

QString NormalizeNumberText(const QString &text)
{
    const QChar point = LocalePoint();
    QString result = text;
    // '.' is replaced first, so both kinds of point are then checked as the locale's.
    result.replace(u'.', point);
    const qsizetype blank = result.indexOf(u' ');
    // The checked part includes the blank, which ParseDecimal allows as trailing; the rest, a unit
    // for instance, is kept unchecked. Example with ',': "1.5 mV" gives "1,5 mV".
    const QStringView number = blank < 0 ? QStringView(result) : QStringView(result).left(blank + 1);
    double value = 0;
    if (!ParseDecimal(number, point, value))
        return QStringLiteral("NK");
    return result;
}

QString FormatFixed(double value, int decimals)
{
    QLocale locale;
    // 1234.5 with two decimals gives 1234.50 or 1234,50, never with a group separator.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', decimals);
}

int SignOf(double x)
{
    // -0.0 gives 1 and NaN gives -1.
    return x >= 0 ? 1 : -1;
}

void OrderRange(float &low, float &high)
{
    if (low > high)
        std::swap(low, high);
    else if (low == high) {
        // Example: 5..5 becomes 4..6. NaN fails both tests and is left unchanged.
        low -= 1;
        high += 1;
    }
}

float DecadeFloor(float x)
{
    if (x == 0 || !std::isfinite(x))
        return 0;
    const double e = std::log10(std::fabs(double(x)));
    // Example: 350 gives e 2.54, n 2, 100; 0.035 gives e -1.46, n -2, 0.01; exactly 1 gives e 0
    // and n -1, so 0.1.
    const double n = e > 0 ? std::trunc(e) : std::trunc(e) - 1;
    return float(SignOf(x) * std::pow(10.0, n));
}

float DecadeCeil(float x)
{
    if (x == 0 || !std::isfinite(x))
        return 0;
    const double e = std::log10(std::fabs(double(x)));
    // Example: 350 gives 1000, 0.035 gives 0.1, 1 gives 1, while exactly 10 gives e 1 and n 2, so
    // 100.
    const double n = e > 0 ? std::trunc(e) + 1 : std::trunc(e);
    // 10^39 is beyond the single range: the largest single stands for it.
    return float(SignOf(x) * std::min(std::pow(10.0, n), double(std::numeric_limits<float>::max())));
}
