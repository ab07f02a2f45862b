#include "session/JournalFile.h"

#include "session/ReadingJournal.h"
#include "util/KandeloError.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Batches taken from the file are read this many bytes at a time; a line is far shorter.
const qint64 kReadChunk = 64 * 1024;

KandeloError journalError(const QString& path, const char* what) {
    return KandeloError(QString("The journal %1 could not be %2: %3").arg(path, what, strerror(errno)));
}

void writeAll(int descriptor, const QByteArray& bytes, qint64 offset, const QString& path) {
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t written =
            pwrite(descriptor, bytes.constData() + done, bytes.size() - done, offset + done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw journalError(path, "written");
        done += written;
    }
}

QByteArray readRange(int descriptor, qint64 offset, qint64 length, const QString& path) {
    QByteArray bytes(length, Qt::Uninitialized);
    qint64 done = 0;
    while (done < length) {
        const ssize_t got = pread(descriptor, bytes.data() + done, length - done, offset + done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw journalError(path, "read");
        if (got == 0)
            break;
        done += got;
    }
    bytes.truncate(done);
    return bytes;
}

} // namespace

JournalFile::JournalFile(const QString& path, const QString& dataFile) : m_path(path), m_dataFile(dataFile) {
    m_descriptor = open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_descriptor < 0)
        throw journalError(path, "opened");
    // Two recorders over one journal (the window and kandelo-cli record sharing a Data folder)
    // would write readings twice or cut off each other's; the lock dies with its process.
    if (flock(m_descriptor, LOCK_EX | LOCK_NB) != 0) {
        const bool taken = errno == EWOULDBLOCK;
        close(m_descriptor);
        if (taken)
            throw KandeloError(QString("The journal %1 is in use by another recorder").arg(path));
        throw journalError(path, "locked");
    }
    struct stat info {};
    if (fstat(m_descriptor, &info) != 0) {
        close(m_descriptor);
        throw journalError(path, "read");
    }
    const QByteArray content = readRange(m_descriptor, 0, info.st_size, path);
    const ReadingJournal::Parsed parsed = ReadingJournal::parse(content);
    if (!parsed.hasHeader && !content.isEmpty()) {
        close(m_descriptor);
        throw KandeloError(QString("The file %1 is no reading journal; it was left as it is.").arg(path));
    }
    m_waiting = static_cast<long>(parsed.rows.size());
    if (!parsed.hasHeader) {
        truncateToHeader();
        return;
    }
    if (!parsed.dataFile.isEmpty())
        m_dataFile = parsed.dataFile;
    m_readOffset = parsed.headerLength;
    m_length = parsed.validLength;
    if (m_length != content.size() && ftruncate(m_descriptor, m_length) != 0)
        throw journalError(path, "repaired");
}

JournalFile::~JournalFile() {
    if (m_descriptor >= 0)
        close(m_descriptor);
}

void JournalFile::append(const SignalRow& row) {
    const QByteArray line = ReadingJournal::line(row);
    writeAll(m_descriptor, line, m_length, m_path);
    if (fdatasync(m_descriptor) != 0) {
        // What did not reach the disk must not be half there at the next start either.
        const int error = errno;
        [[maybe_unused]] const int ignored = ftruncate(m_descriptor, m_length);
        errno = error;
        throw journalError(m_path, "written");
    }
    m_length += line.size();
    ++m_waiting;
}

std::vector<SignalRow> JournalFile::oldest(long count) const {
    std::vector<SignalRow> rows;
    qint64 offset = m_readOffset;
    while (static_cast<long>(rows.size()) < std::min(count, m_waiting) && offset < m_length) {
        const QByteArray chunk =
            readRange(m_descriptor, offset, std::min(kReadChunk, m_length - offset), m_path);
        ReadingJournal::Parsed parsed = ReadingJournal::parse(chunk, false);
        if (parsed.rows.empty())
            throw KandeloError(QString("The journal %1 could not be read").arg(m_path));
        for (SignalRow& row : parsed.rows) {
            if (static_cast<long>(rows.size()) == count)
                break;
            rows.push_back(std::move(row));
        }
        offset += parsed.validLength;
    }
    return rows;
}

void JournalFile::markWritten(long count) {
    count = std::min(count, m_waiting);
    if (count == m_waiting) {
        truncateToHeader();
        return;
    }
    // Finds where the next waiting reading starts.
    qint64 offset = m_readOffset;
    long skipped = 0;
    while (skipped < count) {
        const QByteArray chunk =
            readRange(m_descriptor, offset, std::min(kReadChunk, m_length - offset), m_path);
        qint64 position = 0;
        while (skipped < count) {
            const qint64 end = chunk.indexOf('\n', position);
            if (end < 0)
                break;
            position = end + 1;
            ++skipped;
        }
        if (position == 0)
            throw KandeloError(QString("The journal %1 could not be read").arg(m_path));
        offset += position;
    }
    m_readOffset = offset;
    m_waiting -= count;
}

void JournalFile::truncateToHeader() {
    const QByteArray header = ReadingJournal::header(m_dataFile);
    // The header goes over bytes the file has already, and the file is cut behind it: a full disk
    // cannot leave it empty and headless, with later readings written behind a hole.
    writeAll(m_descriptor, header, 0, m_path);
    if (ftruncate(m_descriptor, header.size()) != 0)
        throw journalError(m_path, "emptied");
    m_length = header.size();
    m_readOffset = m_length;
    m_waiting = 0;
    if (fdatasync(m_descriptor) != 0)
        throw journalError(m_path, "emptied");
}

std::optional<JournalFile::Summary> JournalFile::summary(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The header comes first; the readings after it are counted by their line ends, chunk by
    // chunk, as a journal may have grown large while its server was away.
    QByteArray chunk = file.read(kReadChunk);
    const qint64 headerEnd = chunk.indexOf('\n');
    const ReadingJournal::Parsed head = ReadingJournal::parse(chunk.left(headerEnd + 1));
    if (headerEnd < 0 || !head.hasHeader)
        return std::nullopt;
    Summary found{head.dataFile, 0};
    chunk.remove(0, headerEnd + 1);
    for (; !chunk.isEmpty(); chunk = file.read(kReadChunk))
        found.readings += static_cast<long>(chunk.count('\n'));
    return found;
}

bool JournalFile::inUse(const QString& path) {
    const int descriptor = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool taken = flock(descriptor, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(descriptor);
    return taken;
}
