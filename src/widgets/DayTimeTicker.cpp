#include "widgets/DayTimeTicker.h"

#include "util/DateTime.h"
#include "util/LabelSpacing.h"

#include <cmath>

double DayTimeTicker::getTickStep(const QCPRange& range) {
    if (m_step <= 0)
        return range.size();
    return m_step * static_cast<double>(LabelSpacing::multipleFor(range.size() / m_step, m_maxTicks));
}

QString DayTimeTicker::getTickLabel(double tick, const QLocale&, QChar, int) {
    return DateTime::formatTime(tick, m_format);
}

QVector<double> DayTimeTicker::createTickVector(double tickStep, const QCPRange& range) {
    QVector<double> ticks;
    if (tickStep <= 0 || !std::isfinite(range.lower) || !std::isfinite(range.upper))
        return ticks;
    const int count = static_cast<int>(std::floor(range.size() / tickStep + 1e-9));
    ticks.reserve(count + 1);
    // A last tick that lands on the upper end may come out a rounding error beyond it, and the
    // library would then drop its label.
    for (int i = 0; i <= count; ++i)
        ticks.append(std::min(range.lower + i * tickStep, range.upper));
    return ticks;
}
