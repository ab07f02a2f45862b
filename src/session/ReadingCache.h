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
//
// A long test keeps millions of readings per lamp here, so a record is four bytes: the
// milliseconds since the reading before it and the value in tenths, which is what the clock and
// the instrument give. A reading that does not come back exactly from that (a long pause, a time
// before the one before it, a value of another kind) is kept whole in a second file instead, and
// its record points there. Either way every reading reads back as the very doubles it was.
class ReadingCache {
public:
    explicit ReadingCache(DescriptorCloser& closer);
    ~ReadingCache();
    ReadingCache(const ReadingCache&) = delete;
    ReadingCache& operator=(const ReadingCache&) = delete;

    // Appends the readings and returns the record number of the first; throws when the file
    // cannot be created or written.
    qint64 append(const ReadingPoint* points, qint64 count);
    // count records from first; timeBefore is the time of the reading appended just before first
    // (any time for the first record), from which the records count their milliseconds.
    std::vector<ReadingPoint> read(qint64 first, qint64 count, double timeBefore) const;
    qint64 recordCount() const { return m_records; }
    // The file of the four-byte records, and both files' bytes together.
    QString fileName() const;
    qint64 byteCount() const;
    // The folder the cache files go to; made when missing.
    static QString folder();

private:
    // A file of records in the cache folder, made when first written to.
    class SpillFile {
    public:
        SpillFile(DescriptorCloser& closer, const char* suffix) : m_closer(closer), m_suffix(suffix) {}
        ~SpillFile();
        void write(qint64 offset, const char* data, qint64 bytes);
        void read(qint64 offset, char* data, qint64 bytes) const;
        QString fileName() const { return m_file ? m_file->fileName() : QString(); }

    private:
        DescriptorCloser& m_closer;
        const char* m_suffix;
        std::unique_ptr<QTemporaryFile> m_file;
    };

    SpillFile m_compactRecords;
    SpillFile m_whole;
    qint64 m_records = 0;
    qint64 m_wholeRecords = 0;
    // The time of the last reading appended, which the next record counts from.
    double m_lastTime = 0;
};
