#include "export/CsvText.h"

#include "util/DayNumber.h"

#include <QDateTime>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kLastMsOfDay = 86400000 - 1;

int offsetAt(const QDate& date, int msOfDay) {
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(msOfDay), Qt::LocalTime).offsetFromUtc();
}

void appendDigits(std::string& line, int value, int width) {
    char digits[8];
    for (int position = width - 1; position >= 0; --position) {
        digits[position] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    line.append(digits, static_cast<std::size_t>(width));
}

} // namespace

namespace CsvText {

void appendNumber(std::string& line, double value) {
    char digits[32];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), value);
    line.append(digits, written.ptr);
}

void appendValue(std::string& line, const std::optional<double>& value) {
    if (value)
        appendNumber(line, *value);
}

std::string offsetText(int secondsEastOfUtc) {
    const int minutes = std::abs(secondsEastOfUtc) / 60;
    char text[16];
    std::snprintf(text, sizeof text, "%c%02d:%02d", secondsEastOfUtc < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    return text;
}

} // namespace CsvText

void LocalTimeText::enterDay(qint64 day) {
    m_day = day;
    const QDate date = DayNumber::dateOfDay(day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT", date.year(), date.month(), date.day());
    m_date = text;
    const int startOffset = offsetAt(date, 0);
    if (startOffset == offsetAt(date, kLastMsOfDay))
        m_offset = CsvText::offsetText(startOffset);
    else
        m_offset.reset();
}

void LocalTimeText::append(std::string& line, double days) {
    const DayNumber::DayAndTime split = DayNumber::split(days);
    if (split.day != m_day)
        enterDay(split.day);
    line += m_date;
    const int ms = split.msOfDay;
    appendDigits(line, ms / 3600000, 2);
    line += ':';
    appendDigits(line, ms / 60000 % 60, 2);
    line += ':';
    appendDigits(line, ms / 1000 % 60, 2);
    line += '.';
    appendDigits(line, ms % 1000, 3);
    line += m_offset ? *m_offset : CsvText::offsetText(offsetAt(DayNumber::dateOfDay(m_day), ms));
}
