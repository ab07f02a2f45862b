#include "datafile/CallWatch.h"

CallWatch::CallWatch(std::function<void()> cut) : m_cut(std::move(cut)) {
    m_thread.start([this](std::stop_token stop) { run(stop); });
}

CallWatch::~CallWatch() {
    m_thread.stop();
}

void CallWatch::arm(std::chrono::milliseconds limit) {
    {
        std::lock_guard lock(m_mutex);
        m_limit = limit;
        m_deadline = std::chrono::steady_clock::now() + limit;
        m_cutMade = false;
    }
    m_changed.notify_all();
}

bool CallWatch::disarm() {
    std::lock_guard lock(m_mutex);
    m_deadline.reset();
    return m_cutMade;
}

void CallWatch::cutNow() {
    {
        std::lock_guard lock(m_mutex);
        if (!m_deadline)
            return;
        m_deadline = std::chrono::steady_clock::now();
    }
    m_changed.notify_all();
}

void CallWatch::suspend() {
    // A day stands for no deadline: the largest time point would overflow the waits below.
    constexpr std::chrono::hours kNoDeadline{24};
    {
        std::lock_guard lock(m_mutex);
        if (!m_deadline)
            return;
        m_deadline = std::chrono::steady_clock::now() + kNoDeadline;
    }
    m_changed.notify_all();
}

void CallWatch::resume() {
    {
        std::lock_guard lock(m_mutex);
        if (!m_deadline)
            return;
        m_deadline = std::chrono::steady_clock::now() + m_limit;
    }
    m_changed.notify_all();
}

void CallWatch::run(std::stop_token stop) {
    std::unique_lock lock(m_mutex);
    while (!stop.stop_requested()) {
        if (!m_deadline || m_cutMade) {
            m_changed.wait(lock, stop, [&] { return m_deadline && !m_cutMade; });
            continue;
        }
        const auto deadline = *m_deadline;
        if (m_changed.wait_until(lock, stop, deadline, [&] { return m_deadline != deadline; }))
            continue;
        if (stop.stop_requested() || m_deadline != deadline)
            continue;
        // The cut runs under the lock, so that the call cannot end and another begin meanwhile.
        m_cutMade = true;
        m_cut();
    }
}
