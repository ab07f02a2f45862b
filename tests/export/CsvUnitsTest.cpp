// The pure pieces of the CSV export: times, numbers, rows, intervals and the times an operator
// types. Local times are those of Europe/Berlin, which changes its clocks twice a year.
#include "export/CsvRows.h"
#include "export/CsvText.h"
#include "export/ExportTime.h"
#include "export/IntervalRows.h"
#include "report/ReadingDigest.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <string>

namespace {

// Runs during static initialization, before any test, so every local time in this program follows
// Berlin's rules; tzset makes the C library reread TZ.
const bool kBerlinTime = [] {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    return true;
}();

// Day numbers of 2026-01-15, 2026-03-29 (clocks go forward at 02:00), 2026-07-01 and 2026-10-25
// (clocks go back at 03:00).
constexpr double kJanuary15 = 46037;
constexpr double kMarch29 = 46110;
constexpr double kJuly1 = 46204;
constexpr double kOctober25 = 46320;

// Turns a day number and a wall-clock time into a fractional day number, e.g. at(kJanuary15, 12) =
// 46037 + 43200 / 86400 = 46037.5.
double at(double day, int hours, int minutes = 0, double seconds = 0) {
    return day + (hours * 3600 + minutes * 60 + seconds) / 86400.0;
}

TEST(CsvUnits, LocalTimesCarryTheirOffsetAcrossDaysAndClockChanges) {
    // Uses the flag so that each case depends on the zone having been set.
    ASSERT_TRUE(kBerlinTime);
    struct Case {
        double days;
        const char* expected;
    };
    // One formatter for all, in this order: it must notice every change of day, back and forth.
    const Case cases[] = {
        {at(kJanuary15, 12), "2026-01-15T12:00:00.000+01:00"},
        {at(kJanuary15, 12, 0, 0.1234), "2026-01-15T12:00:00.123+01:00"},
        {at(kJanuary15, 23, 59, 59.9996), "2026-01-16T00:00:00.000+01:00"},
        {at(kJuly1, 6), "2026-07-01T06:00:00.000+02:00"},
        {at(kMarch29, 1, 59, 59.999), "2026-03-29T01:59:59.999+01:00"},
        {at(kMarch29, 3, 0), "2026-03-29T03:00:00.000+02:00"},
        {at(kMarch29, 23, 30), "2026-03-29T23:30:00.000+02:00"},
        {at(kOctober25, 1, 30), "2026-10-25T01:30:00.000+02:00"},
        {at(kOctober25, 4, 0), "2026-10-25T04:00:00.000+01:00"},
        {at(kJanuary15, 0, 0, 1), "2026-01-15T00:00:01.000+01:00"},
    };
    // Day numbers are local wall-clock times: at(kMarch29, 3) prints as 03:00 with +02:00, and
    // at(kOctober25, 4) as 04:00 with +01:00. Times round to whole milliseconds, so 23:59:59.9996
    // carries into the next day, and the last case jumps back from October to January.
    LocalTimeText formatter;
    for (const Case& c : cases) {
        std::string text;
        formatter.append(text, c.days);
        EXPECT_EQ(text, c.expected) << "day number " << c.days;
    }
}

// Each number must be written in the shortest form that reads back to the same double, so 1/3
// needs sixteen digits.
TEST(CsvUnits, NumbersReadBackExactlyAndMissingValuesAreEmpty) {
    const std::pair<double, const char*> cases[] = {
        {2100, "2100"},
        {4398.5, "4398.5"},
        {0.1, "0.1"},
        {-100, "-100"},
        {0, "0"},
        {46037.5, "46037.5"},
        {1.0 / 3, "0.3333333333333333"},
        {at(kJanuary15, 12, 0, 0.123), nullptr},
    };
    for (const auto& [value, expected] : cases) {
        std::string text;
        CsvText::appendNumber(text, value);
        if (expected) {
            EXPECT_EQ(text, expected);
        }
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
        // A comma would split the field in two.
        EXPECT_EQ(text.find(','), std::string::npos) << text;
    }
    std::string missing;
    // A missing value is an empty field, not a zero.
    CsvText::appendValue(missing, std::nullopt);
    EXPECT_EQ(missing, "");
}

// Offsets are seconds east of UTC: -12600 is minus three and a half hours, -03:30, and 20700 is
// five hours and 45 minutes.
TEST(CsvUnits, OffsetsAsIso8601WritesThem) {
    EXPECT_EQ(CsvText::offsetText(3600), "+01:00");
    EXPECT_EQ(CsvText::offsetText(0), "+00:00");
    EXPECT_EQ(CsvText::offsetText(-12600), "-03:30");
    EXPECT_EQ(CsvText::offsetText(20700), "+05:45");
}

TEST(CsvUnits, RowsHoldBothTimesAndEmptyFieldsForMissingValues) {
    EXPECT_EQ(CsvRows::readingsHeader(), "TIME,SIGNAL_TIME,SIGNAL_1,SIGNAL_2,SIGNAL_3,SIGNAL_4,SIGNAL_5\r\n");
    EXPECT_EQ(
        CsvRows::intervalsHeader(),
        "TIME,SIGNAL_TIME,SIGNAL_1_MIN,SIGNAL_1_MAX,SIGNAL_1_MEAN,SIGNAL_2_MIN,SIGNAL_2_MAX,SIGNAL_2_MEAN,"
        "SIGNAL_3_MIN,SIGNAL_3_MAX,SIGNAL_3_MEAN,SIGNAL_4_MIN,SIGNAL_4_MAX,SIGNAL_4_MEAN,SIGNAL_5_MIN,"
        "SIGNAL_5_MAX,SIGNAL_5_MEAN,READINGS\r\n");

    CsvRows rows;
    std::string out;
    // A row holds the local time, then the raw day number, then the five values, with an empty
    // field for each missing one.
    rows.appendReading(out, at(kJanuary15, 12), {2100, std::nullopt, 0.5, 4398.5, 0});
    // Without a time, both time fields are empty.
    rows.appendReading(out, std::nullopt, {1, 2, 3, 4, std::nullopt});
    EXPECT_EQ(out, "2026-01-15T12:00:00.000+01:00,46037.5,2100,,0.5,4398.5,0\r\n"
                   ",,1,2,3,4,\r\n");

    // The readings are added out of order, yet the row's time is 06:00, the earlier one. Lamp 2
    // has no value, so its three fields are empty. Lamp 5 has one value, so its minimum, maximum
    // and mean are all 1. READINGS counts both adds.
    ReadingBucket interval;
    interval.add(at(kJuly1, 6, 0, 30), {10, std::nullopt, 1, 1, 1});
    interval.add(at(kJuly1, 6), {20, std::nullopt, 1, 1, std::nullopt});
    out.clear();
    rows.appendInterval(out, interval);
    EXPECT_EQ(out, "2026-07-01T06:00:00.000+02:00,46204.25,10,20,15,,,,1,1,1,1,1,1,1,1,1,2\r\n");
}

// Seconds after 12:00 on 15 January, and lamp 1's value.
struct Reading {
    double second;
    double lamp1;
};

TEST(CsvUnits, IntervalsRunFromTheFirstReadingAndSkipEmptyOnes) {
    // Sixty seconds, expressed in days.
    IntervalRows intervals(60 * (1.0 / 86400));
    // Traced: the first interval starts at 0 and holds 1, 2 and 6 (mean 3). The reading at 60
    // opens a second interval that also takes 61. The reading at 200 skips the empty span from 120
    // to 180 and opens a third.
    const Reading readings[] = {{0, 1}, {10, 2}, {59.9, 6}, {60, 10}, {61, 20}, {200, 5}};
    std::vector<ReadingBucket> closed;
    for (const Reading& reading : readings)
        if (auto interval = intervals.add(at(kJanuary15, 12, 0, reading.second), {reading.lamp1}))
            closed.push_back(*interval);
    // Only the readings at 60 and 200 close an interval; the last one is still open.
    ASSERT_EQ(closed.size(), 2u);
    if (auto last = intervals.finish())
        closed.push_back(*last);
    // A second finish has nothing left to return.
    EXPECT_FALSE(intervals.finish());

    struct Expected {
        double firstSecond;
        qint64 readings;
        double minimum, maximum, mean;
    };
    const Expected expected[] = {{0, 3, 1, 6, 3}, {60, 2, 10, 20, 15}, {200, 1, 5, 5, 5}};
    ASSERT_EQ(closed.size(), std::size(expected));
    for (std::size_t i = 0; i < closed.size(); ++i) {
        EXPECT_NEAR(closed[i].firstTime, at(kJanuary15, 12, 0, expected[i].firstSecond), 1e-9) << i;
        EXPECT_EQ(closed[i].readings, expected[i].readings) << i;
        EXPECT_EQ(closed[i].lamps[0].minimum, expected[i].minimum) << i;
        EXPECT_EQ(closed[i].lamps[0].maximum, expected[i].maximum) << i;
        EXPECT_EQ(closed[i].lamps[0].mean(), expected[i].mean) << i;
        // Only lamp 1 was given a value.
        EXPECT_EQ(closed[i].lamps[1].count, 0) << i;
    }
}

// The export's intervals are the report's thinned buckets when both cut the same span alike.
TEST(CsvUnits, IntervalsAreTheReportsThinnedBuckets) {
    // The first reading falls exactly at the digest's start, so both grids of 7-second cells line
    // up.
    const double first = at(kMarch29, 0);
    const double width = 7.0 / 86400;
    const int buckets = 40;
    ReadingDigest digest(first, first + buckets * width, buckets);
    IntervalRows intervals(width);
    std::vector<ReadingBucket> rows;
    double second = 0;
    // Runs until 279 seconds, just short of the digest's 280-second end. Lamp 1 cycles through 0
    // to 12, and lamp 2 is missing on every fifth reading.
    for (int i = 0; second < buckets * 7 - 1; ++i) {
        const double time = first + second / 86400;
        const ReadingScan::LampValues values{double(i % 13),
                                             i % 5 == 0 ? std::nullopt : std::optional(i * 0.5)};
        digest.addReading(time, values);
        if (auto row = intervals.add(time, values))
            rows.push_back(*row);
        second += (i % 7 == 0) ? 11.3 : 0.9; // gaps wider than an interval leave some empty
    }
    // The last interval is always open here, because readings were added.
    rows.push_back(*intervals.finish());

    const std::vector<ReadingDigest::Bucket> thinned = digest.thinned();
    // The interval rows skip exactly the cells the digest thins out. Fewer than 40 proves that
    // some were empty, and EXPECT_EQ on doubles requires identical arithmetic on both sides.
    ASSERT_EQ(rows.size(), thinned.size());
    ASSERT_LT(thinned.size(), std::size_t(buckets));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].firstTime, thinned[i].firstTime) << i;
        EXPECT_EQ(rows[i].readings, thinned[i].readings) << i;
        for (int lamp = 0; lamp < 2; ++lamp) {
            EXPECT_EQ(rows[i].lamps[lamp].count, thinned[i].lamps[lamp].count) << i;
            EXPECT_EQ(rows[i].lamps[lamp].mean(), thinned[i].lamps[lamp].mean()) << i;
            EXPECT_EQ(rows[i].lamps[lamp].minimum, thinned[i].lamps[lamp].minimum) << i;
            EXPECT_EQ(rows[i].lamps[lamp].maximum, thinned[i].lamps[lamp].maximum) << i;
        }
    }
}

TEST(CsvUnits, TimesTypedByTheOperator) {
    struct Case {
        const char* text;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"2026-01-15T12:00", at(kJanuary15, 12)},
        {"2026-01-15 12:00:30", at(kJanuary15, 12, 0, 30)},
        {"2026-01-15T12:00:00.250", at(kJanuary15, 12, 0, 0.25)},
        {"2026-01-15", kJanuary15},
        {"46037.25", 46037.25},
        {" 46037 ", 46037.0},
        {"2026-01-15T11:00Z", at(kJanuary15, 12)},
        {"2026-07-01T06:00+02:00", at(kJuly1, 6)},
        {"2026-07-01T00:00-04:00", at(kJuly1, 6)},
        {"", std::nullopt},
        {"yesterday", std::nullopt},
        {"2026-13-01", std::nullopt},
        {"2026-01-15T25:00", std::nullopt},
        {"12:00", std::nullopt},
        {"2026-01-15T12", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<double> parsed = parseExportTime(QString::fromUtf8(c.text));
        // ASSERT stops the test on a mismatch, so an empty expectation is never dereferenced
        // below.
        ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << '"' << c.text << '"';
        if (parsed) {
            // Accepted: T or space before the time, a date alone meaning midnight, a trimmed day
            // number, and Z or an offset converted to Berlin time (11:00Z is 12:00 in January;
            // 00:00-04:00 is 06:00 in July). Rejected: an hour without minutes, a time without a
            // date, out-of-range fields, inf and nan.
            EXPECT_NEAR(*parsed, *c.expected, 1e-9) << c.text;
        }
    }
}

} // namespace
