#include "session/BackgroundJob.h"

#include "util/SanitizerHandOver.h"

#include <QThreadPool>
#include <QtConcurrent>
#include <optional>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The work gives way to the threads that stamp and record the readings of running testers: on a
// busy machine a worker of equal weight would delay them. A niceness of its own for this thread
// only (Linux keeps one per thread), put back when the work ends, since pool threads are reused.
class YieldingToReadings {
public:
    YieldingToReadings()
        : m_thread(static_cast<id_t>(::syscall(SYS_gettid))),
          m_before(::getpriority(PRIO_PROCESS, m_thread)) {
        ::setpriority(PRIO_PROCESS, m_thread, m_before + 10);
    }
    ~YieldingToReadings() { ::setpriority(PRIO_PROCESS, m_thread, m_before); }
    YieldingToReadings(const YieldingToReadings&) = delete;
    YieldingToReadings& operator=(const YieldingToReadings&) = delete;

private:
    id_t m_thread;
    int m_before;
};

} // namespace

BackgroundJob::BackgroundJob(QThreadPool& pool, QObject* parent) : QObject(parent), m_pool(pool) {
    connect(&m_watcher, &QFutureWatcher<void>::finished, this, &BackgroundJob::finished);
}

BackgroundJob::~BackgroundJob() {
    if (!isRunning())
        return;
    cancel();
    m_watcher.waitForFinished();
}

void BackgroundJob::start(Work work, Weight weight) {
    m_state = std::make_shared<State>();
    m_watcher.setFuture(QtConcurrent::run(
        &m_pool, [state = m_state, work = std::move(work), weight](QPromise<void>& promise) {
            std::optional<YieldingToReadings> yielding;
            if (weight == Weight::BelowReadings)
                yielding.emplace();
            state->progress->followCancel(&promise);
            try {
                work(*state->progress);
                state->completed = true;
            } catch (const WorkCancelled&) {
                // Cancelled: neither completed nor failed.
            } catch (...) {
                state->failure = std::current_exception();
            }
            state->progress->followCancel(nullptr);
            state->ended.store(true, std::memory_order_release);
            // Finished here rather than once this returns, so that telling the watcher is a post
            // made under QueuedPost.
            const QueuedPost posting;
            promise.finish();
        }));
}

void BackgroundJob::cancel() {
    m_watcher.future().cancel();
}

const BackgroundJob::State& BackgroundJob::endedState() const {
    // A job cancelled before its work began never ran it and never sets the flag: nothing was
    // written then.
    (void)m_state->ended.load(std::memory_order_acquire);
    return *m_state;
}

BackgroundJob::Outcome BackgroundJob::outcome() const {
    const State& state = endedState();
    if (state.failure)
        return Outcome::Failed;
    // A job cancelled before its work began never ran it: that is cancelled too.
    return state.completed ? Outcome::Completed : Outcome::Cancelled;
}

void BackgroundJob::rethrowFailure() const {
    const State& state = endedState();
    if (state.failure)
        std::rethrow_exception(state.failure);
}
