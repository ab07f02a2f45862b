// End to end: kandelo-cli record feeds a file on the test's own server from the instrument
// simulator, while the window, a real kandelo in a virtual X server, views the same file and
// follows it; an outside accessibility client reads what the page says it shows. The server goes
// away for 20 s in the middle. At the end the file holds exactly the lines the simulator sent as
// recordable, in order, and the viewer shows every one of them.
#include "Isql.h"
#include "QtPrinting.h"
#include "RecorderFixture.h"
#include "acquisition/ReadingDecoder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// What the page's "Viewing state" label said last, as the client heard it.
class ViewerWatch {
public:
    explicit ViewerWatch(QProcess& client) : m_client(client) {}
    void readLines() {
        while (m_client.canReadLine() || m_client.waitForReadyRead(50)) {
            if (!m_client.canReadLine())
                continue;
            m_last = QString::fromUtf8(m_client.readLine()).trimmed();
            m_heard << m_last;
        }
    }
    // Readings the page says it shows while following; -1 when it says something else.
    long following() {
        readLines();
        const auto match =
            QRegularExpression(R"(^Viewing: following the recording, ([\d,]+) readings$)").match(m_last);
        return match.hasMatch() ? match.captured(1).remove(',').toLong() : -1;
    }
    bool unreachable() {
        readLines();
        return m_last.startsWith("Viewing: server unreachable");
    }
    QString heard() const { return m_heard.join(" | "); }

private:
    QProcess& m_client;
    QString m_last;
    QStringList m_heard;
};

class LiveView : public RecorderTest {
protected:
    void SetUp() override { setUpRecording("followed.fdb"); }
    // The window in a virtual X server with a session bus for the accessibility client, which
    // prints the program's id first.
    void startViewer(QProcess& viewer) {
        QProcessEnvironment environment = programEnvironment();
        const QString program = m_folder.filePath("kandelo");
        ASSERT_TRUE(QFile::copy(KANDELO_PATH, program));
        environment.insert("PROGRAM", program);
        environment.insert("FILE", m_file);
        environment.insert("CLIENT", LIVE_VIEW_CLIENT);
        environment.insert("XDG_DATA_HOME", m_folder.filePath("xdg"));
        environment.insert("QT_ACCESSIBILITY", "1");
        environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        environment.insert("LANG", "C");
        environment.insert("LC_ALL", "C");
        environment.remove("NO_AT_BRIDGE");
        environment.remove("QT_QPA_PLATFORM");
        viewer.setProcessEnvironment(environment);
        viewer.setWorkingDirectory(m_folder.path());
        viewer.start("xvfb-run",
                     {"-a", "-s", "-screen 0 1280x800x24", "dbus-run-session", "--", "bash", "-c",
                      "\"$PROGRAM\" view \"$FILE\" & pid=$!; echo \"$pid\" > program.pid; "
                      "/usr/bin/python3 \"$CLIENT\" --pid $pid; kill -KILL $pid 2>/dev/null; wait"});
    }
    void endViewer(QProcess& viewer) {
        // The program does not end on SIGTERM; the client ends once it is gone.
        QFile pidFile(m_folder.filePath("program.pid"));
        if (pidFile.open(QIODevice::ReadOnly))
            ::kill(static_cast<pid_t>(pidFile.readAll().trimmed().toLong()), SIGKILL);
        if (!viewer.waitForFinished(20000))
            viewer.kill();
    }
};

} // namespace

TEST_F(LiveView, theViewerFollowsTheRecordingThroughAServerOutage) {
    const QString sent = m_folder.filePath("recordable.txt");
    QProcess simulator;
    simulator.start(LAMPSIM_PATH,
                    {"--link", m_folder.filePath("tester"), "--rate", "10", "--count", "600", "--faults",
                     "short,nonhex,long", "--fault-every", "9", "--paused", "--log", sent});
    ASSERT_TRUE(simulator.waitForReadyRead(10000));
    QProcess recorder;
    startRecorder(recorder, {"--status-every", "5"});
    ASSERT_TRUE(eventually([&] { return recorder.canReadLine() || recorder.waitForReadyRead(100); }, 20000))
        << recorder.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(simulator.processId()), SIGUSR1);
    ASSERT_TRUE(eventually([&] { return signalRows() >= 30; }, 30000));

    // The window opens the file while it is being recorded: the rows so far, then the new ones.
    QProcess viewer;
    startViewer(viewer);
    ViewerWatch watch(viewer);
    ASSERT_TRUE(eventually([&] { return watch.following() >= 30; }, 60000)) << watch.heard().toStdString();
    const long seenAtStart = watch.following();
    ASSERT_TRUE(eventually([&] { return watch.following() >= seenAtStart + 40; }, 30000))
        << watch.heard().toStdString();

    // The server goes away for 20 s: the page says so, and follows on by itself once it is back.
    QElapsedTimer outage;
    outage.start();
    m_server.stop();
    EXPECT_TRUE(eventually([&] { return watch.unreachable(); }, 10000)) << watch.heard().toStdString();
    QThread::msleep(static_cast<unsigned long>(std::max<qint64>(0, 20000 - outage.elapsed())));
    ASSERT_TRUE(m_server.start()) << m_server.problem().toStdString();

    ASSERT_TRUE(simulator.waitForFinished(120000));
    const auto counts = QRegularExpression(R"(sent (\d+) lines, (\d+) recordable)")
                            .match(QString::fromUtf8(simulator.readAll()));
    ASSERT_TRUE(counts.hasMatch());
    const long recordable = counts.captured(2).toLong();
    EXPECT_TRUE(eventually([&] { return signalRows() == recordable; }, 60000))
        << signalRows() << " of " << recordable;
    // The viewer shows every recorded reading, once.
    EXPECT_TRUE(eventually([&] { return watch.following() == recordable; }, 30000))
        << watch.heard().toStdString();
    endViewer(viewer);
    ::kill(static_cast<pid_t>(recorder.processId()), SIGTERM);
    ASSERT_TRUE(recorder.waitForFinished(30000));

    // Exactly the recordable lines, in the order sent: the rows as stored against the lines the
    // simulator logged, value by value.
    QFile log(sent);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QStringList expected;
    for (const QByteArray& line : log.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        QStringList values;
        for (const QString& field : QString::fromLatin1(line).split(',').mid(0, 5))
            values << QString::number(
                ReadingDecoder::valueText(*ReadingDecoder::decodeHex(field), '.').toDouble());
        expected << values.join(' ');
    }
    ASSERT_EQ(expected.size(), recordable);
    QStringList stored;
    for (const QString& row :
         query("SELECT 'ROW', SIGNAL_1, SIGNAL_2, SIGNAL_3, SIGNAL_4, SIGNAL_5 FROM SIGNALS;")) {
        QStringList values;
        for (const QString& value : row.split(' '))
            values << QString::number(value.toDouble());
        stored << values.join(' ');
    }
    EXPECT_EQ(stored, expected);
}
