#pragma once

#include <QDateTime>

// Date-times are doubles counting days since 1899-12-30 00:00 local time, the fraction being the
// time of day; spans are doubles in days.
namespace DateTime {

constexpr double kSecond = 1.0 / 86400.0;

double fromQDateTime(const QDateTime& local);
// The date-time of a wall-clock reading given in milliseconds since 1899-12-30 00:00, worked out as
// fromQDateTime does: a time that came from the clock converts back to the very same double.
double fromMilliseconds(qint64 ms);
QDateTime toQDateTime(double days);
// "hh:mm" of the time of day of a date-time.
QString formatTime(double days, const QString& format);

} // namespace DateTime
