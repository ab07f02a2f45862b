/*
 * Reserves a uniquely named empty file beside the target, which writers then fill by path. commit
 * renames that file over the target; if commit never succeeds, the destructor removes the
 * temporary. Both the constructor and commit refuse an existing target that is a directory or
 * cannot be written.
 */
#include "formats/TargetFile.h"

#include "util/KandeloError.h"

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString cannotWriteMessage(const QString& path, int error) {
    return QStringLiteral("Cannot write the file %1: %2")
        .arg(path, QString::fromLocal8Bit(std::strerror(error)));
}

namespace {

// Refuses a target that exists but may not be written, as a locked file would be refused; the
// rename alone would replace it regardless of its permissions.
void checkReplaceable(const QString& target) {
    const QByteArray native = QFile::encodeName(target);
    struct stat info {};
    // A target that cannot be stat-ed, for instance one that does not exist yet, is left for the
    // create or the rename to judge.
    if (::stat(native.constData(), &info) != 0)
        return;
    if (S_ISDIR(info.st_mode))
        throw KandeloError(cannotWriteMessage(target, EISDIR));
    if (::access(native.constData(), W_OK) != 0)
        throw KandeloError(cannotWriteMessage(target, errno));
}

} // namespace

TargetFile::TargetFile(const QString& targetPath) : m_target(targetPath) {
    checkReplaceable(targetPath);
    // Up to 100 names of the form "<target>.xxxxxxxx.part", each with eight random hex digits, are
    // tried. With O_EXCL a taken name fails with EEXIST and the next name is tried; any other
    // error stops at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = QStringLiteral("%1.%2.part")
                                      .arg(targetPath)
                                      .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const int fd =
            ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            m_temporary = candidate;
            return;
        }
        if (errno != EEXIST)
            throw KandeloError(cannotWriteMessage(targetPath, errno));
    }
    throw KandeloError(cannotWriteMessage(targetPath, EEXIST));
}

TargetFile::~TargetFile() {
    if (!m_committed)
        ::unlink(QFile::encodeName(m_temporary).constData());
}

void TargetFile::commit() {
    // The check is repeated because the target may have changed since construction.
    checkReplaceable(m_target);
    if (::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_target).constData()) != 0)
        throw KandeloError(cannotWriteMessage(m_target, errno));
    // This is set only after the rename succeeds, so after a failed rename the destructor still
    // unlinks the temporary.
    m_committed = true;
}
