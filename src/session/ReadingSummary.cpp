/*
 * Keeps a lamp's readings in a bounded number of buckets and draws views from them. fold() appends
 * the readings to the cache and cuts them into buckets that keep four extreme readings each. When
 * the bucket limit is passed, neighbouring buckets merge in pairs and the bucket length doubles.
 * viewPoints() either reads back every reading of the buckets touching the view, or spreads the
 * extremes over pixel columns, reading back only buckets that cross a column or view edge. Each
 * bucket's cache record number links the two paths. A failed append marks buckets kNotCached, and
 * those then give only their four kept points.
 */
#include "session/ReadingSummary.h"

#include <QtGlobal>
#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <optional>

namespace {

bool earlier(const ReadingPoint& a, const ReadingPoint& b) {
    return a.key < b.key;
}

// The kept points of one pixel column.
struct Column {
    bool used = false;
    ReadingPoint first, last, lowest, highest;

    void add(const ReadingPoint& p) {
        if (!used) {
            first = last = lowest = highest = p;
            used = true;
            return;
        }
        if (p.key < first.key)
            first = p;
        // Using >= lets a later reading with an equal time replace last, while first, using <,
        // keeps the earliest one added.
        if (p.key >= last.key)
            last = p;
        if (p.value < lowest.value)
            lowest = p;
        if (p.value > highest.value)
            highest = p;
    }
};

// The nearest readings outside a view.
struct Outside {
    std::optional<ReadingPoint> before, after;
    void add(const ReadingPoint& p, const ReadingSummary::ViewGrid& grid) {
        // Only readings outside the view are kept: before holds the latest time below lower, and
        // after holds the earliest time above upper.
        if (p.key < grid.lower && (!before || p.key >= before->key))
            before = p;
        else if (p.key > grid.upper && (!after || p.key < after->key))
            after = p;
    }
};

} // namespace

ReadingSummary::ReadingSummary(const Limits& limits, DescriptorCloser& closer)
    : m_limits(limits), m_cache(closer) {
    m_limits.buckets = std::max(m_limits.buckets, 2);
    // bucketReadings of at least 1 keeps m_bucketSize positive, so each step of fold's loop takes
    // at least one reading and the loop ends.
    m_limits.bucketReadings = std::max(m_limits.bucketReadings, 1);
    m_bucketSize = m_limits.bucketReadings;
}

ReadingSummary::Bucket ReadingSummary::bucketOf(const ReadingPoint* points, qint64 count, qint64 record,
                                                double timeBefore) {
    Bucket bucket;
    // Requires count >= 1, because points[0] is read unconditionally; fold never passes fewer.
    bucket.first = bucket.last = bucket.lowest = bucket.highest = points[0];
    bucket.record = record;
    bucket.count = count;
    bucket.timeBefore = timeBefore;
    for (qint64 i = 1; i < count; ++i) {
        const ReadingPoint& p = points[i];
        if (p.key < bucket.first.key)
            bucket.first = p;
        if (p.key >= bucket.last.key)
            bucket.last = p;
        if (p.value < bucket.lowest.value)
            bucket.lowest = p;
        if (p.value > bucket.highest.value)
            bucket.highest = p;
    }
    return bucket;
}

ReadingSummary::Bucket ReadingSummary::merged(const Bucket& a, const Bucket& b) {
    Bucket bucket;
    bucket.first = b.first.key < a.first.key ? b.first : a.first;
    bucket.last = a.last.key > b.last.key ? a.last : b.last;
    bucket.lowest = b.lowest.value < a.lowest.value ? b.lowest : a.lowest;
    bucket.highest = b.highest.value > a.highest.value ? b.highest : a.highest;
    // The merged stretch starts at a's record, as a directly precedes b in the cache. If either
    // half cannot be read back, the whole stretch cannot.
    bucket.record = a.record == kNotCached || b.record == kNotCached ? kNotCached : a.record;
    bucket.count = a.count + b.count;
    bucket.timeBefore = a.timeBefore;
    return bucket;
}

void ReadingSummary::fold(const std::vector<ReadingPoint>& readings) {
    if (readings.empty())
        return;
    // Without a cache the buckets still keep every extreme; only zooming in finds fewer readings.
    qint64 record = kNotCached;
    try {
        // On failure record stays kNotCached and the warning is printed only for the first
        // failure.
        record = m_cache.append(readings.data(), static_cast<qint64>(readings.size()));
    } catch (const std::exception& error) {
        if (!m_cacheFailed)
            qWarning("%s", error.what());
        m_cacheFailed = true;
    }
    const qint64 total = static_cast<qint64>(readings.size());
    // The cache counts each record's milliseconds from the reading before it. Inside this fold
    // that is the previous element; for the first element it is the last reading of the previous
    // fold.
    const auto timeBefore = [&](qint64 at) { return at == 0 ? m_lastFolded : readings[at - 1].key; };
    for (qint64 at = 0; at < total;) {
        const qint64 here = record == kNotCached ? kNotCached : record + at;
        // The newest bucket fills up to the current length first, if it continues in the cache.
        if (!m_buckets.empty()) {
            Bucket& newest = m_buckets.back();
            // Example: with m_bucketSize 64, the newest bucket holds records 100 to 139, and 50
            // readings arrive at record 140. The first 24 fill the newest bucket to 64 and the
            // remaining 26 start a new one.
            if (here != kNotCached && newest.record != kNotCached && newest.record + newest.count == here &&
                newest.count < m_bucketSize) {
                const qint64 count = std::min(total - at, m_bucketSize - newest.count);
                newest = merged(newest, bucketOf(readings.data() + at, count, here, timeBefore(at)));
                at += count;
                continue;
            }
        }
        const qint64 count = std::min(m_bucketSize, total - at);
        m_buckets.push_back(bucketOf(readings.data() + at, count, here, timeBefore(at)));
        at += count;
        // The check follows each push, so the count passes the limit by one at most before
        // halving: 32769 buckets become 16385.
        if (static_cast<int>(m_buckets.size()) > m_limits.buckets)
            mergeNeighbours();
    }
    m_lastFolded = readings.back().key;
    ++m_generation;
}

void ReadingSummary::mergeNeighbours() {
    // Buckets are consecutive stretches of the cache, so neighbours merge into one stretch.
    size_t kept = 0;
    // Writes go to index kept, which never passes i, so each pair is read before its slot is
    // overwritten. An odd last bucket is copied as it is: 5 buckets become 3.
    for (size_t i = 0; i < m_buckets.size(); i += 2)
        m_buckets[kept++] = i + 1 < m_buckets.size() ? merged(m_buckets[i], m_buckets[i + 1]) : m_buckets[i];
    m_buckets.resize(kept);
    // Every bucket but the newest is now twice as long, and new ones are made as long, so that
    // all cover the same number of readings and no stretch of the run is drawn coarser than another.
    m_bucketSize *= 2;
}

std::vector<ReadingPoint> ReadingSummary::readingsOf(const Bucket& bucket) const {
    if (bucket.record != kNotCached) {
        try {
            return m_cache.read(bucket.record, bucket.count, bucket.timeBefore);
        } catch (const std::exception& error) {
            qWarning("%s", error.what());
        }
    }
    // These four points may repeat one reading and are not in time order; viewPoints sorts at its
    // end.
    return {bucket.first, bucket.lowest, bucket.highest, bucket.last};
}

std::vector<ReadingPoint> ReadingSummary::viewPoints(const ViewGrid& grid) const {
    std::vector<ReadingPoint> points;
    Outside outside;
    auto inView = [&](const ReadingPoint& p) { return p.key >= grid.lower && p.key <= grid.upper; };

    // A bucket that only partly overlaps the view counts whole, so this total is an upper bound on
    // the readings inside.
    qint64 inside = 0;
    for (const Bucket& bucket : m_buckets)
        if (bucket.last.key >= grid.lower && bucket.first.key <= grid.upper)
            inside += bucket.count;

    if (inside <= m_limits.exactReadings) {
        for (const Bucket& bucket : m_buckets) {
            if (bucket.last.key < grid.lower || bucket.first.key > grid.upper) {
                // A bucket wholly before the view offers its last reading, and one wholly after
                // offers its first: each is its nearest reading to the view.
                outside.add(bucket.last.key < grid.lower ? bucket.last : bucket.first, grid);
                continue;
            }
            for (const ReadingPoint& p : readingsOf(bucket)) {
                if (inView(p))
                    points.push_back(p);
                else
                    outside.add(p, grid);
            }
        }
    } else {
        auto columnOf = [&](double key) {
            // Example: lower 10, lowerPixel 0 and pixelsPerKey 100 put key 10.015 in column
            // floor(1.5) = 1.
            return static_cast<qint64>(std::floor(grid.lowerPixel + (key - grid.lower) * grid.pixelsPerKey));
        };
        const qint64 firstColumn = columnOf(grid.lower);
        const qint64 lastColumn = columnOf(grid.upper);
        // A view is at most a few thousand pixels across; the cap only guards against a degenerate axis.
        constexpr qint64 kMaxColumns = 1 << 20;
        std::vector<Column> columns(
            static_cast<size_t>(std::clamp<qint64>(lastColumn - firstColumn + 1, 1, kMaxColumns)));
        auto columnAt = [&](double key) -> Column& {
            const qint64 index =
                std::clamp(columnOf(key) - firstColumn, qint64(0), qint64(columns.size() - 1));
            return columns[static_cast<size_t>(index)];
        };
        for (const Bucket& bucket : m_buckets) {
            if (bucket.last.key < grid.lower || bucket.first.key > grid.upper) {
                outside.add(bucket.last.key < grid.lower ? bucket.last : bucket.first, grid);
                continue;
            }
            Column& column = columnAt(bucket.first.key);
            // When the earliest and latest readings share one column inside the view, every
            // reading of the bucket lies in that column. Its four extremes then stand for it there
            // with no cache read.
            if (inView(bucket.first) && inView(bucket.last) && &column == &columnAt(bucket.last.key)) {
                for (const ReadingPoint& p : {bucket.first, bucket.lowest, bucket.highest, bucket.last})
                    column.add(p);
                continue;
            }
            // A bucket across a column edge or the view's edge: only its readings tell which
            // extreme falls on which side.
            for (const ReadingPoint& p : readingsOf(bucket)) {
                if (inView(p))
                    columnAt(p.key).add(p);
                else
                    outside.add(p, grid);
            }
        }
        for (const Column& column : columns) {
            if (!column.used)
                continue;
            // Sorting by time and dropping an equal neighbour removes a reading kept twice, for
            // example a first reading that is also the lowest.
            std::array<ReadingPoint, 4> kept{column.first, column.lowest, column.highest, column.last};
            std::sort(kept.begin(), kept.end(), earlier);
            for (size_t i = 0; i < kept.size(); ++i)
                if (i == 0 || kept[i].key != kept[i - 1].key || kept[i].value != kept[i - 1].value)
                    points.push_back(kept[i]);
        }
    }
    if (outside.before)
        points.push_back(*outside.before);
    if (outside.after)
        points.push_back(*outside.after);
    // The nearest outside readings were appended last; the sort puts them at their place in time.
    std::stable_sort(points.begin(), points.end(), earlier);
    return points;
}
