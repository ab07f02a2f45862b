#pragma once

#include "util/WorkProgress.h"

#include <QFutureWatcher>
#include <QObject>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>

class QThreadPool;

// A one-off piece of work (an export, a report, reading a file's lamps) run on a thread of a pool
// while the owner's thread goes on. The work reports its progress and looks for Cancel through its
// WorkProgress; cancel() cancels the job's future, which the work sees there. finished is emitted
// on the owner's thread once the work has ended, however it ended. A job that goes while its work
// runs cancels it and waits for it, so the work never outlives what it was given.
class BackgroundJob : public QObject {
    Q_OBJECT
public:
    using Work = std::function<void(WorkProgress&)>;
    enum class Outcome { Completed, Cancelled, Failed };
    // Work that writes something the operator waits for at the end (an export, a report) gives
    // way to the threads that stamp and record running testers' readings; work that draws as it
    // goes (Open) keeps the weight it had as a thread of its own.
    enum class Weight { BelowReadings, Normal };

    explicit BackgroundJob(QThreadPool& pool, QObject* parent = nullptr);
    ~BackgroundJob() override;

    // One work at a time: the job must not be running.
    void start(Work work, Weight weight = Weight::BelowReadings);
    void cancel();
    bool isRunning() const { return m_watcher.isRunning(); }
    // Waits until the work has ended; finished still comes through the owner's event loop.
    void waitForFinished() { m_watcher.waitForFinished(); }
    // The running work's progress, read at any time.
    const WorkProgress& progress() const { return *m_state->progress; }

    // After finished.
    Outcome outcome() const;
    // Throws the work's error again, on the owner's thread; nothing when it did not fail.
    void rethrowFailure() const;

signals:
    void finished();

private:
    // What the work shares with the job; the work holds it too, so it outlives the job if need be.
    struct State {
        std::unique_ptr<WorkProgress> progress = std::make_unique<WorkProgress>();
        std::exception_ptr failure;
        bool completed = false;
        // Set last by the work's thread; the owner reads the outcome only after seeing it. The
        // future's own hand-over orders this too, but through locks that checking tools cannot see.
        std::atomic<bool> ended = false;
    };
    // The work's state once it has ended, as the work's thread left it.
    const State& endedState() const;

    QThreadPool& m_pool;
    std::shared_ptr<State> m_state = std::make_shared<State>();
    QFutureWatcher<void> m_watcher;
};
