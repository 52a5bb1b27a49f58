/*
 * Holds the archive window's period as separate day and time-of-day values. Whole days sit in the
 * dates and the fraction of a day in the times. Setting one end recomputes the other and splits it
 * back into its two parts. The settings key stores days back from today, so a saved period moves
 * along with the current date.
 */
#include "WertePeriod.h"

#include "WerteArchive.h"

#include <cmath>

using namespace WerteArchive;

namespace {

// The whole part is the day and the rest is the time, e.g. 45000.75 gives date 45000 and time
// 0.75.
void SplitDateTime(TDateTime t, TDateTime &date, TDateTime &time)
{
    date = std::floor(t);
    time = t - date;
}

} // namespace

TDateTime WertePeriod::Today()
{
    return EncodeDateTime(QDate::currentDate(), QTime(0, 0));
}

void WertePeriod::Reset()
{
    StartDate = Today() - 1;
    EndDate = Today();
    StartTime = EndTime = 0;
}

void WertePeriod::SetStart(QDate day, const QString &timeField)
{
    StartDate = EncodeDateTime(day, QTime(0, 0));
    StartTime = ParseTimeField(timeField);
    // The end is derived from the new full start and current end, then split again so both fields
    // stay consistent.
    SplitDateTime(EndForStart(Start(), End()), EndDate, EndTime);
}

void WertePeriod::SetEnd(QDate day, const QString &timeField)
{
    EndDate = EncodeDateTime(day, QTime(0, 0));
    EndTime = ParseTimeField(timeField);
    SplitDateTime(StartForEnd(Start(), End()), StartDate, StartTime);
}

QString WertePeriod::DayText(TDateTime day, const QLocale &locale)
{
    return locale.toString(DecodeDateTime(day).date(), QLocale::ShortFormat);
}

QString WertePeriod::TimeText(TDateTime time)
{
    return DecodeDateTime(time).time().toString(QStringLiteral("hh:mm:ss"));
}

QString WertePeriod::Dat() const
{
    // Rounds to whole days back and clamps to 0..65535, so a day after today gives 0.
    const auto daysBack = [](TDateTime day) { return std::clamp(int(std::lround(Today() - day)), 0, 65535); };
    return DatText({daysBack(StartDate), daysBack(EndDate), StartTime, EndTime});
}

void WertePeriod::SetDat(const QString &text)
{
    // The fallback {1, 0, 0, 0} matches Reset: yesterday 00:00 to today 00:00.
    const DatKey dat = ParseDat(text).value_or(DatKey{1, 0, 0, 0});
    StartDate = Today() - dat.StartDays;
    StartTime = dat.StartTime;
    EndDate = Today() - dat.EndDays;
    EndTime = dat.EndTime;
}
