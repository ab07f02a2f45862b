#pragma once

#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

class QThread;

// The one kind of long-lived worker thread of the program: it runs a body on a thread of its own
// until the body returns, and is stopped and joined by its owner (stop(), or at the latest its
// destructor), so that no worker outlives what it uses or main(). The body is handed a
// std::stop_token. A body that works in a loop looks at the token; one that waits for something
// of its own waits on a std::condition_variable_any with the token, which wakes it when a stop is
// requested; one that only pauses between rounds calls waitForStop. A body whose work comes as
// events (a QObject moved to thread()) calls runEventLoop, which returns when a stop is
// requested.
class WorkerThread {
public:
    using Body = std::function<void(std::stop_token)>;

    // name is the thread's name, as debuggers and the system's process list show it.
    explicit WorkerThread(const QString& name);
    // Stops the worker and waits for it.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Runs body on the worker's thread. Only while the worker is not running.
    void start(Body body);
    // Asks the body to end and returns at once: the token says so, waits on it wake and the
    // event loop quits.
    void requestStop();
    // Asks the body to end and waits until it has; nothing of the body runs after it returns.
    // Does nothing for a worker that has not been started.
    void stop();
    bool isRunning() const;

    // On the worker's thread: waits up to timeout; true when a stop was requested meanwhile.
    bool waitForStop(std::chrono::milliseconds timeout);
    // On the worker's thread: runs its event loop until a stop is requested, also one requested
    // before the loop began.
    void runEventLoop();
    // The thread objects are moved to whose calls a running event loop serves.
    QThread* thread() const;

private:
    class Thread;

    std::unique_ptr<Thread> m_thread;
    std::stop_source m_stop;
    std::mutex m_pauseMutex;
    std::condition_variable_any m_pause;
};
