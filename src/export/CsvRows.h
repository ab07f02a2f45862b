#pragma once

#include "datafile/ReadingBuckets.h"
#include "export/CsvText.h"

#include <optional>
#include <string>

// The lines of a CSV export. Each row starts with its time twice: as an ISO 8601 local time with
// its offset, for people and spreadsheets, and as the day number the data file stores, for exact
// work. Every line ends with CR LF.
class CsvRows {
public:
    // TIME,SIGNAL_TIME,SIGNAL_1 ... SIGNAL_5
    static std::string readingsHeader();
    // TIME,SIGNAL_TIME, then each lamp's SIGNAL_n_MIN,SIGNAL_n_MAX,SIGNAL_n_MEAN, then READINGS:
    // the columns of the report's thinned readings.
    static std::string intervalsHeader();

    // One reading; a reading without a time has both time fields empty.
    void appendReading(std::string& out, const std::optional<double>& time,
                       const ReadingScan::LampValues& values);
    // One interval, at the time of its first reading; a lamp without a value in it has empty fields.
    void appendInterval(std::string& out, const ReadingBucket& interval);

private:
    void appendTime(std::string& out, double time);

    LocalTimeText m_localTime;
};
