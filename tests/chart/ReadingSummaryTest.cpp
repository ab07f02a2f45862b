/*
 * Exercises ReadingSummary, which folds readings into a bounded number of buckets and answers a
 * view grid with points to draw, and ReadingCache, which holds the folded readings in a file.
 * Helpers make seeded random readings at whole milliseconds, fold them in chunks, build a grid
 * from a time range and a column count, and compute each column's lowest and highest value the way
 * the grid places keys. Wide views are compared with those extremes, narrow views reading for
 * reading, and further tests bound bucket count and cache size, check that the file goes away with
 * the summary, and check that cached values read back as identical doubles.
 */
#include "session/ReadingSummary.h"
#include "util/DateTime.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <random>

namespace {

constexpr double kSecond = 1.0 / 86400;

// Readings at about ten a second with irregular gaps and values all over the range, at whole
// milliseconds as the clock gives them.
std::vector<ReadingPoint> randomReadings(int count, unsigned seed, double start = 46083.0) {
    std::mt19937 random(seed);
    // Gaps of 20 to 200 ms, and values in tenths from 0 to 2100.0.
    std::uniform_int_distribution<qint64> gapMs(20, 200);
    std::uniform_int_distribution<int> tenths(0, 21000);
    std::vector<ReadingPoint> readings;
    // The start day is turned into whole milliseconds and each key is made from a millisecond
    // count, so every key sits exactly on a millisecond.
    qint64 ms = std::llround(start * 86400000.0);
    for (int i = 0; i < count; ++i) {
        ms += gapMs(random);
        readings.push_back({DateTime::fromMilliseconds(ms), tenths(random) / 10.0});
    }
    return readings;
}

// Folds consecutive chunks of part readings, the last one shorter; 40000 readings in parts of 3000
// make thirteen full chunks and one of 1000.
void foldInParts(ReadingSummary& summary, const std::vector<ReadingPoint>& readings, size_t part) {
    for (size_t at = 0; at < readings.size(); at += part)
        summary.fold({readings.begin() + at, readings.begin() + std::min(readings.size(), at + part)});
}

// pixelsPerKey is columns over the span; with lowerPixel 0.5, a key at lower falls in column 0 and
// one 1.5 columns later in column floor(2.0) = 2.
ReadingSummary::ViewGrid gridOver(double lower, double upper, int columns, double lowerPixel = 0.5) {
    return {lower, upper, lowerPixel, columns / (upper - lower)};
}

struct Extremes {
    double lowest = INFINITY, highest = -INFINITY;
    bool operator==(const Extremes&) const = default;
};

// Points outside the grid's range are skipped, so the summary's output and the raw readings are
// compared over the same columns.
std::map<qint64, Extremes> columnExtremes(const std::vector<ReadingPoint>& points,
                                          const ReadingSummary::ViewGrid& grid) {
    std::map<qint64, Extremes> columns;
    for (const ReadingPoint& p : points) {
        if (p.key < grid.lower || p.key > grid.upper)
            continue;
        Extremes& column = columns[static_cast<qint64>(
            std::floor(grid.lowerPixel + (p.key - grid.lower) * grid.pixelsPerKey))];
        column.lowest = std::min(column.lowest, p.value);
        column.highest = std::max(column.highest, p.value);
    }
    return columns;
}

} // namespace

TEST(ReadingSummary, WideViewKeepsEachPixelColumnsLowestAndHighestReading) {
    ReadingSummary::Limits limits;
    limits.buckets = 64;
    limits.bucketReadings = 8;
    // With no exact-reading allowance every view, including the five-minute one, has to be built
    // from the buckets.
    limits.exactReadings = 0;
    DescriptorCloser closer;
    ReadingSummary summary(limits, closer);
    const std::vector<ReadingPoint> readings = randomReadings(40000, 7);
    foldInParts(summary, readings, 3000);
    ASSERT_LE(summary.bucketCount(), limits.buckets);
    const double first = readings.front().key, last = readings.back().key;
    const double span = last - first;

    struct View {
        double lower, upper;
        int columns;
    };
    // The whole run at several widths, part of it with edges inside buckets, and a view so
    // narrow that every bucket is wider than a column.
    const View views[] = {{first, last, 37},
                          {first, last, 400},
                          {first, last, 1400},
                          {first - span / 10, last + span / 10, 999},
                          {first + span * 0.3137, first + span * 0.6731, 700},
                          {first + span * 0.5, first + span * 0.5 + 300 * kSecond, 1400}};
    for (const View& view : views) {
        SCOPED_TRACE(testing::Message()
                     << view.columns << " columns over " << (view.upper - view.lower) / kSecond << " s");
        const ReadingSummary::ViewGrid grid = gridOver(view.lower, view.upper, view.columns);
        const std::vector<ReadingPoint> drawn = summary.viewPoints(grid);
        EXPECT_EQ(columnExtremes(drawn, grid), columnExtremes(readings, grid));
        // At most four points per column plus two, e.g. 4 × 1401 + 2 = 5606 for 1400 columns.
        EXPECT_LE(drawn.size(), 4u * (view.columns + 1) + 2);
        EXPECT_TRUE(
            std::is_sorted(drawn.begin(), drawn.end(),
                           [](const ReadingPoint& a, const ReadingPoint& b) { return a.key < b.key; }));
        // Every drawn point is a reading at its own time.
        for (const ReadingPoint& p : drawn) {
            // Readings are sorted by key, so a binary search finds the exact reading; a drawn
            // point made up from a bucket rather than taken from a reading would fail here.
            const auto at = std::lower_bound(readings.begin(), readings.end(), p.key,
                                             [](const ReadingPoint& r, double key) { return r.key < key; });
            ASSERT_TRUE(at != readings.end() && at->key == p.key && at->value == p.value);
        }
    }
}

TEST(ReadingSummary, NarrowViewGetsEveryReadingOfItsRangeAndItsNeighbours) {
    ReadingSummary::Limits limits;
    limits.buckets = 32;
    limits.bucketReadings = 16;
    // Ranges of up to 4000 readings fall well inside the 20000 allowed for exact views, so they
    // come back reading for reading.
    limits.exactReadings = 20000;
    DescriptorCloser closer;
    ReadingSummary summary(limits, closer);
    const std::vector<ReadingPoint> readings = randomReadings(30000, 11);
    foldInParts(summary, readings, 4096);
    std::mt19937 random(3);
    std::uniform_int_distribution<int> index(0, static_cast<int>(readings.size()) - 1);
    std::uniform_int_distribution<int> length(1, 4000);
    for (int round = 0; round < 20; ++round) {
        const int from = index(random);
        const int to = std::min<int>(from + length(random), static_cast<int>(readings.size()) - 1);
        // Edges between readings, so that the range holds readings from..to exactly.
        const double lower =
            from == 0 ? readings[0].key - kSecond : (readings[from - 1].key + readings[from].key) / 2;
        const double upper =
            (readings[to].key + (to + 1 < static_cast<int>(readings.size()) ? readings[to + 1].key
                                                                            : readings[to].key + kSecond)) /
            2;
        const std::vector<ReadingPoint> drawn = summary.viewPoints(gridOver(lower, upper, 1400));
        // One reading either side of the range is expected as well, clipped at the ends; from = 0
        // starts at index 0 and to at the last index stops at the end.
        std::vector<ReadingPoint> expected(readings.begin() + std::max(from - 1, 0),
                                           readings.begin() +
                                               std::min<int>(to + 2, static_cast<int>(readings.size())));
        ASSERT_EQ(drawn.size(), expected.size()) << "readings " << from << " to " << to;
        for (size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(drawn[i].key, expected[i].key);
            EXPECT_EQ(drawn[i].value, expected[i].value);
        }
    }
}

TEST(ReadingSummary, MemoryStaysBoundedAndTheCacheGoesWithTheSummary) {
    ReadingSummary::Limits limits;
    limits.buckets = 100;
    limits.bucketReadings = 10;
    QString cacheFile;
    {
        DescriptorCloser closer;
        ReadingSummary summary(limits, closer);
        // The cache file only comes into being with the first fold.
        EXPECT_TRUE(summary.cacheFileName().isEmpty()) << "no file before anything is folded";
        const std::vector<ReadingPoint> readings = randomReadings(50000, 5);
        int most = 0;
        for (size_t at = 0; at < readings.size(); at += 1000) {
            // 50000 is a whole number of 1000-reading chunks, so no chunk runs past the end.
            summary.fold({readings.begin() + at, readings.begin() + at + 1000});
            most = std::max(most, summary.bucketCount());
        }
        EXPECT_LE(most, limits.buckets);
        // Merging keeps at least half the allowed buckets, so the summary does not collapse to a
        // few.
        EXPECT_GE(summary.bucketCount(), limits.buckets / 2);
        EXPECT_EQ(summary.readingCount(), 50000);
        cacheFile = summary.cacheFileName();
        ASSERT_TRUE(QFile::exists(cacheFile));
        // Four bytes a reading; only the first, with no reading before it, is kept whole.
        EXPECT_EQ(QFile(cacheFile).size(), 50000 * 4);
        // The accounted bytes are the file's four per reading plus one ReadingPoint for the first
        // reading.
        EXPECT_EQ(summary.cacheBytes(), 50000 * 4 + qint64(sizeof(ReadingPoint)));
    }
    // Destroying the summary at the end of the block removes its cache file.
    EXPECT_FALSE(QFile::exists(cacheFile));
}

// Whatever the cache is handed reads back as the very same doubles: the clock's readings from four
// bytes each, everything else (long pauses, times out of order or between milliseconds, values
// that are no tenths or out of range) from the readings kept whole.
TEST(ReadingCache, EveryReadingReadsBackExactlyAndTheClocksTakeFourBytes) {
    // t0 is rounded to a whole millisecond so the offsets below land on millisecond times.
    const double t0 = DateTime::fromMilliseconds(std::llround(46083.25 * 86400000.0));
    const auto at = [&](qint64 ms) { return DateTime::fromMilliseconds(std::llround(t0 * 86400000.0) + ms); };
    const std::vector<ReadingPoint> readings{
        {t0, 2100},           {at(104), 0},
        {at(208), 0.1},       {at(312), 65535},
        {at(4152), 12}, // a pause longer than a record counts
        {at(4256), 104857.5}, {at(4360), 104857.6},
        {at(4464), -1},       {at(4568), 12.34},
        {at(4000), 7}, // earlier than the reading before it
        {at(4100) + 1e-9, 8}, {at(4200), std::numeric_limits<double>::quiet_NaN()},
        {at(4304), 9},
    };
    DescriptorCloser closer;
    ReadingCache cache(closer);
    // Appending in two calls, five readings then eight, checks that the encoding carries across
    // appends.
    cache.append(readings.data(), 5);
    cache.append(readings.data() + 5, static_cast<qint64>(readings.size()) - 5);
    const int whole = 8; // the first, the pause, and the six odd ones after it
    EXPECT_EQ(cache.byteCount(), qint64(readings.size()) * 4 + whole * qint64(sizeof(ReadingPoint)));
    // Reading from every start index, with the previous reading's key as the base (0 for the
    // first), must give the same doubles; NaN counts as equal to NaN.
    for (qint64 first = 0; first < qint64(readings.size()); ++first) {
        const double before = first == 0 ? 0 : readings[first - 1].key;
        const std::vector<ReadingPoint> back = cache.read(first, qint64(readings.size()) - first, before);
        ASSERT_EQ(back.size(), readings.size() - first);
        for (size_t i = 0; i < back.size(); ++i) {
            const ReadingPoint& expected = readings[first + i];
            EXPECT_EQ(back[i].key, expected.key) << first << " " << i;
            EXPECT_TRUE(back[i].value == expected.value ||
                        (std::isnan(back[i].value) && std::isnan(expected.value)))
                << first << " " << i;
        }
    }
}
