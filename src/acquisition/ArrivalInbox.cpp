#include "acquisition/ArrivalInbox.h"

#include <algorithm>

bool ArrivalInbox::push(QByteArray chars, double moment) {
    qint64 lineEnds = std::count(chars.cbegin(), chars.cend(), '\r');
    const std::lock_guard lock(m_mutex);
    if (wouldPassLimits(chars.size(), lineEnds)) {
        m_backlog.droppedLineEnds += lineEnds;
        if (std::exchange(m_dropping, true))
            return false;
        // Ends whatever line was begun before the drop: too short then, it is not read, unless it lacked
        // only its carriage return.
        chars = QByteArray(1, '\r');
        lineEnds = 1;
    } else {
        m_dropping = false;
    }
    m_backlog.chars += chars.size();
    m_backlog.lineEnds += lineEnds;
    m_waiting.arrivals.push_back(Arrival{std::move(chars), moment});
    return wakeNeeded();
}

bool ArrivalInbox::wouldPassLimits(qint64 chars, qint64 lineEnds) const {
    return m_backlog.chars + chars > m_limits.chars || m_backlog.lineEnds + lineEnds > m_limits.lineEnds;
}

bool ArrivalInbox::markLost() {
    const std::lock_guard lock(m_mutex);
    m_waiting.lost = true;
    return wakeNeeded();
}

ArrivalInbox::Taken ArrivalInbox::takeAll() {
    const std::lock_guard lock(m_mutex);
    m_wakePending = false;
    return std::exchange(m_waiting, Taken{});
}

void ArrivalInbox::worked(qint64 chars, qint64 lineEnds) {
    const std::lock_guard lock(m_mutex);
    m_backlog.chars = std::max<qint64>(0, m_backlog.chars - chars);
    m_backlog.lineEnds = std::max<qint64>(0, m_backlog.lineEnds - lineEnds);
}

ArrivalInbox::Backlog ArrivalInbox::backlog() const {
    const std::lock_guard lock(m_mutex);
    return m_backlog;
}

void ArrivalInbox::clear() {
    const std::lock_guard lock(m_mutex);
    m_waiting = Taken{};
    m_backlog = Backlog{};
    m_dropping = false;
}

bool ArrivalInbox::wakeNeeded() {
    return !std::exchange(m_wakePending, true);
}
