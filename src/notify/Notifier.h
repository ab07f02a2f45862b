#pragma once

#include "notify/Delivery.h"
#include "notify/EventThrottle.h"
#include "notify/NotifySettings.h"
#include "notify/Outbox.h"
#include "session/TesterEvent.h"
#include "util/WorkerThread.h"

#include <QObject>
#include <QString>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>

class QTimer;

// Sends the testers' events where [Notify] says, for the window and kandelo-cli record alike.
// Events are taken on the owner's thread and only queued there: the delivery runs on a worker of
// its own, so a slow or absent receiver never holds up a reading. A message that cannot be
// delivered waits in the outbox file and is tried again with growing waits for a day, also after a
// restart; the first failure of a channel is said once (deliveryFailed), and nothing stops.
class Notifier : public QObject {
    Q_OBJECT
public:
    // outboxPath: the outbox file, in the configuration folder; empty keeps it in memory.
    Notifier(NotifySettings settings, const QString& outboxPath, RetrySchedule schedule = {},
             qint64 throttleMs = EventThrottle::kIntervalMs, QObject* parent = nullptr);
    ~Notifier() override;

    const NotifySettings& settings() const { return m_settings; }
    // Whether anything is sent at all.
    bool isActive() const;
    // An event of tester number `tester`, whose data file has the display name `file`.
    void notify(const TesterEvent& event, int tester, const QString& file);
    // Where a desktop notification goes (Desktop=1), on the owner's thread; the window sets it.
    void setDesktopSink(std::function<void(const Notification&)> sink) { m_desktopSink = std::move(sink); }
    // Messages in the outbox, waiting for their first or next try.
    int waiting() const;
    // What the outbox file said when it was read or written badly; empty when all is well.
    QString outboxProblem() const;

    // The outbox file's name beside a Config.ini. owner tells apart the programs that share one
    // Config.ini (the window, and kandelo-cli record for each port), so none sends or overwrites
    // another's messages; empty for the window.
    static QString outboxPathFor(const QString& configFile, const QString& owner = QString());

signals:
    // A channel could not deliver a message (said once until it delivers again), or a message was
    // given up after a day; message names the channel and the receiver's answer.
    void deliveryFailed(const QString& message);
    // A channel delivers again after it had failed.
    void deliveryRestored(const QString& message);

private:
    void queue(const Notification& notification);
    void flushHeldBack();
    void deliverLoop(std::stop_token stop);
    // On the owner's thread: what a try at the worker gave.
    void noteResult(NotifyChannel channel, const DeliveryResult& result, bool givenUp);

    const NotifySettings m_settings;
    EventThrottle m_throttle;
    QTimer* m_flushTimer;
    std::function<void(const Notification&)> m_desktopSink;
    std::set<NotifyChannel> m_failing;

    mutable std::mutex m_mutex;
    std::condition_variable_any m_wake;
    Outbox m_outbox;
    bool m_added = false;
    QString m_outboxProblem;
    WorkerThread m_worker;
};
