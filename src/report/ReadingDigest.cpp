#include "report/ReadingDigest.h"

#include "util/LineBreaks.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kHoursPerDay = 24.0;
// Day numbers near 46000 carry about a microsecond of rounding: a reading stamped on the hour
// belongs to the hour it opens, not to the one before.
constexpr double kHourTolerance = 0.0005 / 3600.0;

} // namespace

ReadingDigest::ReadingDigest(double firstTime, double lastTime, int buckets, double gapSeconds)
    : m_gapSeconds(gapSeconds), m_buckets(static_cast<std::size_t>(std::max(1, buckets))) {
    m_grid.origin = firstTime;
    m_grid.width = std::max(0.0, lastTime - firstTime) / static_cast<double>(m_buckets.size());
}

void ReadingDigest::addReading(double time, const Values& values) {
    const double last = static_cast<double>(m_buckets.size() - 1);
    m_buckets[static_cast<std::size_t>(std::clamp(m_grid.position(time), 0.0, last))].add(time, values);

    const auto hour = static_cast<qint64>(std::floor(time * kHoursPerDay + kHourTolerance));
    m_hours[hour].add(time, values);

    // Of readings stamped alike, the one read last counts as the last.
    if (m_total.readings == 0 || time >= m_lastTime) {
        m_lastTime = time;
        m_lastValues = values;
    }
    m_total.add(time, values);
}

std::vector<ReadingDigest::Bucket>
ReadingDigest::marked(const std::vector<const ReadingBucket*>& filled) const {
    const LineBreaks breaks(m_gapSeconds, 0);
    std::vector<Bucket> buckets;
    buckets.reserve(filled.size());
    for (const ReadingBucket* bucket : filled) {
        Bucket row{*bucket};
        row.afterGap = !buckets.empty() && breaks.between(buckets.back().lastTime, bucket->firstTime);
        buckets.push_back(row);
    }
    return buckets;
}

std::vector<ReadingDigest::Bucket> ReadingDigest::thinned() const {
    std::vector<const ReadingBucket*> filled;
    for (const ReadingBucket& bucket : m_buckets)
        if (bucket.readings > 0)
            filled.push_back(&bucket);
    return marked(filled);
}

std::vector<ReadingDigest::Bucket> ReadingDigest::hours() const {
    std::vector<const ReadingBucket*> filled;
    filled.reserve(m_hours.size());
    for (const auto& [hour, bucket] : m_hours)
        filled.push_back(&bucket);
    std::vector<Bucket> hours = marked(filled);
    auto hour = m_hours.begin();
    for (Bucket& bucket : hours)
        bucket.firstTime = static_cast<double>((hour++)->first) / kHoursPerDay;
    return hours;
}
