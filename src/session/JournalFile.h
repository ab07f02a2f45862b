#pragma once

#include "datafile/SignalRows.h"

#include <QString>
#include <optional>
#include <vector>

// The journal of one data file on disk. Each append reaches the disk (fsync) before it returns, so
// a reading appended survives a crash or a power cut. One JournalFile at a time has a journal open
// (an exclusive lock, gone with its process). Not thread safe: its owner serialises calls.
// Failures throw KandeloError.
class JournalFile {
public:
    // Opens or creates the file (0600) for the data file dataFile, whose name a new file's header
    // keeps, so that a journal found after a crash tells where its readings belong. What a crash may
    // have left half written at its end is cut off; the whole readings found are waiting() from
    // then on.
    explicit JournalFile(const QString& path, const QString& dataFile = QString());
    ~JournalFile();
    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;

    const QString& path() const { return m_path; }
    // The data file the journal is for: as given, or as an existing file's header names it.
    const QString& dataFile() const { return m_dataFile; }
    // Readings in the file that the data file may not have yet.
    long waiting() const { return m_waiting; }
    void append(const SignalRow& row);
    // Up to count waiting readings from the oldest on, without taking them off.
    std::vector<SignalRow> oldest(long count) const;
    // The oldest count readings are in the data file now.
    void markWritten(long count);

    // What a journal on disk holds, read without opening it for writing: its data file (empty
    // when its header names none) and the whole readings in it. nullopt when path is no journal.
    struct Summary {
        QString dataFile;
        long readings = 0;
    };
    static std::optional<Summary> summary(const QString& path);
    // Whether a JournalFile, of this process or another, has the journal at path open.
    static bool inUse(const QString& path);

private:
    void truncateToHeader();

    QString m_path;
    QString m_dataFile;
    int m_descriptor = -1;
    qint64 m_length = 0;
    // Where the oldest waiting reading starts; readings before it are written but still in the
    // file until it is emptied, which happens once nothing waits.
    qint64 m_readOffset = 0;
    long m_waiting = 0;
};
