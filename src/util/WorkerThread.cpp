#include "util/WorkerThread.h"

#include <QThread>

// A QThread underneath, so that a worker can also run an event loop for the objects that live on it
// (the serial port needs one); the other bodies simply run on it.
class WorkerThread::Thread : public QThread {
public:
    Body body;
    std::stop_token stop;

    int runEventLoop() { return exec(); }

protected:
    void run() override { body(stop); }
};

WorkerThread::WorkerThread(const QString& name) : m_thread(std::make_unique<Thread>()) {
    m_thread->setObjectName(name);
}

WorkerThread::~WorkerThread() {
    stop();
}

void WorkerThread::start(Body body) {
    Q_ASSERT(!m_thread->isRunning());
    m_stop = std::stop_source();
    m_thread->stop = m_stop.get_token();
    m_thread->body = std::move(body);
    m_thread->start();
}

void WorkerThread::requestStop() {
    m_stop.request_stop();
    // Also before the loop has begun: QThread remembers it, and the loop then ends at once.
    m_thread->quit();
}

void WorkerThread::stop() {
    requestStop();
    m_thread->wait();
}

bool WorkerThread::isRunning() const {
    return m_thread->isRunning();
}

bool WorkerThread::waitForStop(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_pauseMutex);
    return m_pause.wait_for(lock, m_thread->stop, timeout,
                            [this] { return m_thread->stop.stop_requested(); });
}

void WorkerThread::runEventLoop() {
    Q_ASSERT(QThread::currentThread() == m_thread.get());
    m_thread->runEventLoop();
}

QThread* WorkerThread::thread() const {
    return m_thread.get();
}
