#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

// What it takes to go on with a run after the program ended without Stop (a crash, a power cut, a
// shutdown): the file it records into, the port, the lamps and when it ran. The program keeps one
// per recording tester while the run lasts, so that the next start can attach the same file, open
// the same port and record on into the same run. Never holds a password: a file on a server is
// named by its connection string, and the login comes from where it always does.
struct RunRecord {
    static constexpr int kLamps = 5;

    // The data file as the engine takes it: an absolute path, or a connection string.
    QString dataFile;
    quint16 port = 0;
    std::array<QString, kLamps> serialNumbers{};
    // Local date-times as day counts (see DateTime).
    double runStart = 0;
    // The last reading recorded; 0 before the first.
    double lastReading = 0;

    // When nothing was recorded since: the last reading, or the start of a run that recorded none.
    double recordedUntil() const { return lastReading > 0 ? lastReading : runStart; }

    QByteArray toJson() const;
    // nullopt for anything that is not a whole record (a file cut short, another program's file).
    static std::optional<RunRecord> fromJson(const QByteArray& json);

    // The record at path; nullopt when there is none or it cannot be read.
    static std::optional<RunRecord> read(const QString& path);
    // Replaces the record at path as a whole, never leaving half a record behind; throws
    // KandeloError naming the file when it cannot be written. Synced: on the disk before it
    // returns, which may take a while on a busy disk. Unsynced, the system writes it when it
    // likes; a power cut may then lose the change, but never the record before it.
    enum class Sync { Synced, Unsynced };
    void write(const QString& path, Sync sync = Sync::Synced) const;
    static void remove(const QString& path);

    bool operator==(const RunRecord&) const = default;
};
