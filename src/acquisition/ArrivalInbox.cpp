#include "acquisition/ArrivalInbox.h"

bool ArrivalInbox::push(QByteArray chars, double moment) {
    const std::lock_guard lock(m_mutex);
    m_waiting.arrivals.push_back(Arrival{std::move(chars), moment});
    return wakeNeeded();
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

void ArrivalInbox::clear() {
    const std::lock_guard lock(m_mutex);
    m_waiting = Taken{};
}

bool ArrivalInbox::wakeNeeded() {
    return !std::exchange(m_wakePending, true);
}
