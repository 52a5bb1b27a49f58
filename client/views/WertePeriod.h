#pragma once
// The archive window's period: day and time of its start and of its end held apart, as the
// calendar and the time field give them; its texts in the interface language; its settings key.

#include "ChartScale.h"
#include "SysFkts.h"

#include <QDate>
#include <QLocale>
#include <QString>

class WertePeriod
{
public:
    TDateTime StartDate = 0, StartTime = 0, EndDate = 0, EndTime = 0;

    static TDateTime Today();
    TDateTime Start() const { return StartDate + StartTime; }
    TDateTime End() const { return EndDate + EndTime; }

    // Yesterday 00:00 to today 00:00.
    void Reset();
    // A calendar day and the time field become the start (the end); the other one moves where
    // the period would turn over.
    void SetStart(QDate day, const QString &timeField);
    void SetEnd(QDate day, const QString &timeField);

    static QString DayText(TDateTime day, const QLocale &locale);
    static QString TimeText(TDateTime time);

    // The settings key DAT: days back from today and the times of day.
    QString Dat() const;
    // A malformed key gives yesterday to today.
    void SetDat(const QString &text);
};
