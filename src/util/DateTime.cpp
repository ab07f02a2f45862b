#include "util/DateTime.h"

#include "util/DayNumber.h"

#include <cmath>

namespace {
constexpr double kMsPerDay = 86400000.0;
} // namespace

namespace DateTime {

double fromQDateTime(const QDateTime& local) {
    // The wall-clock reading counts, not the UTC instant: days and time of day as the clock shows.
    return fromMilliseconds(DayNumber::dayOfDate(local.date()) * static_cast<qint64>(kMsPerDay) +
                            local.time().msecsSinceStartOfDay());
}

double fromMilliseconds(qint64 ms) {
    const qint64 msPerDay = static_cast<qint64>(kMsPerDay);
    const qint64 days = ms >= 0 ? ms / msPerDay : -((-ms + msPerDay - 1) / msPerDay);
    return static_cast<double>(days) + static_cast<double>(ms - days * msPerDay) / kMsPerDay;
}

QDateTime toQDateTime(double days) {
    const DayNumber::DayAndTime split = DayNumber::split(days);
    return QDateTime(DayNumber::dateOfDay(split.day), QTime::fromMSecsSinceStartOfDay(split.msOfDay));
}

QString formatTime(double days, const QString& format) {
    return toQDateTime(days).toString(format);
}

} // namespace DateTime
