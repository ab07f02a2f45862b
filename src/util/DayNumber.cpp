#include "util/DayNumber.h"

#include <cmath>

namespace {
// 1899-12-30 as a Julian day. A constant rather than a QDate object, which would be built at
// start-up in an order the language leaves open: a day number taken by another file's start-up
// code came out as a Julian day.
constexpr qint64 kEpochJulianDay = 2415019;
constexpr qint64 kMsPerDay = 86400000;
} // namespace

namespace DayNumber {

DayAndTime split(double days) {
    const double whole = std::floor(days);
    auto ms = static_cast<qint64>(std::llround((days - whole) * static_cast<double>(kMsPerDay)));
    auto day = static_cast<qint64>(whole);
    if (ms >= kMsPerDay) {
        ++day;
        ms -= kMsPerDay;
    }
    return {day, static_cast<int>(ms)};
}

QDate dateOfDay(qint64 day) {
    return QDate::fromJulianDay(kEpochJulianDay + day);
}

qint64 dayOfDate(const QDate& date) {
    return date.toJulianDay() - kEpochJulianDay;
}

} // namespace DayNumber
