#include "util/StopSignals.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs the event loop until `received` has come `count` times, or 10 s have passed.
int receivedAfter(StopSignals& stopSignals, const std::function<void()>& raise, int count) {
    int received = 0;
    const QMetaObject::Connection connection =
        QObject::connect(&stopSignals, &StopSignals::received, [&] { ++received; });
    raise();
    const QDeadlineTimer deadline(10000);
    while (received < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    // A second request that came late would show now.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    QObject::disconnect(connection);
    return received;
}

} // namespace

TEST(StopSignals, TermAndIntReachTheEventLoopAndTheEarlierHandlersComeBack) {
    int argc = 1;
    char name[] = "util_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    // What the process did before: ignore them.
    std::signal(SIGTERM, SIG_IGN);
    std::signal(SIGINT, SIG_IGN);
    {
        StopSignals stopSignals;
        EXPECT_EQ(receivedAfter(
                      stopSignals, [] { std::raise(SIGTERM); }, 1),
                  1);
        EXPECT_EQ(receivedAfter(
                      stopSignals, [] { std::raise(SIGINT); }, 1),
                  1);
        EXPECT_THROW(StopSignals second, std::exception) << "one at a time";
    }
    struct sigaction now {};
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    // Taken again after the first went.
    {
        StopSignals again;
        EXPECT_EQ(receivedAfter(
                      again, [] { std::raise(SIGTERM); }, 1),
                  1);
    }
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}
