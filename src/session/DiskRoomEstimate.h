#pragma once

#include <QString>
#include <deque>
#include <optional>
#include <vector>

// One file that grows during a run, as seen at one moment, with the file system it lives on.
struct DiskUse {
    QString file;         // names the file from one sample to the next
    quint64 fileSystem;   // the device the file lives on: files with the same one share its room
    QString mountPoint;   // where that file system is mounted, as the operator knows it
    qint64 bytes = 0;     // the file's size
    qint64 freeBytes = 0; // what the file system has left for this program
};

// How long the files of a run can keep growing at the rate they grow now before a file system runs
// full. Fed a sample every so often; the rate of each file is taken over a window of the newest
// samples, long enough that a burst does not pass for the rate and a steady run gives a steady
// figure. A Firebird data file takes its disk space in chunks of a sixteenth of its size, up to
// 128 MB at once, while a tester adds some 70 MB a day: over an hour such a chunk would look twenty
// times the real rate, over a day about twice. Files on one file system add their
// rates. A file that shrank (a journal emptied into its data file) counts as not growing: the room
// it gave back shows in the free bytes, and it cannot shrink for ever.
class DiskRoomEstimate {
public:
    // No figure before the samples span this long; samples older than the window are let go.
    static constexpr double kShortestSpanSeconds = 30 * 60;
    static constexpr double kWindowSeconds = 24 * 3600;
    // Samples closer together than this replace each other, which bounds the samples kept.
    static constexpr double kSpacingSeconds = 5 * 60;

    struct Room {
        double days = 0;
        QString mountPoint;
    };

    // seconds: any steadily increasing count of seconds.
    void add(double seconds, std::vector<DiskUse> files);
    void clear() { m_samples.clear(); }
    // The room of the file system that runs full first; nullopt while nothing grows, or the
    // samples are too few to tell.
    std::optional<Room> room() const;

private:
    struct Sample {
        double seconds = 0;
        std::vector<DiskUse> files;
    };
    // Bytes a second that the file grew by, over the widest span of samples that know it.
    std::optional<double> growthRate(const DiskUse& newest) const;

    std::deque<Sample> m_samples;
};
