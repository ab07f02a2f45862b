// Reading a file on a server that stops answering (frozen: connections neither refused nor
// answered) while the page reads it for the first time.
#include "ServerFixture.h"

#include "WaitUntil.h"

#include "session/FileFollower.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThreadPool>
#include <algorithm>
#include <future>

namespace {

using FollowingThroughServer = ServerTest;

// More rows than the first batches that may be on their way to the page at once, so that the
// reader, let go on, has to ask the server for more.
constexpr int kRows = 300000;

// Generous, since the batches come as fast as the engine reads them, and that is many times slower
// under a sanitizer; bounded, so a reader that never sends fails the test.
constexpr int kBatchWaitMs = 120000;

// A follower whose page never takes a batch until told: the reader waits with four batches on
// their way, and goes on fetching when one is taken.
struct HeldFollower {
    HeldFollower(QThreadPool& pool, const QString& file)
        : follower(pool, file, kServerCredentials, LifeSettings{}, false) {
        QObject::connect(&follower, &FileFollower::batchRead, &follower, [this] {
            if (++batches == 1)
                sinceFirst.start();
            else if (batches == 4)
                threeFetchesMs = sinceFirst.elapsed();
        });
        QObject::connect(&follower, &FileFollower::readFailed, &follower,
                         [this](const QString& message) { failure = message; });
        follower.start();
    }
    // Lets the reader fetch one more batch from a server that no longer answers.
    bool freezeAndLetGoOn(FirebirdServer& server) {
        if (!waitUntil([&] { return batches == 4; }, kBatchWaitMs))
            return false;
        // The fifth batch is fetched meanwhile, in about a third of the time the three before the
        // fourth took (slower under a sanitizer); the reader then waits for the page.
        const QDeadlineTimer fetched(std::max<qint64>(1500, threeFetchesMs));
        while (!fetched.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (batches != 4)
            return false;
        server.freeze();
        follower.batchTaken();
        return waitUntil([&] { return batches == 5; }, kBatchWaitMs);
    }

    FileFollower follower;
    int batches = 0;
    QElapsedTimer sinceFirst;
    qint64 threeFetchesMs = 0;
    QString failure;
};

} // namespace

TEST_F(FollowingThroughServer, aFirstReadWaitingOnAFrozenServerEndsAtItsLimitAndAtOnceOnStop) {
    int argc = 1;
    char name[] = "server_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    QThreadPool pool;
    const QString file = newDataFile("long.fdb");
    connectTo(file)->executeDirect(QString("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO "
                                           "BEGIN INSERT INTO SIGNALS VALUES (46000 + :I / 86400.0, 1, 2, 3, "
                                           "4, 5); I = I + 1; END END")
                                       .arg(kRows));

    {
        HeldFollower held(pool, file);
        ASSERT_TRUE(held.freezeAndLetGoOn(m_server)) << held.batches;
        const QDeadlineTimer deadline(30000);
        while (held.failure.isEmpty() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_TRUE(held.failure.contains("server not answering")) << held.failure.toStdString();
        m_server.resume();
    }

    HeldFollower held(pool, file);
    ASSERT_TRUE(held.freezeAndLetGoOn(m_server)) << held.batches;
    auto stopped = std::async(std::launch::async, [&] { held.follower.stop(); });
    const bool returned = stopped.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    m_server.resume();
    EXPECT_TRUE(returned) << "stopping waited for the frozen server";
}
