#pragma once

#include <QtGlobal>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

// Pieces of a CSV line (RFC 4180): fields separated by commas, a line ended by CR LF. Every field
// is a number or a time, which never needs quotes. Numbers are written with a point and as few
// digits as read back to the same double, so that a reader gets exactly what the data file holds.
namespace CsvText {

inline constexpr std::string_view kLineEnd = "\r\n";

void appendNumber(std::string& line, double value);
// A missing value is an empty field.
void appendValue(std::string& line, const std::optional<double>& value);

// The offset from UTC as ISO 8601 writes it: "+01:00", "-03:30".
std::string offsetText(int secondsEastOfUtc);

} // namespace CsvText

// Day numbers as ISO 8601 local times with their offset from UTC, "2026-03-29T03:00:00.000+02:00".
// Readings come in runs of the same day: the date and its offset are worked out once a day, and
// the offset for each reading only on a day when the clocks change.
class LocalTimeText {
public:
    void append(std::string& line, double days);

private:
    void enterDay(qint64 day);

    qint64 m_day = std::numeric_limits<qint64>::min();
    std::string m_date;                  // "2026-03-29T"
    std::optional<std::string> m_offset; // the whole day's; empty on a day the clocks change
};
