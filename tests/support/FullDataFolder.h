#pragma once

#include <QString>
#include <sys/resource.h>

// A data folder that runs out of room on request. Where the test may mount (as root), the folder
// becomes a small file system of its own that a filler file fills up; elsewhere files written by
// the process are kept from growing past their size, which the engine meets as a failed write.
class FullDataFolder {
public:
    explicit FullDataFolder(const QString& folder);
    ~FullDataFolder();

    bool mounted() const { return m_mounted; }
    // No file in the folder can grow any more.
    void fill();
    // Room again.
    void release();

private:
    QString m_folder;
    bool m_mounted = false;
    bool m_limited = false;
    rlimit m_oldLimit{};
};
