#pragma once

#include "datafile/ReadingBuckets.h"

#include <QtGlobal>
#include <array>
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
// Times are date-time day numbers.
class ReadingDigest {
public:
    static constexpr int kLamps = 5;
    using Values = std::array<std::optional<double>, kLamps>;

    using Bucket = ReadingBucket;

    // `firstTime` and `lastTime` bound the readings to come (a cheap query gives them); a reading
    // outside them lands in the nearest bucket.
    ReadingDigest(double firstTime, double lastTime, int buckets);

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
    BucketGrid m_grid;
    std::vector<Bucket> m_buckets;
    std::map<qint64, Bucket> m_hours; // by hours since the day count's origin
    Bucket m_total;
    double m_lastTime = 0;
    Values m_lastValues{};
};
