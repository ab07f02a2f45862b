// File > Open of a long recorded file (four runs, LAMPS rows for each): the time to the first
// picture, the time until every reading is on the chart, and the longest stall of the window
// meanwhile, against a bare fetch loop over the same rows through the engine API in the same run;
// and the peak memory. The file is built once, inside the engine, and kept in a cache folder
// outside the repository for later runs.
#include "BenchPrompts.h"
#include "FourRunsFile.h"

#include "app/MainWindow.h"
#include "app/RecordedFileView.h"
#include "app/TesterPage.h"
#include "datafile/DataFileFormat.h"
#include "datafile/DbCredentials.h"
#include "session/TesterSession.h"
#include "widgets/BandChart.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <sys/resource.h>

namespace {

long peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// CPU seconds of the whole process, or of the calling thread only.
double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Where the CPU time of a stretch of work went: the calling (window's) thread and the others.
struct CpuSplit {
    double process = cpuSeconds(RUSAGE_SELF);
    double window = cpuSeconds(RUSAGE_THREAD);
    void finish() {
        process = cpuSeconds(RUSAGE_SELF) - process;
        window = cpuSeconds(RUSAGE_THREAD) - window;
    }
    double others() const { return process - window; }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const long rows = argc > 1 ? std::atol(argv[1]) : 35000000;
    const QString cache = argc > 2 ? QString(argv[2]) : QString(KANDELO_BENCH_DATA);
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
    double checksum = 0;
    DbConnection connection;
    QString path;
    try {
        path = bench::fourRunsFile(cache, rows);
        connection.setDatabase(path);
        connection.setCredentials(DbCredentials::fromSettings(nullptr));
        connection.connectDatabase();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    const long before = peakMegabytes();

    QTemporaryDir dir;
    QDir(dir.path()).mkdir("Data");
    qputenv("XDG_DATA_HOME", dir.filePath("xdg").toLocal8Bit());
    BenchPrompts prompts(path);
    MainWindow window(dir.filePath("kandelo"), {}, &prompts);
    window.resize(1280, 800);
    window.show();
    TesterPage* tester = window.activeTester();
    // The window's longest wait for its event loop while the file is read.
    QElapsedTimer tick;
    qint64 longestStallMs = 0;
    QTimer stallWatch;
    stallWatch.setInterval(5);
    QObject::connect(&stallWatch, &QTimer::timeout,
                     [&] { longestStallMs = std::max(longestStallMs, tick.restart()); });

    // Rounds alternate a bare fetch and an open, and end with a bare fetch, so that whatever else
    // the machine runs weighs on both alike; the best of each is compared.
    double bare = bench::bareFetch(connection, checksum);
    double bareCpuSeconds = 1e9;
    double complete = 1e9;
    double firstPicture = 1e9;
    CpuSplit bestOpenCpu;
    for (int round = 1; round <= rounds; ++round) {
        CpuSplit openCpu;
        QElapsedTimer timer;
        timer.start();
        tick.start();
        stallWatch.start();
        window.openDataFile();
        while (tester->session().chartReadings().count(1) == 0 && tester->fileView()->isReading())
            app.processEvents(QEventLoop::WaitForMoreEvents);
        tester->chart()->repaintNow();
        const double first = bench::secondsOf(timer);
        while (tester->fileView()->isReading())
            app.processEvents(QEventLoop::WaitForMoreEvents);
        tester->chart()->repaintNow();
        const double done = bench::secondsOf(timer);
        openCpu.finish();
        stallWatch.stop();
        for (int lamp = 1; lamp <= TesterPage::kLamps; ++lamp) {
            if (tester->session().chartReadings().count(lamp) != rows) {
                std::fprintf(stderr, "lamp %d holds %d points of %ld\n", lamp,
                             tester->session().chartReadings().count(lamp), rows);
                return 1;
            }
        }
        CpuSplit bareCpu;
        const double bareAfter = bench::bareFetch(connection, checksum);
        bareCpu.finish();
        std::printf(
            "round %d: open %.2f s (first picture %.2f s, cpu: reading %.2f s, window's thread %.2f s), "
            "bare fetch %.2f s (cpu %.2f s)\n",
            round, done, first, openCpu.others(), openCpu.window, bareAfter, bareCpu.window);
        std::fflush(stdout);
        bare = std::min(bare, bareAfter);
        bareCpuSeconds = std::min(bareCpuSeconds, bareCpu.window);
        firstPicture = std::min(firstPicture, first);
        if (done < complete) {
            complete = done;
            bestOpenCpu = openCpu;
        }
    }
    std::printf("open %ld readings: first picture %.2f s (goal <= 2 s), complete %.2f s, bare fetch %.2f s, "
                "ratio %.2f (goal <= 1.2)\n",
                rows, firstPicture, complete, bare, complete / bare);
    // Wall times follow whatever else the machine runs; CPU times are the work's own.
    std::printf("cpu: bare fetch %.2f s; open: reading thread %.2f s (ratio %.2f), window's thread %.2f s\n",
                bareCpuSeconds, bestOpenCpu.others(), bestOpenCpu.others() / bareCpuSeconds,
                bestOpenCpu.window);
    std::printf("longest stall of the window while reading (any round): %lld ms\n", longestStallMs);
    std::printf("peak memory %ld MB (%ld MB before the open; goal < 600 MB)\n", peakMegabytes(), before);
    return 0;
}
