// kandelo-cli record through what a long unattended run meets: a disk that fills up, and an
// instrument that goes away and comes back on the same link.
#include "FullDataFolder.h"
#include "QtPrinting.h"
#include "RecorderFixture.h"

#include "session/JournalFile.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace {

class RecordCommandRecovery : public RecorderTest {
protected:
    void SetUp() override { setUpRecording("recovery.fdb"); }

    void startSimulator(QProcess& simulator) {
        simulator.start(LAMPSIM_PATH, {"--link", m_folder.filePath("tester"), "--rate", "20"});
        ASSERT_TRUE(simulator.waitForReadyRead(10000));
    }
    // Waits until what the recorder printed so far holds text.
    bool printed(QProcess& recorder, const QString& text, int timeoutMs = 30000) {
        return eventually(
            [&] {
                recorder.waitForReadyRead(100);
                m_output += QString::fromUtf8(recorder.readAllStandardOutput());
                return m_output.contains(text);
            },
            timeoutMs);
    }
    void stopRecorder(QProcess& recorder) {
        ::kill(static_cast<pid_t>(recorder.processId()), SIGTERM);
        ASSERT_TRUE(recorder.waitForFinished(30000));
        m_output += QString::fromUtf8(recorder.readAllStandardOutput());
        EXPECT_EQ(recorder.exitStatus(), QProcess::NormalExit)
            << recorder.readAllStandardError().toStdString();
        EXPECT_EQ(recorder.exitCode(), 0);
    }
    // A recorder of the test's folder, so that its Data folder, which holds the journal, is the
    // test's too.
    QString ownProgram() {
        const QString program = m_folder.filePath("kandelo-cli");
        EXPECT_TRUE(QFile::copy(KANDELO_CLI, program));
        EXPECT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        return program;
    }
    // CPU seconds the process has used, user and system.
    static double cpuSeconds(const QProcess& process) {
        QFile stat(QString("/proc/%1/stat").arg(process.processId()));
        if (!stat.open(QIODevice::ReadOnly))
            return -1;
        const QList<QByteArray> fields = stat.readAll().split(')').last().simplified().split(' ');
        return (fields[11].toDouble() + fields[12].toDouble()) / sysconf(_SC_CLK_TCK);
    }

    QString m_output;
};

} // namespace

TEST_F(RecordCommandRecovery, keepsRunningThroughAFullDiskAndRecordsAgainOnceThereIsRoom) {
    const QString program = ownProgram();
    FullDataFolder data(m_folder.filePath("Data"));
    if (!data.mounted())
        GTEST_SKIP() << "a full disk needs a small file system of the test's own, which only root may mount";
    QProcess simulator;
    startSimulator(simulator);
    QProcess recorder;
    startRecorder(recorder, {"--status-every", "1"}, program);
    ASSERT_TRUE(eventually([&] { return signalRows() >= 20; }, 30000))
        << recorder.readAllStandardError().toStdString();

    // With the server away the readings pile up in the journal until the disk is full.
    const long rowsBefore = signalRows();
    m_server.stop();
    ASSERT_TRUE(printed(recorder, "server unreachable")) << m_output.toStdString();
    data.fill();
    ASSERT_TRUE(printed(recorder, "readings not recorded")) << m_output.toStdString();
    QThread::sleep(3);
    ASSERT_EQ(recorder.state(), QProcess::Running) << recorder.readAllStandardError().toStdString();

    data.release();
    EXPECT_TRUE(printed(recorder, "recording again")) << m_output.toStdString();
    ASSERT_TRUE(m_server.start()) << m_server.problem().toStdString();
    EXPECT_TRUE(printed(recorder, "server reachable again")) << m_output.toStdString();
    EXPECT_TRUE(eventually([&] { return signalRows() >= rowsBefore + 40; }, 30000));
    stopRecorder(recorder);
    // The readings before and after the full disk are each in the file once: their times only grow.
    const QStringList times = query("SELECT 'ROW', SIGNAL_TIME FROM SIGNALS;");
    for (int index = 1; index < times.size(); ++index)
        ASSERT_GE(times[index].toDouble(), times[index - 1].toDouble()) << index;
    simulator.terminate();
    simulator.waitForFinished(5000);
}

TEST_F(RecordCommandRecovery, reopensItsPortWhenTheInstrumentComesBackWithoutSpinningMeanwhile) {
    auto simulator = std::make_unique<QProcess>();
    startSimulator(*simulator);
    QProcess recorder;
    startRecorder(recorder);
    ASSERT_TRUE(eventually([&] { return signalRows() >= 20; }, 30000))
        << recorder.readAllStandardError().toStdString();

    // Killed: the link stays, pointing at a pty that is gone.
    ::kill(static_cast<pid_t>(simulator->processId()), SIGKILL);
    simulator->waitForFinished(5000);
    ASSERT_TRUE(printed(recorder, QString("ALARM port COM%1 lost").arg(kRecorderPort)))
        << m_output.toStdString();
    const double cpuBefore = cpuSeconds(recorder);
    QThread::sleep(4);
    // Waiting for the device is a look once in a while, not a loop.
    EXPECT_LT(cpuSeconds(recorder) - cpuBefore, 1.0);

    const long rowsWhileGone = signalRows();
    simulator = std::make_unique<QProcess>();
    startSimulator(*simulator);
    EXPECT_TRUE(printed(recorder, QString("port COM%1 open again").arg(kRecorderPort)))
        << m_output.toStdString();
    EXPECT_TRUE(eventually([&] { return signalRows() >= rowsWhileGone + 20; }, 30000));
    stopRecorder(recorder);
    simulator->terminate();
    simulator->waitForFinished(5000);
}

// A server that stops answering (frozen: neither refusing nor answering) is said to, and SIGTERM
// still ends the recorder while it is frozen, with the readings that wait kept in the journal.
TEST_F(RecordCommandRecovery, saysWhenTheServerStopsAnsweringAndStillEndsOnSigterm) {
    const QString program = ownProgram();
    QProcess simulator;
    startSimulator(simulator);
    QProcess recorder;
    startRecorder(recorder, {}, program);
    ASSERT_TRUE(eventually([&] { return signalRows() >= 20; }, 30000))
        << recorder.readAllStandardError().toStdString();

    m_server.freeze();
    EXPECT_TRUE(printed(recorder, "server not answering", 20000)) << m_output.toStdString();
    ::kill(static_cast<pid_t>(recorder.processId()), SIGTERM);
    const bool ended = recorder.waitForFinished(20000);
    m_server.resume();
    ASSERT_TRUE(ended) << "SIGTERM waited for the frozen server";
    m_output += QString::fromUtf8(recorder.readAllStandardOutput());
    EXPECT_EQ(recorder.exitCode(), 0);
    const auto waiting =
        QRegularExpression(R"((\d+) readings wait in the journal for the next start)").match(m_output);
    ASSERT_TRUE(waiting.hasMatch()) << m_output.toStdString();
    const QStringList journals = QDir(m_folder.filePath("Data")).entryList({"*.journal"});
    ASSERT_EQ(journals.size(), 1);
    const auto kept = JournalFile::summary(m_folder.filePath("Data/" + journals.first()));
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->readings, waiting.captured(1).toLong());
    EXPECT_GT(kept->readings, 0);
    simulator.terminate();
    simulator.waitForFinished(5000);
}
