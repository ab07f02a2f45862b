#pragma once

#include "notify/Notification.h"
#include "notify/NotifySettings.h"

#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

// When a message that could not be delivered is tried again: after a short wait that doubles with
// every failed try up to a longest wait, and never later than a day after it was first tried.
struct RetrySchedule {
    qint64 firstDelayMs = 30 * 1000;
    qint64 longestDelayMs = 60 * 60 * 1000;
    qint64 giveUpAfterMs = 24 * 60 * 60 * 1000;

    // The time of the next try after `failures` failed tries, the first at firstTryMs, the last
    // ending at nowMs; empty when the message is given up.
    std::optional<qint64> nextTry(qint64 firstTryMs, int failures, qint64 nowMs) const;
};

// The messages waiting to be delivered, one per channel and notification, kept in a file of the
// configuration folder so that a restart delivers what the last run could not. Times are
// milliseconds since the epoch, as they must hold across restarts. Not thread-safe: its owner locks.
class Outbox {
public:
    struct Entry {
        quint64 id = 0;
        NotifyChannel channel = NotifyChannel::Mail;
        Notification notification;
        qint64 firstTryMs = 0;
        qint64 nextTryMs = 0;
        int failures = 0;
        // What the receiver said at the last failed try.
        QString answer;
    };

    // path: the outbox file; empty keeps the outbox in memory only.
    Outbox(QString path, RetrySchedule schedule = {});

    const QString& path() const { return m_path; }
    // Reads the file: what it holds is due at once, since a restart may mean the receiver is back.
    // Returns what kept it from being read; empty when it was read or is absent.
    QString load(qint64 nowMs);
    // Writes the file so that a crash leaves either the old or the new one; returns what kept it
    // from being written, empty when it was.
    QString save() const;

    void add(NotifyChannel channel, const Notification& notification, qint64 nowMs);
    const std::vector<Entry>& entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.empty(); }
    // The entries due at nowMs, in the order they were added.
    std::vector<Entry> due(qint64 nowMs) const;
    // When the next entry is due; empty when none waits.
    std::optional<qint64> nextDueMs() const;
    // Drops what waits for a channel that is no longer set.
    void keepOnly(const std::vector<NotifyChannel>& channels);
    void delivered(quint64 id);
    // Returns whether the entry waits for another try; false: it was given up and removed.
    bool failed(quint64 id, const QString& answer, qint64 nowMs);

private:
    QString m_path;
    RetrySchedule m_schedule;
    std::vector<Entry> m_entries;
    quint64 m_nextId = 1;
};
