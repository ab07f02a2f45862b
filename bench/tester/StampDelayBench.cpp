// How late a recorded reading's time is after its line left the instrument, through the whole
// path of a run: the simulator on a real pty logs each line's send time, a tester page reads the
// port and records every line into a data file with forced writes, as during a run. Twice: with
// the window's thread idle between lines, and with it blocked for a while over and over, as
// repaints, other pages and dialogs do on a busy machine. Also how long the window's thread spends
// on one reading, the row's insert included.
//
//   stamp_delay_bench [lines] [--busy-ms N]   (default 200 lines at 20 a second, blocked 150 ms
//                                              every 250 ms)
#include "PtyRecordingPage.h"
#include "SignalsFixture.h"
#include "acquisition/SerialPort.h"
#include "app/TesterPage.h"
#include "session/TableReadingRecorder.h"
#include "session/TesterSession.h"
#include "util/Clock.h"
#include "util/DateTime.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Run {
    std::vector<double> delaysMs;
    long sent = 0;
    long stored = 0;
    std::vector<double> handlerMs;
};

std::vector<double> sendTimesMs(const QString& log) {
    QFile file(log);
    std::vector<double> times;
    if (!file.open(QIODevice::ReadOnly))
        return times;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty())
            times.push_back(line.toDouble() / 1000.0);
    return times;
}

// Records into the page's file as the page would, and keeps the time of every row the file took.
class KeepingRecorder final : public ReadingRecorder {
public:
    explicit KeepingRecorder(DbTable& table) : m_table(table) {}
    void appendReading(double time, const std::array<QString, 5>& valueTexts) override {
        m_table.appendReading(time, valueTexts);
        timesMs.push_back(double(DateTime::toQDateTime(time).toMSecsSinceEpoch()));
    }
    std::vector<double> timesMs;

private:
    TableReadingRecorder m_table;
};

Run record(const QString& folder, int lines, int busyMs) {
    const QString path = folder + "/run.fdb";
    const QString sendLog = folder + "/sent.log";
    QFile::remove(path);
    {
        DbConnection setup;
        bench::attachNewDataFile(path, setup);
        setup.disconnectDatabase();
    }
    QProcess sim;
    const QString pty =
        bench::startPausedSimulator(sim, {"--line", "0834,0000,ABCD,0abc,1000", "--rate", "20", "--count",
                                          QString::number(lines), "--send-times", sendLog});
    if (pty.isEmpty())
        return {};
    bench::PtyRecordingPage recording(pty, path);
    TesterSession& session = recording.session;
    KeepingRecorder recorder(*session.signalsTable());
    recording.openPort(recorder);

    Run run;
    // The page's handler, timed: what the window's thread spends on each hand-over from the port.
    QObject::disconnect(session.port(), &SerialPort::dataAvailable, &session, nullptr);
    QObject::connect(session.port(), &SerialPort::dataAvailable, [&](quint16 count) {
        QElapsedTimer handler;
        handler.start();
        session.takeInput(count);
        run.handlerMs.push_back(handler.nsecsElapsed() / 1e6);
    });
    QTimer busy;
    QObject::connect(&busy, &QTimer::timeout, [&] { QThread::msleep(busyMs); });
    if (busyMs > 0)
        busy.start(250);
    bench::resumeSimulator(sim);
    while (sim.state() != QProcess::NotRunning)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    busy.stop();
    // The simulator ends once the port has taken everything; the page may still be working it off.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);

    const std::vector<double> sent = sendTimesMs(sendLog);
    const std::vector<double>& stored = recorder.timesMs;
    run.sent = static_cast<long>(sent.size());
    run.stored = static_cast<long>(stored.size());
    for (std::size_t i = 0; i < std::min(sent.size(), stored.size()); ++i)
        run.delaysMs.push_back(stored[i] - sent[i]);
    return run;
}

double percentile(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(fraction * values.size()))];
}

void report(const char* what, const Run& run) {
    std::printf(
        "%-22s %4ld of %4ld lines stored; stamp delay median %6.1f ms, 99%% %6.1f ms, worst %6.1f ms\n", what,
        run.stored, run.sent, percentile(run.delaysMs, 0.5), percentile(run.delaysMs, 0.99),
        percentile(run.delaysMs, 1.0));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int lines = argc > 1 && argv[1][0] != '-' ? std::atoi(argv[1]) : 200;
    int busyMs = 150;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--busy-ms") == 0)
            busyMs = std::atoi(argv[i + 1]);
    QTemporaryDir dir;
    const Run quiet = record(dir.path(), lines, 0);
    report("window idle", quiet);
    std::printf(
        "%-22s window thread per hand-over (insert included) median %.1f ms, 99%% %.1f ms, worst %.1f ms\n",
        "", percentile(quiet.handlerMs, 0.5), percentile(quiet.handlerMs, 0.99),
        percentile(quiet.handlerMs, 1.0));
    const QByteArray busyLabel = QString("window busy %1 ms/250").arg(busyMs).toLatin1();
    const Run busy = record(dir.path(), lines, busyMs);
    report(busyLabel.constData(), busy);
    return quiet.stored == quiet.sent && busy.stored == busy.sent && quiet.sent > 0 ? 0 : 1;
}
