#pragma once
// Value-to-row mappings of the chart and the text and number helpers around it: station time
// stamps, field splitting, tolerant number conversion, padding and decade rounding.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>
#include <optional>

// Date-time as days since 1899-12-30 with the time of day as fraction; 0 marks an empty sample.
using TDateTime = double;

TDateTime EncodeDateTime(const QDate &date, const QTime &time);
// The date and time fields of t, carried in a QDateTime without a time zone (UTC), so that no
// daylight-saving gap can change them.
QDateTime DecodeDateTime(TDateTime t);

// The program's date-time text of t (short date, blank, long time) and its reverse; a text that
// is not such a date and time gives no value.
QString ChartTimeText(TDateTime t);
std::optional<TDateTime> ParseChartTimeText(QStringView text);

// Maps a value to a pixel row of a band: 0 at the top (value = high), height at the bottom.
// Map is only called for ranges that RangeValid accepted.
class TYNorm
{
public:
    virtual ~TYNorm() = default;
    virtual int Map(int height, float value, float low, float high) const;
    virtual bool RangeValid(float low, float high) const;
};

class TYLinNorm : public TYNorm
{
public:
    int Map(int height, float value, float low, float high) const override;
    bool RangeValid(float low, float high) const override;   // finite, low < high
};

class TYLogNorm : public TYNorm
{
public:
    int Map(int height, float value, float low, float high) const override;
    bool RangeValid(float low, float high) const override;   // finite, 0 < low < high
};

// "dd.mm.yy hh:nn:ss" at fixed positions; a pair that is no number takes its default (day 1,
// month 1, year 0, hour 0, minute 0, second 1); years 90..99 are 19xx, the others 20xx.
// An impossible date or time gives no value.
std::optional<TDateTime> ParseStationDateTime(QStringView text);

// Appends blanks up to n characters, then cuts the text to n.
QString PadText(const QString &text, int n);

// The text before the first separator, which is removed from text together with the separator;
// the whole text (leaving it empty) when there is no separator.
QString SplitField(QString &text, QChar separator);

// A decimal number with '.' or the locale's decimal point, blanks around it allowed; anything
// else (also "nan", "inf", hex forms and values beyond the single range) gives 0.
float FieldToSingle(QStringView text);
float FieldToSingle(QStringView text, QChar localePoint);

// '.' becomes the locale's decimal point; the part up to and including the first blank must be
// a number, otherwise the result is "NK".
QString NormalizeNumberText(const QString &text);

// "%.*f" of the programs: fixed decimals, the locale's decimal point, no group separators.
QString FormatFixed(double value, int decimals);

int SignOf(double x);                       // 1 for x >= 0, else -1
void OrderRange(float &low, float &high);   // swaps a reversed pair, widens an empty one by 1
float DecadeFloor(float x);                 // magnitude rounded down to a power of ten, sign kept
float DecadeCeil(float x);                  // magnitude rounded up to a power of ten, sign kept
