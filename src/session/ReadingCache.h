#pragma once

#include "util/DescriptorCloser.h"

#include <QTemporaryFile>
#include <memory>
#include <vector>

// One reading of a lamp as the chart keeps it: time (day count) and value.
struct ReadingPoint {
    double key = 0;
    double value = 0;
};

// An append-only file of one lamp's readings, read back by record number. It lives in the
// program's cache folder only as long as the object does: the data file stays the only place a
// reading is kept, so the cache can be thrown away and rebuilt whenever the chart is refilled.
// closer closes the file when the cache goes; it must outlive the cache.
class ReadingCache {
public:
    explicit ReadingCache(DescriptorCloser& closer);
    ~ReadingCache();
    ReadingCache(const ReadingCache&) = delete;
    ReadingCache& operator=(const ReadingCache&) = delete;

    // Appends the readings and returns the record number of the first; throws when the file
    // cannot be created or written.
    qint64 append(const ReadingPoint* points, qint64 count);
    std::vector<ReadingPoint> read(qint64 first, qint64 count) const;
    qint64 recordCount() const { return m_records; }
    QString fileName() const;

private:
    void open();

    DescriptorCloser& m_closer;
    std::unique_ptr<QTemporaryFile> m_file;
    qint64 m_records = 0;
};
