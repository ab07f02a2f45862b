/*
 * Converts between the axis' day units and LabelSpacing's seconds. createTickVector stores the
 * label interval and whether the range spans days, and createLabelVector words the labels from
 * those stored values, so it relies on being called after createTickVector.
 */
#include "widgets/DayTimeTicker.h"

#include "util/LabelSpacing.h"

#include <cmath>

namespace {
constexpr double kSecondsPerDay = 86400;
} // namespace

double DayTimeTicker::getTickStep(const QCPRange& range) {
    // The step is rounded to whole seconds; for example, the default 1/1440 day gives 60.
    const auto stepSeconds = static_cast<qint64>(std::llround(m_step * kSecondsPerDay));
    return LabelSpacing::labelInterval(stepSeconds, range.size() * kSecondsPerDay, m_maxTicks) /
           kSecondsPerDay;
}

QVector<double> DayTimeTicker::createTickVector(double tickStep, const QCPRange& range) {
    m_intervalSeconds = std::llround(tickStep * kSecondsPerDay);
    m_dated = LabelSpacing::spansDays(range.lower, range.upper);
    return LabelSpacing::labelTimes(range.lower, range.upper, m_intervalSeconds);
}

QVector<QString> DayTimeTicker::createLabelVector(const QVector<double>& ticks, const QLocale&, QChar, int) {
    return LabelSpacing::labelTexts(ticks, m_intervalSeconds, m_dated);
}
