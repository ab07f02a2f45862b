#pragma once

#include "notify/Notification.h"

#include <QString>
#include <QtGlobal>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// Keeps a flapping alarm from flooding people's mailboxes: the same event of the same tester goes
// out at most once per interval. What was held back meanwhile is not lost: the next message of that
// event and tester says how many more there were, and when the interval ends without another one,
// the last event held back goes out with the count of the others.
class EventThrottle {
public:
    static constexpr qint64 kIntervalMs = 10 * 60 * 1000;

    explicit EventThrottle(qint64 intervalMs = kIntervalMs) : m_intervalMs(intervalMs) {}

    // The notification to send now, carrying the count of those held back before it; empty when it
    // is held back itself. nowMs: a monotonic time in milliseconds.
    std::optional<Notification> offer(const Notification& notification, qint64 nowMs);
    // The notifications whose interval has ended with events held back: the last of each, with the
    // count of the others.
    std::vector<Notification> due(qint64 nowMs);

private:
    struct Entry {
        qint64 sentAt = 0;
        int held = 0;
        Notification last;
    };
    using Key = std::pair<QString, int>;

    qint64 m_intervalMs;
    std::map<Key, Entry> m_entries;
};
