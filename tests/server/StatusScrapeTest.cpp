// kandelo-cli record's status endpoint, scraped while the simulator feeds the recorder and a flood
// of requests comes in on loopback: the flood costs no reading, and the figures agree with the file.
#include "RecorderFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <csignal>
#include <cstdio>

namespace {

class StatusScrape : public RecorderTest {
protected:
    void SetUp() override { setUpRecording("scrape.fdb"); }
};

quint16 freePort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

QByteArray get(const QString& url) {
    QProcess client;
    client.start("/usr/bin/python3", {STATUS_CLIENT, "get", url});
    EXPECT_TRUE(client.waitForFinished(30000));
    return client.readAllStandardOutput();
}

// The value of the sample name{labels} in a Prometheus text; NaN when there is none.
double sample(const QString& metrics, const QString& nameAndLabels) {
    const auto match = QRegularExpression("^" + QRegularExpression::escape(nameAndLabels) + R"( (\S+)$)",
                                          QRegularExpression::MultilineOption)
                           .match(metrics);
    return match.hasMatch() ? match.captured(1).toDouble() : std::nan("");
}

} // namespace

TEST_F(StatusScrape, aRequestFloodDelaysNoReadingAndTheFiguresAgreeWithTheFile) {
    QProcess simulator;
    simulator.start(LAMPSIM_PATH,
                    {"--link", m_folder.filePath("tester"), "--rate", "200", "--count", "800", "--paused"});
    ASSERT_TRUE(simulator.waitForReadyRead(10000));
    const quint16 port = freePort();
    ASSERT_NE(port, 0);
    const QString base = QString("http://127.0.0.1:%1").arg(port);
    QProcess recorder;
    startRecorder(recorder, {"--sn", "A1,B2,C3,D4,E5", "--listen", QString("127.0.0.1:%1").arg(port)});
    QString output;
    ASSERT_TRUE(eventually(
        [&] {
            recorder.waitForReadyRead(100);
            output += QString::fromUtf8(recorder.readAllStandardOutput());
            return output.contains("status at http://");
        },
        20000))
        << output.toStdString() << recorder.readAllStandardError().toStdString();

    // A few thousand requests, four at a time, while every line of the run comes in.
    QProcess flood;
    flood.start("/usr/bin/python3", {STATUS_CLIENT, "flood", base, "6000", "4"});
    ASSERT_TRUE(flood.waitForStarted());
    ::kill(static_cast<pid_t>(simulator.processId()), SIGUSR1);
    ASSERT_TRUE(simulator.waitForFinished(60000));
    const auto counts = QRegularExpression(R"(sent (\d+) lines, (\d+) recordable)")
                            .match(QString::fromUtf8(simulator.readAll()));
    ASSERT_TRUE(counts.hasMatch());
    const long recordable = counts.captured(2).toLong();
    ASSERT_EQ(recordable, 800);
    ASSERT_TRUE(flood.waitForFinished(180000));
    const QString flooded = QString::fromUtf8(flood.readAllStandardOutput());
    EXPECT_TRUE(flooded.startsWith("answered 6000 of 6000 "))
        << flooded.toStdString() << flood.readAllStandardError().toStdString();
    std::printf("%s", flooded.toLocal8Bit().constData());

    // Once the last line went through, every line is recorded and nothing waits.
    QJsonObject tester;
    EXPECT_TRUE(eventually(
        [&] {
            tester = QJsonDocument::fromJson(get(base + "/status.json")).object()["testers"][0].toObject();
            return tester["readings_recorded"].toInteger() == recordable && tester["lines_waiting"] == 0 &&
                   tester["journal_waiting"] == 0;
        },
        30000))
        << QJsonDocument(tester).toJson().toStdString();
    EXPECT_EQ(tester["readings_not_recorded"].toInteger(), 0);
    EXPECT_TRUE(tester["run_active"].toBool());
    EXPECT_GE(tester["seconds_since_last_line"].toDouble(-1), 0);
    const QString metrics = QString::fromUtf8(get(base + "/metrics"));
    EXPECT_EQ(sample(metrics, R"(kandelo_readings_recorded_total{tester="1"})"), recordable)
        << metrics.toStdString();
    EXPECT_EQ(sample(metrics, R"(kandelo_run_active{tester="1"})"), 1);

    ::kill(static_cast<pid_t>(recorder.processId()), SIGTERM);
    ASSERT_TRUE(recorder.waitForFinished(30000));
    EXPECT_EQ(recorder.exitCode(), 0);
    output += QString::fromUtf8(recorder.readAllStandardOutput());
    // Not even for a moment did lines wait too long or go unrecorded. (The simulator's pty went
    // away when it ended, which is said as a lost port.)
    output.remove(QRegularExpression(R"(^.* ALARM port COM\d+ lost\n)", QRegularExpression::MultilineOption));
    EXPECT_FALSE(output.contains("ALARM")) << output.toStdString();

    EXPECT_EQ(signalRows(), recordable);
    const QStringList rows =
        query("SELECT 'ROW', SIGNAL_1, SIGNAL_2, SIGNAL_3, SIGNAL_4, SIGNAL_5 FROM SIGNALS;");
    ASSERT_FALSE(rows.isEmpty());
    const QStringList lastRow = rows.last().split(' ');
    ASSERT_EQ(lastRow.size(), 5);
    const QJsonArray lamps = tester["lamps"].toArray();
    for (int lamp = 1; lamp <= 5; ++lamp) {
        const double stored = lastRow[lamp - 1].toDouble();
        EXPECT_EQ(lamps[lamp - 1].toObject()["last_value"].toDouble(), stored) << "lamp " << lamp;
        EXPECT_EQ(sample(metrics, QString(R"(kandelo_lamp_value{tester="1",lamp="%1"})").arg(lamp)), stored)
            << "lamp " << lamp;
    }
}
