// Resident memory of one tester page recording a real run into a data file: every line through
// the reading path into the page's readings table (one committed row per reading), its chart and
// its grid, on a clock that runs as fast as the rows can be written. Forced writes are switched
// off on this benchmark's own file (gfix -write async) so that a million rows take minutes, not
// hours; everything else is as during a run. Memory is sampled every 50,000 rows; prints the
// curve's first, last and largest values and the growth per row.
//
//   recording_memory_bench [rows] [--curve]
#include "BenchPrompts.h"
#include "RecordingPage.h"
#include "ResidentMemory.h"
#include "SignalsFixture.h"
#include "SteppedClock.h"
#include "app/TesterPage.h"
#include "datafile/DbQuery.h"
#include "datafile/DbTable.h"
#include "datafile/DbTableModel.h"
#include "session/TesterSession.h"
#include "widgets/BandChart.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kSampleRows = 50000;

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int rows = argc > 1 && argv[1][0] != '-' ? std::atoi(argv[1]) : 1'000'000;
    const bool curve =
        std::any_of(argv + 1, argv + argc, [](const char* a) { return std::strcmp(a, "--curve") == 0; });
    QTemporaryDir dir;
    const QString path = dir.filePath("run.fdb");
    {
        DbConnection setup;
        bench::attachNewDataFile(path, setup);
        setup.disconnectDatabase();
    }
    if (QProcess::execute("gfix", {"-write", "async", path}) != 0) {
        std::fprintf(stderr, "gfix -write async failed\n");
        return 2;
    }

    SteppedClock clock(46083.0);
    BenchPrompts prompts;
    TesterSession session(clock, [](int) { return QString(); });
    TesterPage page(nullptr, session, prompts);
    page.resize(1400, 900);
    bench::startRecording(session, clock, path);

    QApplication::processEvents();
    std::vector<double> samples{residentMegabytes()};
    QElapsedTimer timer;
    timer.start();
    for (int n = 1; n <= rows; ++n) {
        clock.advance(1000 / 9.6);
        session.processReading(QString::asprintf("%04X,%04X,%04X,%04X,%04X", 15000 + n % 977,
                                                 14000 + n % 1301, 13000 + n % 1733, 12000 + n % 911,
                                                 11000 + n % 2011));
        if (n % 1000 == 0)
            QApplication::processEvents();
        if (n % kSampleRows == 0 || n == rows) {
            page.chart()->repaintNow();
            samples.push_back(residentMegabytes());
            if (curve)
                std::printf("  row %8d  %8.1f MB  (%.0f s)\n", n, samples.back(), timer.elapsed() / 1000.0);
        }
    }
    const double seconds = timer.elapsed() / 1000.0;
    DbQuery count(page.session().connection());
    count.setSql("SELECT COUNT(*) AS N FROM SIGNALS");
    count.open();
    const int committed = count.fieldAsInteger("N");
    count.close();
    const double most = *std::max_element(samples.begin(), samples.end());
    std::printf(
        "recording memory: %d lines in %.0f s (%.2f ms a line), %d rows committed; grid holds %d rows, "
        "chart %lld points of lamp 1\n",
        rows, seconds, seconds * 1000 / rows, committed, page.gridModel()->rowCount(),
        static_cast<long long>(page.chart()->heldPoints(1)));
    // Over the second half, when the start-up (the engine's page cache, the grid's window) is done.
    const double middle = samples[samples.size() / 2];
    std::printf(
        "recording memory: resident first %.1f MB, last %.1f MB, max %.1f MB; growth over the second half "
        "%.1f bytes a row\n",
        samples.front(), samples.back(), most, (samples.back() - middle) * 1024 * 1024 / (rows / 2.0));
    return 0;
}
