#pragma once

#include "datafile/ReadingScan.h"

#include <QtGlobal>
#include <array>
#include <cmath>
#include <optional>

// One lamp's values over a stretch of readings; readings without a value (NULL) are not counted.
struct LampStatistics {
    double minimum = 0;
    double maximum = 0;
    double sum = 0;
    qint64 count = 0;

    void add(double value);
    std::optional<double> mean() const;
};

// The readings of one stretch of time: the times of its first and last reading, how many it holds
// and each lamp's statistics. Times are date-time day numbers.
struct ReadingBucket {
    double firstTime = 0;
    double lastTime = 0;
    qint64 readings = 0;
    std::array<LampStatistics, ReadingScan::kLamps> lamps{};

    // Readings may come in any order: the earliest and the latest time are the bucket's.
    void add(double time, const ReadingScan::LampValues& values);
};

// Time cut into equal stretches from an origin (the first reading): the report's thinned readings
// and the interval rows of an export fall into the same stretches.
struct BucketGrid {
    double origin = 0;
    double width = 0; // in days; 0 puts every reading into one stretch

    // Readings are stamped to the millisecond, but day numbers near 46000 carry about a microsecond
    // of rounding: a reading stamped on a boundary belongs to the stretch it opens.
    static constexpr double kTolerance = 0.0005 / 86400.0;

    // The number of the stretch that holds `time`, counted from 0 at the origin; negative before it.
    double position(double time) const {
        return width > 0 ? std::floor((time - origin + kTolerance) / width) : 0;
    }
};
