#pragma once

#include <QPromise>
#include <QtGlobal>
#include <atomic>
#include <exception>

// Thrown out of a long piece of work when the operator asked to stop it; whoever started the work
// catches it and says nothing, since nothing went wrong.
class WorkCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "The work was cancelled"; }
};

// What a long piece of work running on a worker thread shares with the window that shows it: the
// readings done and expected, read by the window at any time, and the operator's wish to stop,
// looked at by the work between readings.
class WorkProgress {
public:
    // Readings between two looks at the cancel flag: often enough that Cancel feels immediate,
    // rarely enough that the row loops do not notice the atomic load.
    static constexpr qint64 kCheckInterval = 1000;

    void setTotal(qint64 readings) { m_total.store(readings, std::memory_order_relaxed); }
    qint64 total() const { return m_total.load(std::memory_order_relaxed); }
    qint64 done() const { return m_done.load(std::memory_order_relaxed); }
    // A work that passes over the readings more than once counts each pass from zero.
    void beginPass() { m_done.store(0, std::memory_order_relaxed); }

    // Counts readings done, from the working thread only; throws WorkCancelled, at most
    // kCheckInterval readings after Cancel was asked for.
    void advance(qint64 readings = 1) {
        m_done.store(m_done.load(std::memory_order_relaxed) + readings, std::memory_order_relaxed);
        m_sinceCheck += readings;
        if (m_sinceCheck >= kCheckInterval) {
            m_sinceCheck = 0;
            throwIfCancelled();
        }
    }
    void throwIfCancelled() const {
        if (cancelled())
            throw WorkCancelled();
    }

    // From any thread.
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    // On the working thread: the job's promise is only known there.
    bool cancelled() const {
        return m_cancelled.load(std::memory_order_relaxed) || (m_promise && m_promise->isCanceled());
    }
    // Work run as a job of its own also stops when the job's future is cancelled. Set before the
    // work starts, on the working thread; the promise lives as long as the work.
    void followCancel(const QPromise<void>* promise) { m_promise = promise; }

private:
    std::atomic<qint64> m_total{0};
    std::atomic<qint64> m_done{0};
    std::atomic<bool> m_cancelled{false};
    const QPromise<void>* m_promise = nullptr;
    qint64 m_sinceCheck = 0;
};
