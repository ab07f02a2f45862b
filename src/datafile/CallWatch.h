#pragma once

#include "util/WorkerThread.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

// A time limit on one call at a time: while a call is under way (between arm and disarm) a thread
// of the watch's own waits for its deadline and, when it passes, makes the cut it was given, which
// ends the call from outside (for a call waiting on a server: its connection is cut).
class CallWatch {
public:
    explicit CallWatch(std::function<void()> cut);
    ~CallWatch();
    CallWatch(const CallWatch&) = delete;
    CallWatch& operator=(const CallWatch&) = delete;

    // A call begins that may take up to limit.
    void arm(std::chrono::milliseconds limit);
    // The call is over; true when it was cut meanwhile.
    bool disarm();
    // Cuts the call under way at once, from any thread; nothing when none is.
    void cutNow();
    // The call waits on something that may take long by its nature: no deadline until resume, which
    // gives it the whole limit again. cutNow still cuts it meanwhile.
    void suspend();
    void resume();

private:
    void run(std::stop_token stop);

    const std::function<void()> m_cut;
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
    std::chrono::milliseconds m_limit{0};
    bool m_cutMade = false;
    WorkerThread m_thread{"callWatch"};
};
