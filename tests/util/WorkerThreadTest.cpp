#include "util/WorkerThread.h"

#include "util/SanitizerHandOver.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Far longer than any step here takes, so that a slow machine does not fail the tests; a body that
// misses its stop request holds a test up this long.
constexpr auto kGenerous = 10s;

// Waits until flag is set or kGenerous passes; returns the flag.
bool eventually(const std::atomic<bool>& flag) {
    const auto deadline = std::chrono::steady_clock::now() + kGenerous;
    while (!flag && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    return flag;
}

} // namespace

TEST(WorkerThread, RunsTheBodyOnAThreadOfItsOwn) {
    WorkerThread worker("test");
    std::thread::id bodyThread;
    std::atomic<bool> ran{false};
    worker.start([&](std::stop_token) {
        bodyThread = std::this_thread::get_id();
        ran = true;
    });
    ASSERT_TRUE(eventually(ran));
    worker.stop();
    EXPECT_NE(bodyThread, std::this_thread::get_id());
    EXPECT_FALSE(worker.isRunning());
}

TEST(WorkerThread, TheBodySeesTheStopRequestAndStopWaitsForIt) {
    WorkerThread worker("test");
    std::atomic<bool> running{false};
    std::atomic<bool> ended{false};
    worker.start([&](std::stop_token stop) {
        running = true;
        while (!stop.stop_requested())
            std::this_thread::sleep_for(1ms);
        ended = true;
    });
    ASSERT_TRUE(eventually(running));
    EXPECT_TRUE(worker.isRunning());
    worker.stop();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(worker.isRunning());
}

TEST(WorkerThread, StopWakesABodyThatWaits) {
    WorkerThread pausing("test");
    std::atomic<bool> stopSeen{false};
    pausing.start([&](std::stop_token) { stopSeen = pausing.waitForStop(1h); });
    pausing.stop();
    EXPECT_TRUE(stopSeen);

    WorkerThread waiting("test");
    std::mutex mutex;
    std::condition_variable_any changed;
    std::atomic<bool> woken{false};
    waiting.start([&](std::stop_token stop) {
        std::unique_lock lock(mutex);
        changed.wait(lock, stop, [] { return false; });
        woken = true;
    });
    waiting.stop();
    EXPECT_TRUE(woken);
}

TEST(WorkerThread, APauseWithoutStopRequestEndsAfterItsTime) {
    WorkerThread worker("test");
    std::atomic<bool> stopSeen{true};
    std::atomic<bool> ended{false};
    worker.start([&](std::stop_token) {
        stopSeen = worker.waitForStop(1ms);
        ended = true;
    });
    ASSERT_TRUE(eventually(ended));
    EXPECT_FALSE(stopSeen);
}

TEST(WorkerThread, TheDestructorJoinsTheBody) {
    std::atomic<bool> running{false};
    std::atomic<bool> ended{false};
    {
        WorkerThread worker("test");
        worker.start([&](std::stop_token stop) {
            running = true;
            while (!stop.stop_requested())
                std::this_thread::sleep_for(1ms);
            // Still at work after the request: the destructor must wait for this.
            std::this_thread::sleep_for(50ms);
            ended = true;
        });
        ASSERT_TRUE(eventually(running));
    }
    EXPECT_TRUE(ended);
}

TEST(WorkerThread, AnEventLoopServesItsObjectsUntilStopped) {
    int argc = 1;
    char name[] = "util_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);

    WorkerThread worker("test");
    std::atomic<bool> objectGone{false};
    // As the serial port's reader: moved to the worker, and gone with its loop.
    auto* onWorker = new QObject;
    onWorker->moveToThread(worker.thread());
    QObject::connect(worker.thread(), &QThread::finished, onWorker, &QObject::deleteLater);
    QObject::connect(onWorker, &QObject::destroyed, [&] { objectGone = true; });
    std::atomic<bool> loopEnded{false};
    worker.start([&](std::stop_token) {
        worker.runEventLoop();
        loopEnded = true;
    });
    QThread* servedOn = nullptr;
    QMetaObject::invokeMethod(onWorker, handOver([&] { servedOn = QThread::currentThread(); }),
                              Qt::BlockingQueuedConnection);
    EXPECT_EQ(servedOn, worker.thread());
    worker.stop();
    EXPECT_TRUE(loopEnded);
    EXPECT_TRUE(objectGone);

    // A stop requested before the loop begins ends it as soon as it does.
    std::atomic<bool> mayLoop{false};
    loopEnded = false;
    worker.start([&](std::stop_token) {
        while (!mayLoop)
            std::this_thread::sleep_for(1ms);
        worker.runEventLoop();
        loopEnded = true;
    });
    worker.requestStop();
    mayLoop = true;
    worker.stop();
    EXPECT_TRUE(loopEnded);
}
