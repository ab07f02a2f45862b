#pragma once

#include <QString>
#include <array>

// Where a tester page records a reading during a run: one row of the data file's readings table.
// A failure throws; the page then leaves the line's values shown and skips its scroll and foot.
class ReadingRecorder {
public:
    virtual ~ReadingRecorder() = default;
    // time is a day-count date-time; valueTexts are the five values as decimal texts with a
    // point as separator, for the engine to convert.
    virtual void appendReading(double time, const std::array<QString, 5>& valueTexts) = 0;
    // A file on this machine that grows with the readings before they reach the data file; empty
    // when there is none.
    virtual QString localFile() const { return QString(); }
};
