// kandelo-cli record fed by the simulator with a lamp that fails, mailing it to an SMTP server on
// loopback: at once while the server runs, and after a restart of the program when it did not.
#include "Receivers.h"
#include "RecorderFixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <csignal>
#include <gtest/gtest.h>
#include <iostream>

namespace {

// A file on the test's own server: a local file would put the database engine of kandelo-cli in
// charge of SIGTERM, and this test is about the mail, not about stopping.
class NotifyRecord : public RecorderTest {
protected:
    void SetUp() override { setUpRecording("bench.fdb"); }
    void TearDown() override {
        for (QProcess* process : {&m_recorder, &m_simulator}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    void writeConfig(int smtpPort) {
        QFile config(m_config);
        ASSERT_TRUE(config.open(QIODevice::Append));
        config.write(QString("[LampLife]\nThreshold=100\nSettle=1\nGap=60\n"
                             "[Notify]\nSmtpUrl=smtp://127.0.0.1:%1\nFrom=kandelo@bench.example\n"
                             "To=lab@example.org\nEvents=lamp_failed\n")
                         .arg(smtpPort)
                         .toUtf8());
    }
    // Lamp 2 fails eight seconds after the start (well after the recorder has seen it burn), or never.
    void startSimulator(bool lampFails) {
        m_simulator.start(LAMPSIM_PATH, {"--link", m_folder.filePath("tester"), "--rate", "20", "--fail-lamp",
                                         "2", "--fail-after", lampFails ? "8" : "1000000"});
        ASSERT_TRUE(m_simulator.waitForReadyRead(10000));
    }
    void stopSimulator() {
        m_simulator.terminate();
        if (!m_simulator.waitForFinished(5000)) {
            m_simulator.kill();
            m_simulator.waitForFinished(5000);
        }
    }
    void startRecording() {
        m_output.clear();
        startRecorder(m_recorder, {"--sn", "A1,B2,C3,D4,E5", "--status-every", "1"});
        ASSERT_TRUE(m_recorder.waitForStarted(10000));
    }
    // Reads the recorder's output until it holds text or timeoutMs passes.
    bool outputShows(const QString& text, int timeoutMs) {
        QDeadlineTimer deadline(timeoutMs);
        while (!m_output.contains(text)) {
            if (deadline.hasExpired() || m_recorder.state() == QProcess::NotRunning)
                return false;
            m_recorder.waitForReadyRead(100);
            m_output += QString::fromUtf8(m_recorder.readAllStandardOutput());
        }
        return true;
    }
    void stopRecorder() {
        // A status line comes from the recorder's event loop, which handles the signal; the
        // outbox may have been delivered before it began.
        ASSERT_TRUE(outputShows("recorded ", 20000)) << m_output.toStdString();
        ::kill(static_cast<pid_t>(m_recorder.processId()), SIGTERM);
        const bool finished = m_recorder.waitForFinished(30000);
        m_output += QString::fromUtf8(m_recorder.readAllStandardOutput());
        ASSERT_TRUE(finished) << m_output.toStdString();
        EXPECT_EQ(m_recorder.exitCode(), 0) << m_recorder.readAllStandardError().toStdString();
    }

    QProcess m_simulator;
    QProcess m_recorder;
    QString m_output;
};

} // namespace

TEST_F(NotifyRecord, theMailOfAFailedLampArrivesWithinAMinute) {
    Receiver smtp("smtp", m_folder.filePath("mail"));
    ASSERT_NE(smtp.port(), 0);
    writeConfig(smtp.port());
    startSimulator(true);
    QElapsedTimer started;
    started.start();
    startRecording();
    ASSERT_TRUE(outputShows("ALARM Lamp 2 (SN B2) failed", 60000)) << m_output.toStdString();
    const double alarmSeen = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    QDeadlineTimer deadline(60000 - started.elapsed());
    while (smtp.kept("mail-", ".eml").isEmpty() && !deadline.hasExpired())
        QThread::msleep(50);
    ASSERT_EQ(smtp.kept("mail-", ".eml").size(), 1) << m_output.toStdString();
    const QString mail = QString::fromUtf8(Receiver::read(smtp.file("mail-", 1, ".eml")));
    const double delayMs = (mail.section('\n', 0, 0).section(' ', 1).toDouble() - alarmSeen) * 1000;
    std::cout << "mail delay after the alarm line: " << delayMs << " ms" << std::endl;
    RecordProperty("mail_delay_ms", static_cast<int>(delayMs));
    EXPECT_TRUE(mail.contains("Subject: Kandelo Test Unit 1: Lamp 2 (SN B2) failed at "))
        << mail.toStdString();
    EXPECT_TRUE(mail.contains("To: lab@example.org\r\n")) << mail.toStdString();
    EXPECT_TRUE(mail.contains("\r\nEvent: lamp_failed\r\n")) << mail.toStdString();
    EXPECT_TRUE(mail.contains(QRegularExpression("\r\nFile: /\\S+/bench.fdb on 127.0.0.1:\\d+\r\n")))
        << mail.toStdString();
    EXPECT_FALSE(mail.contains(kServerCredentials.password));
    stopRecorder();
}

TEST_F(NotifyRecord, aMailThatFoundNoServerIsDeliveredAfterARestart) {
    int port = 0;
    {
        // A port that was free a moment ago, where nothing listens now.
        Receiver probe("smtp", m_folder.filePath("probe"));
        port = probe.port();
    }
    ASSERT_NE(port, 0);
    writeConfig(port);
    startSimulator(true);
    startRecording();
    ASSERT_TRUE(outputShows("ALARM notification by mail not delivered", 60000)) << m_output.toStdString();
    stopRecorder();
    // Said once, however often it was tried.
    EXPECT_EQ(m_output.count("not delivered"), 1) << m_output.toStdString();
    const QString outbox = m_folder.filePath("NotifyOutbox-COM7.json");
    ASSERT_TRUE(Receiver::read(outbox).contains("lamp_failed"));
    stopSimulator();

    Receiver smtp("smtp", m_folder.filePath("mail"), port);
    ASSERT_EQ(smtp.port(), port);
    startSimulator(false);
    startRecording();
    ASSERT_TRUE(outputShows("recording", 20000)) << m_output.toStdString();
    QDeadlineTimer deadline(60000);
    while ((smtp.kept("mail-", ".eml").isEmpty() || Receiver::read(outbox).contains("lamp_failed")) &&
           !deadline.hasExpired())
        QThread::msleep(50);
    stopRecorder();
    ASSERT_EQ(smtp.kept("mail-", ".eml").size(), 1) << m_output.toStdString();
    EXPECT_TRUE(Receiver::read(smtp.file("mail-", 1, ".eml")).contains("Lamp 2 (SN B2) failed"));
    EXPECT_FALSE(Receiver::read(outbox).contains("lamp_failed"));
}
