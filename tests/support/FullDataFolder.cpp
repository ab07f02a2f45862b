#include "FullDataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <sys/mount.h>

namespace {
const char kFiller[] = "filler";
}

FullDataFolder::FullDataFolder(const QString& folder) : m_folder(folder) {
    QDir().mkpath(folder);
    m_mounted = ::mount("tmpfs", folder.toLocal8Bit().constData(), "tmpfs", 0, "size=4m") == 0;
}

FullDataFolder::~FullDataFolder() {
    release();
    if (m_mounted)
        ::umount2(m_folder.toLocal8Bit().constData(), MNT_DETACH);
}

void FullDataFolder::fill() {
    if (m_mounted) {
        QFile filler(QDir(m_folder).filePath(kFiller));
        filler.open(QIODevice::WriteOnly);
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        return;
    }
    // Without a file system of its own: no file of this process may grow past the largest one
    // in the folder, and the write that tries fails instead of ending the process.
    qint64 largest = 0;
    for (const QFileInfo& file : QDir(m_folder).entryInfoList(QDir::Files))
        largest = std::max(largest, file.size());
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &m_oldLimit);
    const rlimit limit{static_cast<rlim_t>(largest), m_oldLimit.rlim_max};
    m_limited = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

void FullDataFolder::release() {
    if (m_mounted)
        QFile::remove(QDir(m_folder).filePath(kFiller));
    if (m_limited) {
        setrlimit(RLIMIT_FSIZE, &m_oldLimit);
        m_limited = false;
    }
}
