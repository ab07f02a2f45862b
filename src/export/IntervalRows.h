#pragma once

#include "datafile/ReadingBuckets.h"

#include <optional>

// Readings in time order gathered into intervals of a fixed width from the first reading on, one
// interval at a time, so that any number of readings takes the memory of one interval. The
// intervals are the stretches the report's thinned readings use; an interval without readings
// gives nothing.
class IntervalRows {
public:
    explicit IntervalRows(double widthInDays);

    // Adds a reading; when it opens a new interval, returns the interval it closed.
    std::optional<ReadingBucket> add(double time, const ReadingScan::LampValues& values);
    // The interval still open, if any readings came; none remains open afterwards.
    std::optional<ReadingBucket> finish();

private:
    BucketGrid m_grid;
    double m_position = 0;
    std::optional<ReadingBucket> m_open;
};
