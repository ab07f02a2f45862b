#include "util/LineBreaks.h"

namespace {

// Readings are stamped to the millisecond, but day numbers near 46000 carry about a microsecond of
// rounding: a step of exactly the gap must not count as longer.
constexpr double kToleranceDays = 0.0005 / 86400.0;
constexpr double kSecondsPerDay = 86400.0;

} // namespace

LineBreaks::LineBreaks(double gapSeconds, double daysPerColumn) {
    if (std::isfinite(gapSeconds))
        m_step = std::max(gapSeconds / kSecondsPerDay + kToleranceDays, 2 * std::abs(daysPerColumn));
}
