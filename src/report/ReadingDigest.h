#pragma once

#include "datafile/ReadingBuckets.h"

#include <QtGlobal>
#include <array>
#include <limits>
#include <map>
#include <optional>
#include <vector>

// What a report of a long run shows instead of every reading, gathered in one pass over the
// readings in any order, in memory bounded by the bucket count and the hours of reading time:
//  - thinned buckets: the time span from the first to the last reading cut into at most
//    `buckets` equal stretches, each with the time of its first reading and each lamp's minimum,
//    maximum and mean, so that a chart of a thousand-hour run still shows every extreme;
//  - hours: one per clock hour that holds readings, with each lamp's mean and the readings
//    counted;
//  - the totals over every reading: count, first and last time, each lamp's statistics and its
//    value at the last reading.
// A thinned or hourly bucket whose first reading came more than the gap after the previous
// bucket's last is marked, so that a chart of them breaks its line there rather than drawing a
// steady change across the pause. A pause inside one bucket is finer than such a chart shows.
// Times are date-time day numbers.
class ReadingDigest {
public:
    static constexpr int kLamps = 5;
    using Values = std::array<std::optional<double>, kLamps>;

    struct Bucket : ReadingBucket {
        // The readings before this bucket ended more than the gap before its first.
        bool afterGap = false;
    };

    // `firstTime` and `lastTime` bound the readings to come (a cheap query gives them); a reading
    // outside them lands in the nearest bucket. gapSeconds: a longer pause between readings
    // marks the bucket after it; infinity marks none.
    ReadingDigest(double firstTime, double lastTime, int buckets,
                  double gapSeconds = std::numeric_limits<double>::infinity());

    void addReading(double time, const Values& values);

    // The buckets that hold readings, in time order.
    std::vector<Bucket> thinned() const;
    // The clock hours that hold readings, in time order; each bucket's firstTime is the start of
    // its hour.
    std::vector<Bucket> hours() const;
    const Bucket& total() const { return m_total; }
    double lastTime() const { return m_lastTime; }
    const Values& lastValues() const { return m_lastValues; }

private:
    // The buckets that hold readings, each marked when a pause longer than the gap comes before it.
    std::vector<Bucket> marked(const std::vector<const ReadingBucket*>& filled) const;

    BucketGrid m_grid;
    double m_gapSeconds;
    std::vector<ReadingBucket> m_buckets;
    std::map<qint64, ReadingBucket> m_hours; // by hours since the day count's origin
    Bucket m_total;
    double m_lastTime = 0;
    Values m_lastValues{};
};
