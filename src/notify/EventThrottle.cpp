/*
 * Per event name and tester, offer passes the first message of an interval and counts the rest.
 * due sends the last counted one once the interval has ended, and both restart the interval when
 * something goes out.
 */
#include "notify/EventThrottle.h"

std::optional<Notification> EventThrottle::offer(const Notification& notification, qint64 nowMs) {
    const Key key{notification.event, notification.tester};
    const auto found = m_entries.find(key);
    if (found != m_entries.end() && nowMs - found->second.sentAt < m_intervalMs) {
        ++found->second.held;
        found->second.last = notification;
        return std::nullopt;
    }
    Notification sent = notification;
    sent.heldBack = found == m_entries.end() ? 0 : found->second.held;
    m_entries[key] = Entry{nowMs, 0, Notification()};
    return sent;
}

std::vector<Notification> EventThrottle::due(qint64 nowMs) {
    std::vector<Notification> summaries;
    for (auto& [key, entry] : m_entries) {
        if (entry.held == 0 || nowMs - entry.sentAt < m_intervalMs)
            continue;
        Notification summary = entry.last;
        // held counts this summary too: three held within ten minutes go out as the last one with
        // heldBack 2.
        summary.heldBack = entry.held - 1;
        summaries.push_back(summary);
        entry = Entry{nowMs, 0, Notification()};
    }
    return summaries;
}
