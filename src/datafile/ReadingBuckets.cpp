/*
 * Accumulates readings into summaries of one stretch each. A bucket widens its time span, counts
 * the reading and passes each lamp's non-NULL value to that lamp's running minimum, maximum, sum
 * and count.
 */
#include "datafile/ReadingBuckets.h"

#include <algorithm>

void LampStatistics::add(double value) {
    // The first value sets both extremes, so the zero defaults never take part.
    if (count == 0) {
        minimum = maximum = value;
    } else {
        minimum = std::min(minimum, value);
        maximum = std::max(maximum, value);
    }
    sum += value;
    ++count;
}

std::optional<double> LampStatistics::mean() const {
    if (count == 0)
        return std::nullopt;
    return sum / static_cast<double>(count);
}

void ReadingBucket::add(double time, const ReadingScan::LampValues& values) {
    if (readings == 0 || time < firstTime)
        firstTime = time;
    if (readings == 0 || time > lastTime)
        lastTime = time;
    ++readings;
    for (std::size_t lamp = 0; lamp < values.size(); ++lamp)
        if (values[lamp])
            lamps[lamp].add(*values[lamp]);
}
