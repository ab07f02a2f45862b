#include "report/ReadingDigest.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kHoursPerDay = 24.0;
// Day numbers near 46000 carry about a microsecond of rounding: a reading stamped on the hour
// belongs to the hour it opens, not to the one before.
constexpr double kHourTolerance = 0.0005 / 3600.0;

} // namespace

ReadingDigest::ReadingDigest(double firstTime, double lastTime, int buckets)
    : m_buckets(static_cast<std::size_t>(std::max(1, buckets))) {
    m_grid.origin = firstTime;
    m_grid.width = std::max(0.0, lastTime - firstTime) / static_cast<double>(m_buckets.size());
}

void ReadingDigest::addReading(double time, const Values& values) {
    const double last = static_cast<double>(m_buckets.size() - 1);
    m_buckets[static_cast<std::size_t>(std::clamp(m_grid.position(time), 0.0, last))].add(time, values);

    const auto hour = static_cast<qint64>(std::floor(time * kHoursPerDay + kHourTolerance));
    Bucket& hourBucket = m_hours[hour];
    hourBucket.add(time, values);
    hourBucket.firstTime = static_cast<double>(hour) / kHoursPerDay;

    // Of readings stamped alike, the one read last counts as the last.
    if (m_total.readings == 0 || time >= m_lastTime) {
        m_lastTime = time;
        m_lastValues = values;
    }
    m_total.add(time, values);
}

std::vector<ReadingDigest::Bucket> ReadingDigest::thinned() const {
    std::vector<Bucket> filled;
    std::copy_if(m_buckets.begin(), m_buckets.end(), std::back_inserter(filled),
                 [](const Bucket& bucket) { return bucket.readings > 0; });
    return filled;
}

std::vector<ReadingDigest::Bucket> ReadingDigest::hours() const {
    std::vector<Bucket> hours;
    hours.reserve(m_hours.size());
    for (const auto& [hour, bucket] : m_hours)
        hours.push_back(bucket);
    return hours;
}
