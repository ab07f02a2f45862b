#include "export/CsvRows.h"

namespace {

const std::string kTimeColumns = "TIME,SIGNAL_TIME";

std::string lampColumn(int lamp, const char* suffix) {
    return "SIGNAL_" + std::to_string(lamp) + suffix;
}

} // namespace

std::string CsvRows::readingsHeader() {
    std::string header = kTimeColumns;
    for (int lamp = 1; lamp <= ReadingScan::kLamps; ++lamp)
        header += ',' + lampColumn(lamp, "");
    header += CsvText::kLineEnd;
    return header;
}

std::string CsvRows::intervalsHeader() {
    std::string header = kTimeColumns;
    for (int lamp = 1; lamp <= ReadingScan::kLamps; ++lamp)
        for (const char* suffix : {"_MIN", "_MAX", "_MEAN"})
            header += ',' + lampColumn(lamp, suffix);
    header += ",READINGS";
    header += CsvText::kLineEnd;
    return header;
}

void CsvRows::appendTime(std::string& out, double time) {
    m_localTime.append(out, time);
    out += ',';
    CsvText::appendNumber(out, time);
}

void CsvRows::appendReading(std::string& out, const std::optional<double>& time,
                            const ReadingScan::LampValues& values) {
    if (time)
        appendTime(out, *time);
    else
        out += ',';
    for (const std::optional<double>& value : values) {
        out += ',';
        CsvText::appendValue(out, value);
    }
    out += CsvText::kLineEnd;
}

void CsvRows::appendInterval(std::string& out, const ReadingBucket& interval) {
    appendTime(out, interval.firstTime);
    for (const LampStatistics& lamp : interval.lamps) {
        const bool counted = lamp.count > 0;
        out += ',';
        CsvText::appendValue(out, counted ? std::optional(lamp.minimum) : std::nullopt);
        out += ',';
        CsvText::appendValue(out, counted ? std::optional(lamp.maximum) : std::nullopt);
        out += ',';
        CsvText::appendValue(out, lamp.mean());
    }
    out += ',';
    CsvText::appendNumber(out, static_cast<double>(interval.readings));
    out += CsvText::kLineEnd;
}
