// kandelo-cli record as a process, fed by the instrument simulator on a pty, recording into a file
// on the test's own server, which goes away for a while in the middle of the run.
#include "Isql.h"
#include "QtPrinting.h"
#include "RecorderFixture.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace {

const DbCredentials& kCredentials = kServerCredentials;

class RecordCommand : public RecorderTest {
protected:
    void SetUp() override { setUpRecording("bench.fdb"); }
};

} // namespace

TEST_F(RecordCommand, recordsEveryRecordableLineOnceThroughAServerThatGoesAway) {
    QProcess simulator;
    simulator.start(LAMPSIM_PATH, {"--link", m_folder.filePath("tester"), "--rate", "20", "--count", "400",
                                   "--faults", "short,nonhex,long", "--fault-every", "9", "--paused"});
    ASSERT_TRUE(simulator.waitForReadyRead(10000));
    QProcess recorder;
    startRecorder(recorder, {"--sn", "A1,B2,,D4,E5", "--status-every", "2"});
    ASSERT_TRUE(eventually([&] { return recorder.canReadLine() || recorder.waitForReadyRead(100); }, 20000))
        << recorder.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(simulator.processId()), SIGUSR1);

    ASSERT_TRUE(eventually([&] { return signalRows() >= 60; }, 30000));
    m_server.stop();
    QThread::sleep(8);
    ASSERT_TRUE(m_server.start()) << m_server.problem().toStdString();

    ASSERT_TRUE(simulator.waitForFinished(60000));
    const auto counts = QRegularExpression(R"(sent (\d+) lines, (\d+) recordable)")
                            .match(QString::fromUtf8(simulator.readAll()));
    ASSERT_TRUE(counts.hasMatch());
    const long recordable = counts.captured(2).toLong();
    EXPECT_LT(recordable, counts.captured(1).toLong());
    EXPECT_TRUE(eventually([&] { return signalRows() == recordable; }, 30000))
        << signalRows() << " of " << recordable;

    ::kill(static_cast<pid_t>(recorder.processId()), SIGTERM);
    ASSERT_TRUE(recorder.waitForFinished(30000));
    EXPECT_EQ(recorder.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(recorder.exitCode(), 0);
    const QString output = QString::fromUtf8(recorder.readAllStandardOutput());
    EXPECT_TRUE(output.contains("server unreachable")) << output.toStdString();
    EXPECT_TRUE(output.contains("server reachable again")) << output.toStdString();
    EXPECT_TRUE(output.contains(
        QRegularExpression(QString("recorded %1, waiting 0, bad lines [1-9]").arg(recordable))))
        << output.toStdString();
    EXPECT_FALSE(output.contains(kCredentials.password));

    EXPECT_EQ(signalRows(), recordable);
    // In the order they came: no row's time is earlier than the one stored before it. Lines that
    // arrive together share a millisecond, so times may repeat; a row written twice would come
    // after later ones and break the order, and with the count right nothing is missing either.
    const QStringList times = query("SELECT 'ROW', SIGNAL_TIME FROM SIGNALS;");
    long outOfOrder = 0;
    for (int index = 1; index < times.size(); ++index)
        outOfOrder += times[index].toDouble() < times[index - 1].toDouble() ? 1 : 0;
    EXPECT_EQ(outOfOrder, 0);
    EXPECT_EQ(query("SELECT 'ROW', CHANNEL, TRIM(SN) FROM LAMPS;"),
              QStringList({"1 A1", "2 B2", "3", "4 D4", "5 E5"}));
}

TEST_F(RecordCommand, refusesToStartWithoutWhatItNeeds) {
    m_server.stop();
    struct Case {
        QStringList arguments;
        const char* message;
    } cases[] = {
        {{"record", "--port", "0", "--file", m_file}, "--port: not a number"},
        {{"record", "--file", m_file}, "no port given"},
        {{"record", "--port", "8", "--file", m_file, "--config", m_config},
         "has no entry COM8 in its section [Ports]"},
        {{"record", "--port", "7", "--file", m_file, "--config", m_config, "--sn", "1,2,3,4,5,6"},
         "more than five"},
        {{"record", "--port", "7", "--file", m_folder.filePath("none.fdb"), "--config", m_config},
         "no such file"},
    };
    QProcess simulator;
    simulator.start(LAMPSIM_PATH, {"--link", m_folder.filePath("tester"), "--paused"});
    ASSERT_TRUE(simulator.waitForReadyRead(10000));
    auto run = [&](const QStringList& arguments) {
        QProcess recorder;
        recorder.setProcessEnvironment(programEnvironment());
        recorder.start(KANDELO_CLI, arguments);
        EXPECT_TRUE(recorder.waitForFinished(60000));
        return std::make_pair(recorder.exitCode(), QString::fromUtf8(recorder.readAllStandardError()));
    };
    for (const Case& c : cases) {
        const auto [status, message] = run(c.arguments);
        EXPECT_EQ(status, 2) << c.message;
        EXPECT_TRUE(message.contains(c.message)) << message.toStdString();
    }
    // The server is down: the file cannot be reached at start.
    const auto [status, message] = run({"record", "--port", "7", "--file", m_file, "--config", m_config});
    EXPECT_EQ(status, 2);
    EXPECT_TRUE(message.contains("bench.fdb on 127.0.0.1")) << message.toStdString();
    EXPECT_FALSE(message.contains(kCredentials.password));
    simulator.terminate();
    simulator.waitForFinished(5000);
}

// A file takes one recorder at a time however it is named: a second recorder reaching the same
// file under another spelling is refused before it writes anything, and the first recorder's claim
// dies with its process.
TEST_F(RecordCommand, aSecondRecorderIsRefusedUntilTheFirstIsGone) {
    QProcess simulator;
    simulator.start(LAMPSIM_PATH, {"--link", m_folder.filePath("tester"), "--rate", "5"});
    ASSERT_TRUE(simulator.waitForReadyRead(10000));
    QProcess first;
    startRecorder(first, {"--sn", "A1,A2,A3,A4,A5"});
    ASSERT_TRUE(eventually([&] { return first.canReadLine() || first.waitForReadyRead(100); }, 20000))
        << first.readAllStandardError().toStdString();
    ASSERT_TRUE(eventually([&] { return signalRows() > 0; }, 20000));

    const QString otherSpelling = QString(m_file).replace("127.0.0.1", "localhost");
    ASSERT_NE(otherSpelling, m_file);
    const auto startSecond = [&](QProcess& recorder) {
        recorder.setProcessEnvironment(programEnvironment());
        recorder.start(KANDELO_CLI, {"record", "--port", QString::number(kRecorderPort), "--file",
                                     otherSpelling, "--config", m_config, "--sn", "B1,B2,B3,B4,B5"});
    };
    {
        QProcess refused;
        startSecond(refused);
        ASSERT_TRUE(refused.waitForFinished(60000));
        EXPECT_EQ(refused.exitCode(), 2);
        const QString message = QString::fromUtf8(refused.readAllStandardError());
        EXPECT_TRUE(message.contains(QRegularExpression(
            QString("is being recorded into by kandelo-cli \\(process %1\\) on .+ since \\d{4}-\\d\\d-\\d\\d")
                .arg(first.processId()))))
            << message.toStdString();
    }
    EXPECT_EQ(query("SELECT 'ROW', COUNT(*) FROM LAMPS WHERE SN STARTING WITH 'B';"), QStringList{"0"});

    // A recorder that dies holds nothing.
    ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
    ASSERT_TRUE(first.waitForFinished(30000));
    // The killed recorder leaves the line hung up: the instrument is connected anew. It may be
    // blocked writing into the line nobody reads, where only a kill ends it.
    simulator.kill();
    ASSERT_TRUE(simulator.waitForFinished(10000));
    simulator.start(LAMPSIM_PATH, {"--link", m_folder.filePath("tester"), "--rate", "5"});
    ASSERT_TRUE(simulator.waitForReadyRead(10000));
    QProcess next;
    startSecond(next);
    ASSERT_TRUE(eventually([&] { return next.canReadLine() || next.waitForReadyRead(100); }, 20000))
        << next.readAllStandardError().toStdString();
    EXPECT_TRUE(eventually(
        [&] {
            return query("SELECT 'ROW', COUNT(*) FROM LAMPS WHERE SN STARTING WITH 'B';") == QStringList{"5"};
        },
        20000));
    ::kill(static_cast<pid_t>(next.processId()), SIGTERM);
    EXPECT_TRUE(next.waitForFinished(30000));
    simulator.terminate();
    simulator.waitForFinished(10000);
}

// An alarm line says what the window's alarm says: which lamp, its serial number, when it failed
// and after how many burn hours.
TEST_F(RecordCommand, alarmLinesCarryTheLampsSerialNumberTimeAndBurnHours) {
    QFile config(m_config);
    ASSERT_TRUE(config.open(QIODevice::Append));
    config.write("[LampLife]\nThreshold=100\nSettle=1\nGap=60\nSilence=1\n");
    config.close();
    QProcess simulator;
    simulator.start(LAMPSIM_PATH, {"--link", m_folder.filePath("tester"), "--rate", "20", "--fail-after", "2",
                                   "--fail-lamp", "2", "--silent-after", "5", "--silent-for", "3"});
    ASSERT_TRUE(simulator.waitForReadyRead(10000));
    QProcess recorder;
    startRecorder(recorder, {"--sn", "A1,B2,C3,D4,E5"});
    QString output;
    const QRegularExpression failure(
        R"(ALARM Lamp 2 \(SN B2\) failed at \d{4}-\d\d-\d\d \d\d:\d\d after (\d+ s|\d+ min|\d h \d\d min|\d+\.\d h)\n)");
    EXPECT_TRUE(eventually(
        [&] {
            recorder.waitForReadyRead(100);
            output += QString::fromUtf8(recorder.readAllStandardOutput());
            return output.contains(failure) && output.contains("ALARM instrument silent for more than 1 s\n");
        },
        30000))
        << output.toStdString() << recorder.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(recorder.processId()), SIGTERM);
    EXPECT_TRUE(recorder.waitForFinished(30000));
    simulator.terminate();
    simulator.waitForFinished(5000);
}
