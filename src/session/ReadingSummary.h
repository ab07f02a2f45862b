#pragma once

#include "session/ReadingCache.h"

#include <vector>

// The older readings of one lamp, in bounded memory. Readings handed to fold() go to a cache
// file; in memory each run of consecutive readings (a bucket) keeps only its earliest, latest,
// lowest and highest reading. When there are too many buckets, neighbours are merged, so memory
// stays the same however long the run. Every kept point is a real reading at its real time, so
// any view can be drawn from them, and a view finer than the buckets reads the readings it needs
// back from the cache.
class ReadingSummary {
public:
    struct Limits {
        // Buckets kept before neighbours are merged.
        int buckets = 32768;
        // Readings in a bucket at first; the length doubles with each merge.
        int bucketReadings = 64;
        // A view whose folded readings are at most this many gets every one of them; a wider one
        // gets each pixel column's earliest, lowest, highest and latest.
        qint64 exactReadings = 131072;
    };

    // How a view maps time to pixel columns: column = floor(lowerPixel + (key - lower) * pixelsPerKey).
    struct ViewGrid {
        double lower = 0;
        double upper = 0;
        double lowerPixel = 0;
        double pixelsPerKey = 1;
        bool operator==(const ViewGrid&) const = default;
    };

    // closer closes the cache file when the summary goes; it must outlive the summary.
    ReadingSummary(const Limits& limits, DescriptorCloser& closer);

    // Takes readings ordered by time, all of them later than the previous fold's for the
    // buckets to stay in time order (earlier ones are still kept and drawn, only less cheaply).
    void fold(const std::vector<ReadingPoint>& readings);

    // The points to draw for the folded readings in the view: inside it every reading, or each
    // column's extremes when there are too many; outside it the nearest reading on either side,
    // so that the line enters and leaves the view as it should. Ordered by time.
    std::vector<ReadingPoint> viewPoints(const ViewGrid& grid) const;

    qint64 readingCount() const { return m_cache.recordCount(); }
    int bucketCount() const { return static_cast<int>(m_buckets.size()); }
    // Grows with every fold, so that a view drawn from an older state can tell.
    int generation() const { return m_generation; }
    QString cacheFileName() const { return m_cache.fileName(); }
    qint64 cacheBytes() const { return m_cache.byteCount(); }

private:
    static constexpr qint64 kNotCached = -1;
    struct Bucket {
        ReadingPoint first, last, lowest, highest;
        qint64 record = 0;
        qint64 count = 0;
        // The time of the reading folded just before the bucket's first, which the cache needs.
        double timeBefore = 0;
    };
    static Bucket bucketOf(const ReadingPoint* points, qint64 count, qint64 record, double timeBefore);
    static Bucket merged(const Bucket& a, const Bucket& b);
    void mergeNeighbours();
    // A bucket's readings from the cache, or its kept points when the cache cannot give them.
    std::vector<ReadingPoint> readingsOf(const Bucket& bucket) const;

    Limits m_limits;
    ReadingCache m_cache;
    std::vector<Bucket> m_buckets;
    qint64 m_bucketSize = 0;
    int m_generation = 0;
    double m_lastFolded = 0;
    bool m_cacheFailed = false;
};
