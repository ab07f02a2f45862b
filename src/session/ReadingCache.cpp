#include "session/ReadingCache.h"

#include "util/DateTime.h"

#include <QDir>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <unistd.h>

namespace {

using Record = quint32;

// The top four bits all set mark a record kept whole; its other bits number it in the second file.
constexpr Record kWholeMark = 0xF0000000u;
constexpr int kValueBits = 20;
constexpr Record kValueMask = (1u << kValueBits) - 1;
// Below the mark: 3.84 s between readings at most, ample for an instrument sending ten a second.
constexpr qint64 kLongestStepMs = (kWholeMark >> kValueBits) - 1;
constexpr qint64 kMostWholeRecords = (1 << 28) - 1;

constexpr double kMsPerDay = 86400000.0;

// The clock's milliseconds a time was worked out from.
qint64 millisecondsOf(double time) {
    return std::llround(time * kMsPerDay);
}

// The four-byte form of a reading after the one at timeBefore, when it gives back the same doubles.
std::optional<Record> compactRecord(const ReadingPoint& point, double timeBefore) {
    if (!std::isfinite(point.key) || !std::isfinite(point.value) || std::abs(point.key) > 1e7 ||
        std::abs(timeBefore) > 1e7)
        return std::nullopt;
    const qint64 ms = millisecondsOf(point.key);
    const qint64 step = ms - millisecondsOf(timeBefore);
    if (step < 0 || step > kLongestStepMs || DateTime::fromMilliseconds(ms) != point.key)
        return std::nullopt;
    if (point.value < 0 || point.value > kValueMask / 10.0)
        return std::nullopt;
    const auto tenths = static_cast<Record>(std::llround(point.value * 10));
    if (tenths / 10.0 != point.value)
        return std::nullopt;
    return static_cast<Record>(step) << kValueBits | tenths;
}

} // namespace

ReadingCache::SpillFile::~SpillFile() {
    if (!m_file)
        return;
    // Giving back the blocks of a long run's cache (gigabytes) keeps the file system busy for
    // seconds, and the window lets go of its caches when another file is opened. A second
    // descriptor keeps the blocks while the file's name and first descriptor go at once; the last
    // one is handed to the closer, whose worker closes it while the window goes on.
    const int spare = ::dup(m_file->handle());
    m_file.reset();
    if (spare >= 0)
        m_closer.close(spare);
}

void ReadingCache::SpillFile::write(qint64 offset, const char* data, qint64 bytes) {
    if (!m_file) {
        const QString folder = ReadingCache::folder();
        m_file = std::make_unique<QTemporaryFile>(QDir(folder).filePath(QString("chart-XXXXXX.") + m_suffix));
        if (!m_file->open()) {
            const QString message =
                QString("Unable to create the chart cache in %1: %2").arg(folder, m_file->errorString());
            m_file.reset();
            throw std::runtime_error(message.toStdString());
        }
    }
    m_file->seek(offset);
    if (m_file->write(data, bytes) != bytes || !m_file->flush())
        throw std::runtime_error(QString("Unable to write the chart cache %1: %2")
                                     .arg(m_file->fileName(), m_file->errorString())
                                     .toStdString());
}

void ReadingCache::SpillFile::read(qint64 offset, char* data, qint64 bytes) const {
    if (!m_file || !m_file->seek(offset) || m_file->read(data, bytes) != bytes)
        throw std::runtime_error(QString("Unable to read the chart cache %1: %2")
                                     .arg(fileName(), m_file ? m_file->errorString() : QString("not made"))
                                     .toStdString());
}

ReadingCache::ReadingCache(DescriptorCloser& closer)
    : m_compactRecords(closer, "readings"), m_whole(closer, "whole-readings") {}

ReadingCache::~ReadingCache() = default;

qint64 ReadingCache::append(const ReadingPoint* points, qint64 count) {
    std::vector<Record> records(static_cast<size_t>(count));
    std::vector<ReadingPoint> whole;
    double timeBefore = m_lastTime;
    for (qint64 i = 0; i < count; ++i) {
        const std::optional<Record> compact = compactRecord(points[i], timeBefore);
        if (compact) {
            records[static_cast<size_t>(i)] = *compact;
        } else {
            const qint64 number = m_wholeRecords + static_cast<qint64>(whole.size());
            if (number > kMostWholeRecords)
                throw std::runtime_error("The chart cache holds too many readings kept whole");
            records[static_cast<size_t>(i)] = kWholeMark | static_cast<Record>(number);
            whole.push_back(points[i]);
        }
        timeBefore = points[i].key;
    }
    if (!whole.empty())
        m_whole.write(m_wholeRecords * qint64(sizeof(ReadingPoint)),
                      reinterpret_cast<const char*>(whole.data()),
                      static_cast<qint64>(whole.size() * sizeof(ReadingPoint)));
    m_compactRecords.write(m_records * qint64(sizeof(Record)), reinterpret_cast<const char*>(records.data()),
                           count * qint64(sizeof(Record)));
    // Counted only once both are written, so a failed write leaves the cache as it was.
    m_wholeRecords += static_cast<qint64>(whole.size());
    const qint64 first = m_records;
    m_records += count;
    m_lastTime = timeBefore;
    return first;
}

std::vector<ReadingPoint> ReadingCache::read(qint64 first, qint64 count, double timeBefore) const {
    std::vector<ReadingPoint> points;
    if (m_records == 0 || count <= 0)
        return points;
    std::vector<Record> records(static_cast<size_t>(count));
    m_compactRecords.read(first * qint64(sizeof(Record)), reinterpret_cast<char*>(records.data()),
                          count * qint64(sizeof(Record)));
    // Readings kept whole are numbered in the order they came, so a stretch's are one block of the
    // second file: one read brings them all, where a read each made a wide view of a history
    // kept mostly whole take seconds.
    qint64 firstWhole = -1;
    qint64 lastWhole = -1;
    for (const Record record : records) {
        if ((record & kWholeMark) != kWholeMark)
            continue;
        const auto number = qint64(record & ~kWholeMark);
        firstWhole = firstWhole < 0 ? number : std::min(firstWhole, number);
        lastWhole = std::max(lastWhole, number);
    }
    std::vector<ReadingPoint> whole(firstWhole < 0 ? 0 : static_cast<size_t>(lastWhole - firstWhole + 1));
    if (!whole.empty())
        m_whole.read(firstWhole * qint64(sizeof(ReadingPoint)), reinterpret_cast<char*>(whole.data()),
                     qint64(whole.size() * sizeof(ReadingPoint)));
    points.resize(static_cast<size_t>(count));
    for (size_t i = 0; i < records.size(); ++i) {
        const Record record = records[i];
        if ((record & kWholeMark) == kWholeMark) {
            points[i] = whole[static_cast<size_t>(qint64(record & ~kWholeMark) - firstWhole)];
        } else {
            const qint64 ms = millisecondsOf(timeBefore) + qint64(record >> kValueBits);
            points[i] = {DateTime::fromMilliseconds(ms), (record & kValueMask) / 10.0};
        }
        timeBefore = points[i].key;
    }
    return points;
}

QString ReadingCache::fileName() const {
    return m_compactRecords.fileName();
}

qint64 ReadingCache::byteCount() const {
    return m_records * qint64(sizeof(Record)) + m_wholeRecords * qint64(sizeof(ReadingPoint));
}

QString ReadingCache::folder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return folder.isEmpty() || !QDir().mkpath(folder) ? QDir::tempPath() : folder;
}
