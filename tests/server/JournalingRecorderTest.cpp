#include "session/JournalingRecorder.h"
#include "Isql.h"
#include "QtPrinting.h"
#include "ServerFixture.h"
#include "datafile/SignalRows.h"
#include "session/JournalFile.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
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
        ASSERT_TRUE(eventually([&] { return !recorder.status().reachable; }));
        EXPECT_EQ(recorder.status().waiting, 30);
        EXPECT_FALSE(recorder.status().problem.contains(kCredentials.password));
        ASSERT_TRUE(QFile::copy(m_journal, m_journal + ".seen"));
        EXPECT_EQ(JournalFile(m_journal + ".seen").waiting(), 30);

        ASSERT_TRUE(m_server.start()) << m_server.problem().toStdString();
        append(recorder, 51, 55);
        ASSERT_TRUE(recorder.waitUntilWritten(kWriteTimeout));
        const RecorderStatus status = recorder.status();
        EXPECT_TRUE(status.reachable);
        EXPECT_EQ(status.recorded, 55);
        std::lock_guard lock(seenMutex);
        EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const RecorderStatus& each) {
            return !each.reachable && each.waiting > 0;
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
