#include "session/JournalingRecorder.h"
#include "Isql.h"
#include "QtPrinting.h"
#include "ServerFixture.h"
#include "datafile/SignalRows.h"
#include "session/JournalFile.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <future>
#include <gtest/gtest.h>

namespace {

const DbCredentials& kCredentials = kServerCredentials;
const std::chrono::seconds kWriteTimeout{30};

SignalRow numbered(int number) {
    return {46000 + number / 86400.0, {QString::number(number), "1", "2", "3", "4"}};
}

class RecordingThroughServer : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        m_file = newDataFile("run.fdb");
        m_journal = m_journalFolder.filePath("run.journal");
    }
    void append(JournalingRecorder& recorder, int first, int last) {
        for (int number = first; number <= last; ++number) {
            const SignalRow row = numbered(number);
            recorder.appendReading(row.time, row.values);
        }
    }
    // The first value of every row, in the file's own order, read by isql-fb.
    QStringList recordedNumbers() {
        QStringList numbers;
        for (const QString& line :
             isql(m_file, "SELECT 'ROW', SIGNAL_1 FROM SIGNALS;", kCredentials.password)) {
            if (line.startsWith("ROW"))
                numbers << QString::number(line.mid(3).trimmed().toDouble());
        }
        return numbers;
    }
    static QStringList range(int first, int last) {
        QStringList numbers;
        for (int number = first; number <= last; ++number)
            numbers << QString::number(number);
        return numbers;
    }

    QTemporaryDir m_journalFolder;
    QString m_file;
    QString m_journal;
};

// The recorder logs in as a user of its own, whose rights on SIGNALS the file's owner can take away.
class RecordingWithRights : public RecordingThroughServer {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.addUser(kRecorderLogin.user, kRecorderLogin.password))
            << m_server.problem().toStdString();
        RecordingThroughServer::SetUp();
        ownerSays("GRANT SELECT, INSERT ON SIGNALS TO USER RECORDER;");
    }
    // Statements of the file's owner; they print nothing when they work.
    void ownerSays(const QString& statements) {
        EXPECT_EQ(isql(m_file, statements + " COMMIT;", kCredentials.password), QStringList());
    }

    const DbCredentials kRecorderLogin{"RECORDER", "tallow"};
};

} // namespace

TEST_F(RecordingThroughServer, keepsReadingsWhileTheServerIsAwayAndWritesThemInOrderWhenItIsBack) {
    {
        std::vector<RecorderStatus> seen;
        std::mutex seenMutex;
        JournalingRecorder recorder(m_file, kCredentials, m_journal, [&](const RecorderStatus& status) {
            std::lock_guard lock(seenMutex);
            seen.push_back(status);
        });
        append(recorder, 1, 20);
        ASSERT_TRUE(recorder.waitUntilWritten(kWriteTimeout));

        m_server.stop();
        append(recorder, 21, 50);
        ASSERT_TRUE(
            eventually([&] { return recorder.status().delivery == RecorderStatus::Delivery::Unreachable; }));
        EXPECT_EQ(recorder.status().waiting, 30);
        EXPECT_FALSE(recorder.status().problem.contains(kCredentials.password));
        ASSERT_TRUE(QFile::copy(m_journal, m_journal + ".seen"));
        EXPECT_EQ(JournalFile(m_journal + ".seen").waiting(), 30);

        ASSERT_TRUE(m_server.start()) << m_server.problem().toStdString();
        append(recorder, 51, 55);
        ASSERT_TRUE(recorder.waitUntilWritten(kWriteTimeout));
        const RecorderStatus status = recorder.status();
        EXPECT_TRUE(status.writing());
        EXPECT_EQ(status.recorded, 55);
        std::lock_guard lock(seenMutex);
        EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const RecorderStatus& each) {
            return !each.writing() && each.waiting > 0;
        }));
    }
    EXPECT_EQ(recordedNumbers(), range(1, 55));
    EXPECT_EQ(JournalFile(m_journal).waiting(), 0);
}

// The readings of a recorder killed while they wait are written by the next one, each once.
TEST_F(RecordingThroughServer, aKilledRecorderLosesNothing) {
    auto runChild = [&](int first, int count) {
        auto child = std::make_unique<QProcess>();
        child->start(JOURNAL_CHILD, {m_file, m_journal, QString::number(first), QString::number(count)});
        EXPECT_TRUE(child->waitForReadyRead(30000));
        EXPECT_EQ(child->readLine().trimmed(), "appended");
        return child;
    };
    auto child = runChild(1, 10);
    ASSERT_TRUE(eventually([&] { return recordedNumbers() == range(1, 10); }));
    child->kill();
    child->waitForFinished(5000);

    m_server.stop();
    child = runChild(11, 25);
    ::kill(static_cast<pid_t>(child->processId()), SIGKILL);
    child->waitForFinished(5000);

    ASSERT_TRUE(m_server.start()) << m_server.problem().toStdString();
    {
        JournalingRecorder recorder(m_file, kCredentials, m_journal);
        EXPECT_EQ(recorder.waitingAtStart(), 25);
        ASSERT_TRUE(recorder.waitUntilWritten(kWriteTimeout));
    }
    EXPECT_EQ(recordedNumbers(), range(1, 35));
}

// A crash between a commit and emptying the journal leaves readings in both: they are written once.
TEST_F(RecordingThroughServer, readingsAlreadyInTheFileAreNotWrittenAgain) {
    {
        JournalFile journal(m_journal);
        for (int number = 1; number <= 6; ++number)
            journal.append(numbered(number));
    }
    SignalRows::insert(*connectTo(m_file), {numbered(1), numbered(2), numbered(3), numbered(4)});
    {
        JournalingRecorder recorder(m_file, kCredentials, m_journal);
        EXPECT_EQ(recorder.waitingAtStart(), 6);
        ASSERT_TRUE(recorder.waitUntilWritten(kWriteTimeout));
        EXPECT_EQ(recorder.status().recorded, 2);
    }
    EXPECT_EQ(recordedNumbers(), range(1, 6));
}

// A file that refuses rows for a reason of its own (here a right taken away) keeps nothing from the
// journal: the readings wait, are tried again, and arrive once each when the file takes them again.
TEST_F(RecordingWithRights, readingsTheFileRefusesWaitAndArriveOnceWhenItTakesThemAgain) {
    {
        JournalingRecorder recorder(m_file, kRecorderLogin, m_journal);
        append(recorder, 1, 10);
        ASSERT_TRUE(recorder.waitUntilWritten(kWriteTimeout));

        // A right taken away counts from the next attachment on: the owner also ends the
        // recorder's, as an administrator would.
        ownerSays("REVOKE INSERT ON SIGNALS FROM USER RECORDER; COMMIT; "
                  "DELETE FROM MON$ATTACHMENTS WHERE MON$USER = 'RECORDER';");
        append(recorder, 11, 30);
        ASSERT_TRUE(eventually([&] {
            return recorder.status().delivery == RecorderStatus::Delivery::Refused;
        })) << recorder.status().problem.toStdString();
        // Long enough for a few attempts, each refused.
        QThread::sleep(3);
        RecorderStatus status = recorder.status();
        EXPECT_EQ(status.waiting, 20);
        EXPECT_EQ(status.rejected, 0);
        EXPECT_TRUE(status.problem.contains("may not use this table")) << status.problem.toStdString();
        EXPECT_EQ(status.waitingNotice(), "data file refuses readings, 20 readings waiting");
        EXPECT_EQ(recordedNumbers(), range(1, 10));

        ownerSays("GRANT INSERT ON SIGNALS TO USER RECORDER;");
        append(recorder, 31, 35);
        ASSERT_TRUE(recorder.waitUntilWritten(kWriteTimeout));
        status = recorder.status();
        EXPECT_TRUE(status.writing());
        EXPECT_EQ(status.recorded, 35);
        EXPECT_EQ(status.rejected, 0);
    }
    EXPECT_EQ(recordedNumbers(), range(1, 35));
}

// A value its column cannot take is the one reading no retry stores: it alone is dropped, counted
// and told, and the readings around it are written.
TEST_F(RecordingThroughServer, dropsOnlyAReadingWhoseValueTheColumnCannotTake) {
    JournalingRecorder recorder(m_file, kCredentials, m_journal);
    append(recorder, 1, 3);
    recorder.appendReading(numbered(4).time, {"4", "1", "999999999999", "3", "4"});
    append(recorder, 5, 6);
    ASSERT_TRUE(recorder.waitUntilWritten(kWriteTimeout));
    const RecorderStatus status = recorder.status();
    EXPECT_TRUE(status.writing());
    EXPECT_EQ(status.recorded, 5);
    EXPECT_EQ(status.rejected, 1);
    EXPECT_TRUE(
        status.rejectedNotice().startsWith("1 readings refused by the data file: A value does not fit"))
        << status.rejectedNotice().toStdString();
    EXPECT_EQ(recordedNumbers(), QStringList({"1", "2", "3", "5", "6"}));
}

// A server that stops answering (frozen: connections neither refused nor answered) is told apart
// from one that is gone, and holds up nobody: stopping the recorder returns while the server is
// still frozen, and the readings that waited are in the journal for the next start.
TEST_F(RecordingThroughServer, aServerThatStopsAnsweringIsToldAndHoldsUpNoStop) {
    auto recorder = std::make_unique<JournalingRecorder>(m_file, kCredentials, m_journal);
    append(*recorder, 1, 10);
    ASSERT_TRUE(recorder->waitUntilWritten(kWriteTimeout));

    m_server.freeze();
    append(*recorder, 11, 20);
    EXPECT_TRUE(eventually(
        [&] { return recorder->status().delivery == RecorderStatus::Delivery::NotAnswering; }, 20000))
        << recorder->status().problem.toStdString();
    EXPECT_EQ(recorder->status().waitingNotice(), "server not answering, 10 readings waiting");
    auto stopped = std::async(std::launch::async, [&] { recorder.reset(); });
    const bool returned = stopped.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    m_server.resume();
    ASSERT_TRUE(returned) << "stopping waited for the frozen server";
    EXPECT_EQ(JournalFile(m_journal).waiting(), 10);

    {
        JournalingRecorder next(m_file, kCredentials, m_journal);
        ASSERT_TRUE(next.waitUntilWritten(kWriteTimeout));
    }
    EXPECT_EQ(recordedNumbers(), range(1, 20));
}
