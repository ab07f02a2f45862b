// The window's resident memory while the instrument's line floods it: the simulator sends as fast
// as it can on a real pty, a tester page records every reading it takes into a data file on a disk
// that commits slowly (each row held back a while after the insert, as a disk that commits in about
// 10 ms would), so the page falls far behind. What waits is bounded: resident memory stays flat
// and the lines that could not be kept are counted. With --garbage the line carries only long runs
// without line ends.
//
//   backlog_memory_bench [minutes] [--commit-ms N] [--garbage]   (default 10 minutes, 10 ms)
#include "BenchPrompts.h"
#include "RecordingPage.h"
#include "ResidentMemory.h"
#include "SignalsFixture.h"
#include "app/TesterPage.h"
#include "session/TableReadingRecorder.h"
#include "session/TesterSession.h"
#include "util/Clock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// Records into the page's file, then waits as a slow disk's commit would.
class SlowDiskRecorder final : public ReadingRecorder {
public:
    SlowDiskRecorder(DbTable& table, std::chrono::milliseconds commit) : m_table(table), m_commit(commit) {}
    void appendReading(double time, const std::array<QString, 5>& valueTexts) override {
        m_table.appendReading(time, valueTexts);
        std::this_thread::sleep_for(m_commit);
        ++rows;
    }
    long rows = 0;

private:
    TableReadingRecorder m_table;
    std::chrono::milliseconds m_commit;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const double minutes = argc > 1 && argv[1][0] != '-' ? std::atof(argv[1]) : 10;
    int commitMs = 10;
    bool garbage = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--commit-ms") == 0 && i + 1 < argc)
            commitMs = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--garbage") == 0)
            garbage = true;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("flood.fdb");
    {
        DbConnection setup;
        bench::attachNewDataFile(path, setup);
        setup.disconnectDatabase();
    }
    QStringList simArguments{"--rate", "0", "--paused"};
    if (garbage)
        simArguments << "--faults"
                     << "garbage"
                     << "--fault-every"
                     << "1";
    QProcess sim;
    sim.start(LAMPSIM_PATH, simArguments);
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }
    const QString pty = QString::fromLocal8Bit(sim.readLine()).trimmed();

    SystemClock clock;
    BenchPrompts prompts;
    TesterSession session(clock, [pty](int) { return pty; });
    TesterPage page(nullptr, session, prompts);
    bench::startRecording(session, clock, path);
    SlowDiskRecorder recorder(*session.signalsTable(), std::chrono::milliseconds(commitMs));
    session.setRecorder(&recorder);
    session.port()->setComNumber(1);
    session.port()->open();
    ::kill(static_cast<pid_t>(sim.processId()), SIGUSR1);

    std::printf("%s at full speed, each row committed in %d ms more, for %.1f minutes\n",
                garbage ? "runs without line ends" : "good lines", commitMs, minutes);
    std::printf("%8s %12s %14s %14s %14s\n", "seconds", "resident MB", "lines waiting", "lines dropped",
                "rows recorded");
    QElapsedTimer elapsed;
    elapsed.start();
    double firstMinuteMb = 0;
    double highestMb = 0;
    qint64 nextReport = 0;
    while (elapsed.elapsed() < static_cast<qint64>(minutes * 60000)) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        if (elapsed.elapsed() < nextReport)
            continue;
        nextReport += 30000;
        const double mb = residentMegabytes();
        const ArrivalInbox::Backlog backlog = session.port()->backlog();
        std::printf("%8lld %12.1f %14lld %14lld %14ld\n", elapsed.elapsed() / 1000, mb, backlog.lineEnds,
                    backlog.droppedLineEnds, recorder.rows);
        std::fflush(stdout);
        if (elapsed.elapsed() >= 60000 && firstMinuteMb == 0)
            firstMinuteMb = mb;
        highestMb = std::max(highestMb, mb);
    }
    sim.kill();
    sim.waitForFinished(5000);
    QElapsedTimer stopping;
    stopping.start();
    session.stopRun();
    std::printf("Stop recorded what waited in %.1f s; %ld rows in all, %s\n", stopping.elapsed() / 1000.0,
                recorder.rows,
                session.alarms().text(PageAlarms::Kind::FallingBehind).toLocal8Bit().constData());
    std::printf("resident memory: %.1f MB after the first minute, %.1f MB at the highest\n", firstMinuteMb,
                highestMb);
    return 0;
}
