#pragma once

#include <QByteArray>
#include <mutex>
#include <utility>
#include <vector>

// What the serial reader's thread hands to the window's thread: the chunks it read, each with the
// clock's moment it arrived at, and whether the device was lost after them. The taker is woken once for any
// number of pushes, so a slow window is not flooded with wake-ups.
//
// What was handed over and not yet taken through the reading path is bounded, in characters and
// in line ends: a taker that cannot keep up (a data file that commits slowly, a line flooded
// with characters) leaves memory flat. A chunk that would pass the bound is dropped and its line
// ends counted; a carriage return takes the place of a run of dropped chunks, so the halves of two
// lines on either side of it are never read as one line.
class ArrivalInbox {
public:
    struct Arrival {
        QByteArray chars;
        double moment;
    };
    struct Taken {
        std::vector<Arrival> arrivals;
        bool lost = false;
    };
    struct Limits {
        qint64 chars;
        qint64 lineEnds;
    };
    // About three and a half minutes of the instrument's lines: a window held up that long loses
    // nothing, and working off a full backlog when a run stops takes seconds, not minutes. Characters
    // without line ends cost only memory: a megabyte of them is a flood's, never the instrument's.
    static constexpr Limits kLimits{1024 * 1024, 2048};
    // What waits between the port and the reading path, and what had to be dropped since the
    // inbox was last cleared.
    struct Backlog {
        qint64 chars = 0;
        qint64 lineEnds = 0;
        qint64 droppedLineEnds = 0;
    };

    explicit ArrivalInbox(Limits limits = kLimits) : m_limits(limits) {}

    // Both return whether the taker must be woken: no wake-up is on its way yet.
    bool push(QByteArray chars, double moment);
    bool markLost();
    // Everything handed over so far, in order; the device was lost after the last of them.
    Taken takeAll();
    // The reading path has worked through this much of what was taken.
    void worked(qint64 chars, qint64 lineEnds);
    Backlog backlog() const;
    // Forgets what was handed over, as closing the port does.
    void clear();

private:
    bool wakeNeeded();
    bool wouldPassLimits(qint64 chars, qint64 lineEnds) const;

    const Limits m_limits;
    mutable std::mutex m_mutex;
    Taken m_waiting;
    bool m_wakePending = false;
    Backlog m_backlog;
    // Chunks are being dropped; the carriage return standing for them is already handed over.
    bool m_dropping = false;
};
