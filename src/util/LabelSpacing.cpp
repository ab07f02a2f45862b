#include "util/LabelSpacing.h"

#include "util/DayNumber.h"

#include <QTime>

#include <algorithm>
#include <cmath>

namespace LabelSpacing {

namespace {
constexpr qint64 kDay = 86400;
constexpr qint64 kWeek = 7 * kDay;
// Intervals shorter than a day that divide it, so that counting from any midnight gives the
// same labels.
constexpr qint64 kWithinDay[] = {1,   2,    5,    10,   15,   20,    30,    60,    120,   300,  600,
                                 900, 1200, 1800, 3600, 7200, 10800, 14400, 21600, 28800, 43200};
constexpr qint64 kWholeDays[] = {1, 2, 7, 14, 28};
// Day-count date-time 2 is Monday 1 January 1900.
constexpr qint64 kMondaySeconds = 2 * kDay;
// Times are whole seconds; anything within this of one is taken to be it.
constexpr double kNoiseSeconds = 1e-3;
// More labels than any screen shows means a mistaken interval, not a wish.
constexpr double kMostLabels = 100000;
} // namespace

qint64 labelInterval(qint64 stepSeconds, double rangeSeconds, int maxLabels) {
    const qint64 step = std::max<qint64>(stepSeconds, 1);
    // Labels stand at both ends of every interval between them.
    const int intervals = std::max(maxLabels - 1, 1);
    const double wanted =
        std::isfinite(rangeSeconds) ? std::max(rangeSeconds / intervals, 0.0) - kNoiseSeconds : 0;
    for (qint64 interval : kWithinDay)
        if (interval % step == 0 && interval >= wanted)
            return interval;
    for (qint64 days : kWholeDays)
        if (days * kDay % step == 0 && days * kDay >= wanted)
            return days * kDay;
    const qint64 fourWeeks = 4 * kWeek;
    if (fourWeeks % step == 0)
        return fourWeeks * std::max<qint64>(1, static_cast<qint64>(std::ceil(wanted / fourWeeks)));
    // A Step that fits none of the round intervals keeps its own multiples.
    return step * std::max<qint64>(1, static_cast<qint64>(std::ceil(wanted / step)));
}

QVector<double> labelTimes(double lower, double upper, qint64 intervalSeconds) {
    QVector<double> times;
    if (intervalSeconds <= 0 || !std::isfinite(lower) || !std::isfinite(upper) || upper < lower)
        return times;
    const double low = lower * kDay;
    const double high = upper * kDay;
    if ((high - low) / intervalSeconds > kMostLabels)
        return times;
    const qint64 origin = intervalSeconds % kWeek == 0 ? kMondaySeconds : 0;
    const auto first = static_cast<qint64>(std::ceil((low - origin - kNoiseSeconds) / intervalSeconds));
    for (qint64 k = first;; ++k) {
        const qint64 seconds = origin + k * intervalSeconds;
        if (static_cast<double>(seconds) > high + kNoiseSeconds)
            break;
        // A label a rounding error outside the range would be dropped by the axis.
        times.append(std::clamp(static_cast<double>(seconds) / kDay, lower, upper));
    }
    return times;
}

bool spansDays(double lower, double upper) {
    return DayNumber::split(lower).day != DayNumber::split(upper).day;
}

QStringList labelTexts(const QVector<double>& times, qint64 intervalSeconds, bool dated) {
    const QString timeFormat =
        intervalSeconds % 60 == 0 ? QStringLiteral("hh:mm") : QStringLiteral("hh:mm:ss");
    QStringList texts;
    texts.reserve(times.size());
    qint64 previousDay = 0;
    for (qsizetype i = 0; i < times.size(); ++i) {
        // Date and time apart: a wall-clock time the clock skips when it changes is still a place
        // on the axis, and a local QDateTime would move it.
        const DayNumber::DayAndTime at = DayNumber::split(times[i]);
        QString text = QTime::fromMSecsSinceStartOfDay(at.msOfDay).toString(timeFormat);
        if (dated && (i == 0 || at.day != previousDay))
            text.prepend(DayNumber::dateOfDay(at.day).toString(QStringLiteral("dd.MM ")));
        previousDay = at.day;
        texts.append(text);
    }
    return texts;
}

} // namespace LabelSpacing
