// File > Open of a long recorded file (four runs, LAMPS rows for each): the time to the first
// picture, the time until every reading is on the chart, and the longest stall of the window
// meanwhile, against a bare fetch loop over the same rows through the engine API in the same run;
// and the peak memory. The file is built once, inside the engine, and kept in a cache folder
// outside the repository for later runs.
#include "BenchPrompts.h"
#include "SignalsFixture.h"

#include "app/MainWindow.h"
#include "datafile/DataFileFormat.h"
#include "datafile/DbCredentials.h"
#include "platform/BandChart.h"
#include "tester/RecordedFileView.h"
#include "tester/TesterPage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr int kRuns = 4;

long peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Four runs of rows / 4 readings, one second apart, a day or more between runs; five LAMPS rows a
// run.
void buildFile(const QString& path, long rows) {
    const QString building = path + ".part";
    QFile::remove(building);
    DbConnection connection;
    bench::attachNewDataFile(building, connection);
    const long perRun = rows / kRuns;
    constexpr long kChunk = 1000000;
    for (int run = 0; run < kRuns; ++run) {
        // Runs follow each other in time, as runs recorded into one file do.
        const double runStart = 46000 + std::ceil(run * (perRun / 86400.0 + 1));
        for (int lamp = 1; lamp <= 5; ++lamp)
            DataFileFormat::insertLampRow(connection, lamp, QString("R%1L%2").arg(run).arg(lamp), runStart);
        for (long first = 0; first < perRun; first += kChunk) {
            connection.executeDirect(
                QString("EXECUTE BLOCK AS DECLARE i INTEGER = %1; BEGIN WHILE (i < %2) DO BEGIN "
                        "INSERT INTO SIGNALS VALUES (%3 + CAST(:i AS DOUBLE PRECISION) / 86400, "
                        "MOD(:i, 2100), 500 + MOD(:i, 7), 400, 300, 200); i = i + 1; END END")
                    .arg(first)
                    .arg(std::min(perRun, first + kChunk))
                    .arg(runStart, 0, 'f', 0));
            std::fprintf(stderr, "\rbuilding %s: run %d, %ld of %ld", qPrintable(path), run + 1,
                         first + kChunk, perRun);
        }
    }
    std::fprintf(stderr, "\n");
    connection.disconnectDatabase();
    QFile::rename(building, path);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const long rows = argc > 1 ? std::atol(argv[1]) : 35000000;
    const QString cache = argc > 2 ? QString(argv[2]) : QString(KANDELO_BENCH_DATA);
    QDir().mkpath(cache);
    const QString path = QString("%1/four-runs-%2.fdb").arg(cache).arg(rows);
    double checksum = 0;
    DbConnection connection;
    try {
        if (!QFile::exists(path))
            buildFile(path, rows);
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

    const double bareBefore = bench::bareFetch(connection, checksum);
    QElapsedTimer timer;
    timer.start();
    tick.start();
    stallWatch.start();
    window.openDataFile();
    while (tester->m_chart->pointCount(1) == 0 && tester->m_fileView->isReading())
        app.processEvents(QEventLoop::WaitForMoreEvents);
    tester->m_chart->repaintNow();
    const double firstPicture = bench::secondsOf(timer);
    while (tester->m_fileView->isReading())
        app.processEvents(QEventLoop::WaitForMoreEvents);
    tester->m_chart->repaintNow();
    const double complete = bench::secondsOf(timer);
    stallWatch.stop();
    const double bareAfter = bench::bareFetch(connection, checksum);
    const double bare = std::min(bareBefore, bareAfter);

    for (int lamp = 1; lamp <= TesterPage::kLamps; ++lamp) {
        if (tester->m_chart->pointCount(lamp) != rows) {
            std::fprintf(stderr, "lamp %d holds %d points of %ld\n", lamp, tester->m_chart->pointCount(lamp),
                         rows);
            return 1;
        }
    }
    std::printf("open %ld readings: first picture %.2f s (goal <= 2 s), complete %.2f s, bare fetch %.2f s "
                "(%.2f and %.2f), ratio %.2f (goal <= 1.2)\n",
                rows, firstPicture, complete, bare, bareBefore, bareAfter, complete / bare);
    std::printf("longest stall of the window while reading: %lld ms\n", longestStallMs);
    std::printf("peak memory %ld MB (%ld MB before the open; goal < 600 MB)\n", peakMegabytes(), before);
    return 0;
}
