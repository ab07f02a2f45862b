#include "session/ReadingCache.h"

#include <QDir>
#include <QStandardPaths>
#include <stdexcept>
#include <unistd.h>

static_assert(sizeof(ReadingPoint) == 2 * sizeof(double), "records are two doubles on disk");

ReadingCache::ReadingCache(DescriptorCloser& closer) : m_closer(closer) {}

ReadingCache::~ReadingCache() {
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

void ReadingCache::open() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        folder = QDir::tempPath();
    m_file = std::make_unique<QTemporaryFile>(QDir(folder).filePath("chart-XXXXXX.readings"));
    if (!m_file->open()) {
        const QString message =
            QString("Unable to create the chart cache in %1: %2").arg(folder, m_file->errorString());
        m_file.reset();
        throw std::runtime_error(message.toStdString());
    }
}

qint64 ReadingCache::append(const ReadingPoint* points, qint64 count) {
    if (!m_file)
        open();
    const qint64 bytes = count * static_cast<qint64>(sizeof(ReadingPoint));
    m_file->seek(m_records * static_cast<qint64>(sizeof(ReadingPoint)));
    if (m_file->write(reinterpret_cast<const char*>(points), bytes) != bytes || !m_file->flush())
        throw std::runtime_error(QString("Unable to write the chart cache %1: %2")
                                     .arg(m_file->fileName(), m_file->errorString())
                                     .toStdString());
    const qint64 first = m_records;
    m_records += count;
    return first;
}

std::vector<ReadingPoint> ReadingCache::read(qint64 first, qint64 count) const {
    std::vector<ReadingPoint> points;
    if (!m_file || count <= 0)
        return points;
    points.resize(static_cast<size_t>(count));
    const qint64 bytes = count * static_cast<qint64>(sizeof(ReadingPoint));
    if (!m_file->seek(first * static_cast<qint64>(sizeof(ReadingPoint))) ||
        m_file->read(reinterpret_cast<char*>(points.data()), bytes) != bytes)
        throw std::runtime_error(QString("Unable to read the chart cache %1: %2")
                                     .arg(m_file->fileName(), m_file->errorString())
                                     .toStdString());
    return points;
}

QString ReadingCache::fileName() const {
    return m_file ? m_file->fileName() : QString();
}
