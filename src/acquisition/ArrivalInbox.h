#pragma once

#include <QByteArray>
#include <mutex>
#include <utility>
#include <vector>

// What the serial reader's thread hands to the window's thread: the chunks it read, each with the
// clock's moment it arrived at, and whether the device was lost after them. The taker is woken once for any
// number of pushes, so a slow window is not flooded with wake-ups.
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

    // Both return whether the taker must be woken: no wake-up is on its way yet.
    bool push(QByteArray chars, double moment);
    bool markLost();
    // Everything handed over so far, in order; the device was lost after the last of them.
    Taken takeAll();
    // Forgets what was handed over, as closing the port does.
    void clear();

private:
    bool wakeNeeded();

    std::mutex m_mutex;
    Taken m_waiting;
    bool m_wakePending = false;
};
