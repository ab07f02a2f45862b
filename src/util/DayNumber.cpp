#include "util/DayNumber.h"

#include <cmath>

namespace {
const QDate kEpoch(1899, 12, 30);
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
    return kEpoch.addDays(day);
}

} // namespace DayNumber
