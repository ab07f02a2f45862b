#pragma once

#include <QDate>
#include <QtGlobal>

// A date-time day number (days since 1899-12-30 00:00 local time) taken apart without a time
// zone: the wall-clock day and the milliseconds into it. Millions of readings are formatted this
// way without a time-zone lookup each.
namespace DayNumber {

struct DayAndTime {
    qint64 day = 0;
    int msOfDay = 0;
};

// Rounded to the millisecond; a time that rounds up to midnight belongs to the next day.
DayAndTime split(double days);
QDate dateOfDay(qint64 day);
qint64 dayOfDate(const QDate& date);

} // namespace DayNumber
