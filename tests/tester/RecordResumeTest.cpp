// kandelo-cli record as a process after it was killed mid-run: started again as it was, with no
// operator at hand, it goes on with the same run into the same local file.
#include "DataFiles.h"
#include "Isql.h"

#include "session/RunRecord.h"
#include "session/RunRecordKeeper.h"
#include "util/DateTime.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int kPort = 7;

class RecordResume : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        // A program folder of the test's own: it keeps the run's record and the journal.
        m_program = m_folder.filePath("kandelo-cli");
        ASSERT_TRUE(QFile::copy(KANDELO_CLI, m_program));
        QFile::setPermissions(m_program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_file = m_folder.filePath("bench.fdb");
        createAttachedDataFile(m_file).reset();
        writeConfig(QString());
        startSimulator();
    }
    void TearDown() override {
        m_simulator->kill();
        m_simulator->waitForFinished(5000);
    }
    // sendTimes: where the instrument notes when each line went out.
    void startSimulator(const QString& sendTimes = {}) {
        m_simulator = std::make_unique<QProcess>();
        QStringList arguments{"--link", m_folder.filePath("tester"), "--rate", "20", "--paused"};
        if (!sendTimes.isEmpty())
            arguments << "--send-times" << sendTimes;
        m_simulator->start(LAMPSIM_PATH, arguments);
        ASSERT_TRUE(m_simulator->waitForReadyRead(10000));
    }
    // Ends the instrument; returns the recordable lines it sent.
    long stopSimulator() {
        ::kill(static_cast<pid_t>(m_simulator->processId()), SIGTERM);
        EXPECT_TRUE(m_simulator->waitForFinished(5000));
        const auto sent = QRegularExpression(R"(sent (\d+) lines, (\d+) recordable)")
                              .match(QString::fromUtf8(m_simulator->readAll()));
        EXPECT_TRUE(sent.hasMatch());
        return sent.captured(2).toLong();
    }
    void writeConfig(const QString& extra) {
        QFile config(m_folder.filePath("Config.ini"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write(
            QString("[Ports]\nCOM%1=%2\n%3").arg(kPort).arg(m_folder.filePath("tester"), extra).toUtf8());
    }
    void startRecorder(QProcess& recorder) {
        m_output.clear();
        recorder.start(m_program,
                       {"record", "--port", QString::number(kPort), "--file", m_file, "--config",
                        m_folder.filePath("Config.ini"), "--sn", "A1,B2,C3,D4,E5", "--status-every", "1"});
    }
    // Waits until what the recorder printed holds a match of pattern; returns the last match.
    QRegularExpressionMatch printed(QProcess& recorder, const QString& pattern, int timeoutMs = 30000) {
        const QRegularExpression expression(pattern);
        const QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            recorder.waitForReadyRead(100);
            m_output += QString::fromUtf8(recorder.readAllStandardOutput());
            QRegularExpressionMatch last;
            for (auto matches = expression.globalMatch(m_output); matches.hasNext();)
                last = matches.next();
            if (last.hasMatch() || deadline.hasExpired() || recorder.state() == QProcess::NotRunning)
                return last;
        }
    }
    // Waits until the recorder says it has recorded at least count readings.
    bool recorded(QProcess& recorder, long count) {
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            const auto match = printed(recorder, R"(recorded (\d+),)", 2000);
            if (match.hasMatch() && match.captured(1).toLong() >= count)
                return true;
        }
        return false;
    }
    // Pauses or resumes the instrument; a pause waits until its last lines have been taken.
    void toggleInstrument() {
        ::kill(static_cast<pid_t>(m_simulator->processId()), SIGUSR1);
        QThread::msleep(1000);
    }
    QStringList count(const QString& table) { return isql(m_file, "SELECT COUNT(*) FROM " + table + ";"); }

    QTemporaryDir m_folder;
    QString m_program;
    QString m_file;
    std::unique_ptr<QProcess> m_simulator;
    QString m_output;
};

} // namespace

TEST_F(RecordResume, aKilledRecorderGoesOnWithItsRunAndSigtermKeepsEveryLineSentBeforeIt) {
    QProcess first;
    startRecorder(first);
    ASSERT_TRUE(printed(first, "recording COM7").hasMatch()) << first.readAllStandardError().toStdString();
    toggleInstrument();
    ASSERT_TRUE(recorded(first, 20)) << m_output.toStdString();
    toggleInstrument();
    ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
    ASSERT_TRUE(first.waitForFinished(5000));
    // A pty keeps the line settings of a receiver that was killed, and Qt refuses to open it with
    // them: a new pty, as a real port would be after a power cut.
    const long recordedBefore = stopSimulator();
    const QString sendTimes = m_folder.filePath("send-times");
    startSimulator(sendTimes);

    QProcess second;
    startRecorder(second);
    const auto gap = printed(second, R"(nothing was recorded from (\S+ \S+) to (\S+ \S+))");
    ASSERT_TRUE(gap.hasMatch()) << m_output.toStdString() << second.readAllStandardError().toStdString();
    toggleInstrument();
    ASSERT_TRUE(recorded(second, 20)) << m_output.toStdString();
    EXPECT_TRUE(m_output.contains("Recording into " + m_file + " resumed")) << m_output.toStdString();

    // SIGTERM while the instrument sends: every line sent before it reaches the file, and the run
    // is kept for the next start.
    QElapsedTimer ending;
    ending.start();
    const qint64 signalledAt = QDateTime::currentMSecsSinceEpoch() * 1000;
    ::kill(static_cast<pid_t>(second.processId()), SIGTERM);
    ASSERT_TRUE(second.waitForFinished(5000)) << "still running 5 s after SIGTERM";
    EXPECT_LT(ending.elapsed(), 5000);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(RunRecord::read(m_folder.filePath("Runs/record-COM7.json")).has_value());
    m_simulator->kill();
    m_simulator->waitForFinished(5000);
    QFile timesFile(sendTimes);
    ASSERT_TRUE(timesFile.open(QIODevice::ReadOnly));
    long sentBefore = 0;
    long sent = 0;
    for (const QByteArray& line : timesFile.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        ++sent;
        sentBefore += line.toLongLong() < signalledAt ? 1 : 0;
    }
    const long recordedAfter = count("SIGNALS").value(0).toLong() - recordedBefore;
    EXPECT_GE(recordedAfter, sentBefore);
    EXPECT_LE(recordedAfter, sent);
    EXPECT_GE(sentBefore, 20);
    EXPECT_EQ(count("LAMPS"), QStringList{"5"});
    // The gap runs from the last reading before the kill (as last noted, at most one update of the
    // record before it) to the new start.
    const auto day = [](const QString& text) {
        return DateTime::fromQDateTime(QDateTime::fromString(text, "yyyy-MM-dd hh:mm:ss"));
    };
    const QStringList lastBefore =
        isql(m_file, QString("SELECT MAX(SIGNAL_TIME) FROM SIGNALS WHERE SIGNAL_TIME < %1;")
                         .arg(day(gap.captured(2)), 0, 'f', 8));
    ASSERT_EQ(lastBefore.size(), 1);
    const double lagSeconds = (lastBefore.first().toDouble() - day(gap.captured(1))) * 86400;
    EXPECT_GE(lagSeconds, 0);
    EXPECT_LE(lagSeconds, RunRecordKeeper::kUpdateMs / 1000 + 1);
}

TEST_F(RecordResume, ARecordOfAnotherFileOrResumeNeverStartsARunOfItsOwn) {
    RunRecord interrupted;
    interrupted.dataFile = m_file;
    interrupted.port = kPort;
    interrupted.serialNumbers = {"A1", "B2", "C3", "D4", "E5"};
    interrupted.runStart = DateTime::fromQDateTime(QDateTime::currentDateTime().addSecs(-3600));
    interrupted.lastReading = DateTime::fromQDateTime(QDateTime::currentDateTime().addSecs(-600));
    RunRecord elsewhere = interrupted;
    elsewhere.dataFile = m_folder.filePath("other.fdb");
    struct Case {
        RunRecord record;
        QString config;
        QString said;
        long lampRows; // the rows a new run adds
    } cases[] = {
        {interrupted, "", "nothing was recorded from", 0},
        {interrupted, "[Resume]\nRuns=Never\n", "not resumed: [Resume] Runs=Never", 5},
        {interrupted, "[Resume]\nRuns=Ask\n", "not resumed: [Resume] Runs=Ask, and there is no terminal", 5},
        {elsewhere, "", "not resumed: this start records into " + m_file, 5},
    };
    long lampRows = 0;
    for (const Case& c : cases) {
        c.record.write(m_folder.filePath("Runs/record-COM7.json"));
        writeConfig(c.config);
        QProcess recorder;
        startRecorder(recorder);
        // Said before or just after the recording begins, and the signal comes once it has.
        EXPECT_TRUE(printed(recorder, QRegularExpression::escape(c.said)).hasMatch())
            << m_output.toStdString() << recorder.readAllStandardError().toStdString();
        ASSERT_TRUE(printed(recorder, "recording COM7").hasMatch()) << m_output.toStdString();
        ::kill(static_cast<pid_t>(recorder.processId()), SIGTERM);
        ASSERT_TRUE(recorder.waitForFinished(10000));
        lampRows += c.lampRows;
        EXPECT_EQ(count("LAMPS"), QStringList{QString::number(lampRows)}) << qPrintable(c.config);
    }
}
