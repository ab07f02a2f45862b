/*
 * Takes events on the owner's thread, filters and throttles them, hands each to the desktop sink
 * and adds one outbox entry per outbox channel. A worker runs deliverLoop: it sleeps on m_wake
 * until an entry is due or queue sets m_added, delivers with the mutex released, and then records
 * and saves each result. Results return through a queued call, where noteResult turns them into
 * signals. m_mutex guards the outbox, m_added and m_outboxProblem.
 */
#include "notify/Notifier.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

namespace {

// Held-back events are summed up within a minute of their interval's end.
constexpr int kFlushIntervalMs = 60 * 1000;
const char* const kOutboxName = "NotifyOutbox";

qint64 wallNow() {
    return QDateTime::currentMSecsSinceEpoch();
}

qint64 monotonicNow() {
    // Started on the first call; the throttle needs only differences between readings, and these
    // stay right across wall-clock changes.
    static QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}

} // namespace

Notifier::Notifier(NotifySettings settings, const QString& outboxPath, RetrySchedule schedule,
                   qint64 throttleMs, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_throttle(throttleMs),
      m_outbox(outboxPath, schedule), m_worker("notify") {
    m_flushTimer = new QTimer(this);
    // A quarter of the throttle interval, kept between 50 ms and a minute: the default ten minutes
    // gives 60000 ms, and a 100 ms interval gives 50 ms.
    m_flushTimer->setInterval(
        static_cast<int>(std::min<qint64>(kFlushIntervalMs, std::max<qint64>(throttleMs / 4, 50))));
    connect(m_flushTimer, &QTimer::timeout, this, &Notifier::flushHeldBack);
    // What an earlier run could not deliver goes out with this one's, by the channels still set.
    m_outboxProblem = m_outbox.load(wallNow());
    m_outbox.keepOnly(m_settings.outboxChannels());
    // With nothing to send and nothing left from before, neither the timer nor the worker starts.
    if (!isActive() && m_outbox.isEmpty())
        return;
    m_flushTimer->start();
    m_worker.start([this](std::stop_token stop) { deliverLoop(stop); });
}

Notifier::~Notifier() {
    // The worker is stopped before the final save, so no try changes the outbox while it is
    // written.
    m_worker.stop();
    // What was queued and not yet tried goes out at the next start.
    const std::lock_guard lock(m_mutex);
    // An outbox emptied during this run is still written when its file exists.
    if (!m_outbox.isEmpty() || QFileInfo::exists(m_outbox.path()))
        m_outbox.save();
}

QString Notifier::outboxPathFor(const QString& configFile, const QString& owner) {
    const QString name =
        owner.isEmpty() ? QString("%1.json").arg(kOutboxName) : QString("%1-%2.json").arg(kOutboxName, owner);
    return QFileInfo(configFile).absoluteDir().filePath(name);
}

bool Notifier::isActive() const {
    return !m_settings.outboxChannels().empty() || m_settings.has(NotifyChannel::Desktop);
}

int Notifier::waiting() const {
    const std::lock_guard lock(m_mutex);
    return static_cast<int>(m_outbox.entries().size());
}

QString Notifier::outboxProblem() const {
    const std::lock_guard lock(m_mutex);
    return m_outboxProblem;
}

void Notifier::notify(const TesterEvent& event, int tester, const QString& file) {
    // Events not chosen in Events= are dropped before the throttle, so they take no throttle
    // entry.
    if (!isActive() || !m_settings.sends(event.kind))
        return;
    if (const auto sent = m_throttle.offer(Notification::of(event, tester, file), monotonicNow()))
        queue(*sent);
}

void Notifier::flushHeldBack() {
    for (const Notification& summary : m_throttle.due(monotonicNow()))
        queue(summary);
}

void Notifier::queue(const Notification& notification) {
    if (m_desktopSink && m_settings.has(NotifyChannel::Desktop))
        m_desktopSink(notification);
    const auto channels = m_settings.outboxChannels();
    if (channels.empty())
        return;
    {
        const std::lock_guard lock(m_mutex);
        for (NotifyChannel channel : channels)
            m_outbox.add(channel, notification, wallNow());
        m_added = true;
    }
    m_wake.notify_all();
}

void Notifier::deliverLoop(std::stop_token stop) {
    std::unique_lock lock(m_mutex);
    while (!stop.stop_requested()) {
        const auto next = m_outbox.nextDueMs();
        // Besides a stop request, m_added is the only reason to wake early; the stop-token waits
        // return as soon as a stop is requested.
        const auto woken = [this] { return m_added; };
        if (!next) {
            m_wake.wait(lock, stop, woken);
        } else if (*next > wallNow()) {
            m_wake.wait_for(lock, stop, std::chrono::milliseconds(*next - wallNow()), woken);
        }
        // Cleared after each wake, so the next wait blocks until a later queue call sets it again.
        m_added = false;
        if (stop.stop_requested())
            break;
        const std::vector<Outbox::Entry> due = m_outbox.due(wallNow());
        for (const Outbox::Entry& entry : due) {
            if (stop.stop_requested())
                break;
            // The mutex is released during the slow delivery, so queue, waiting and outboxProblem
            // do not block on it.
            lock.unlock();
            const DeliveryResult result = deliver(m_settings, entry.channel, entry.notification, stop);
            lock.lock();
            // Cut short by the program's end: no failure of the receiver, and the message stays.
            if (stop.stop_requested())
                break;
            bool givenUp = false;
            if (result.delivered)
                m_outbox.delivered(entry.id);
            else
                givenUp = !m_outbox.failed(entry.id, result.answer, wallNow());
            m_outboxProblem = m_outbox.save();
            // noteResult runs on the owner's thread, where the signals are emitted and m_failing
            // is kept.
            QMetaObject::invokeMethod(
                this,
                [this, channel = entry.channel, result, givenUp] { noteResult(channel, result, givenUp); },
                Qt::QueuedConnection);
        }
        // The file also holds what was added while the others were tried.
        m_outboxProblem = m_outbox.save();
    }
}

void Notifier::noteResult(NotifyChannel channel, const DeliveryResult& result, bool givenUp) {
    const QString words = channelWords(channel);
    if (result.delivered) {
        if (m_failing.erase(channel) != 0)
            emit deliveryRestored(QString("notification by %1 delivered again").arg(words));
        return;
    }
    if (givenUp) {
        emit deliveryFailed(
            QString("notification by %1 given up after trying for a day: %2").arg(words, result.answer));
        return;
    }
    // insert succeeds only for the first failure, so repeated failures of one channel are reported
    // once until it delivers again.
    if (m_failing.insert(channel).second)
        emit deliveryFailed(
            QString("notification by %1 not delivered (%2); it waits in the outbox and is tried again")
                .arg(words, result.answer));
}
