// The whole test at a glance: a tester page holds 35,000,000 readings per lamp (about 1,000 hours
// at the instrument's full line rate), handed over in batches as opening a file does, and shows
// one hour of them. Then WholeTest is chosen in View Window, and the time from the choice to the
// drawn chart is measured against the goal of one second. Also checks that the window spans the
// whole history and that the lines hold a bounded number of points, not the readings.
//
//   chart_whole_test_bench [readings]
#include "BenchPrompts.h"
#include "LongHistory.h"
#include "ResidentMemory.h"
#include "SteppedClock.h"
#include "app/TesterPage.h"
#include "session/TesterSession.h"
#include "widgets/BandChart.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <cstdio>

namespace {

constexpr double kGoalMs = 1000;

void choose(QComboBox* list, const QString& item) {
    list->setCurrentIndex(list->findText(item));
    emit list->activated(list->currentIndex());
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const qint64 readings = argc > 1 ? std::atoll(argv[1]) : 35'000'000;
    const double start = 46083.0;
    SteppedClock clock(start);
    BenchPrompts prompts;
    TesterSession session(clock, [](int) { return QString(); });
    TesterPage page(nullptr, session, prompts);
    page.resize(1600, 900);
    page.show();
    QApplication::processEvents();
    BandChart& chart = *page.chart();
    choose(page.viewWindowList(), "OneHour");
    choose(page.scrollList(), "ThirtySeconds");
    session.setTimeWindow(start, start + session.viewWindowSpan());

    QElapsedTimer timer;
    timer.start();
    bench::appendLongHistory(session.chartReadings(), start, readings);
    const double end = session.chartReadings().maxX(1);
    std::printf("whole test: %d lamps x %lld readings (%.0f hours) appended in %.1f s, resident %.1f MB\n",
                BandChart::kLamps, static_cast<long long>(readings), (end - start) * 24,
                timer.elapsed() / 1000.0, residentMegabytes());
    chart.repaintNow();

    timer.restart();
    choose(page.viewWindowList(), "WholeTest");
    chart.repaintNow();
    const double ms = timer.nsecsElapsed() / 1e6;

    const QCPRange range = chart.timeRange();
    const bool whole =
        range.lower == start && range.upper >= end && range.upper <= end + session.scrollSpan();
    // Each pixel column keeps four readings of the folded ones; the newest readings are kept as
    // they came, up to a fixed count.
    const int columns = chart.bandRect(1).width();
    qint64 most = 0;
    for (int lamp = 1; lamp <= BandChart::kLamps; ++lamp)
        most = std::max<qint64>(most, chart.series(lamp)->dataCount());
    const qint64 bound = 4LL * (columns + 2) + 32768;
    std::printf("whole test: window %.1f hours, %d columns, at most %lld points a line (bound %lld)\n",
                range.size() * 24, columns, static_cast<long long>(most), static_cast<long long>(bound));
    std::printf(
        "whole test: from choosing WholeTest to the drawn chart %6.0f ms  (goal < %.0f ms: ratio %.3f)\n", ms,
        kGoalMs, ms / kGoalMs);

    // Chosen again after an hour's view, the lines are drawn anew from the summary.
    choose(page.viewWindowList(), "OneHour");
    chart.repaintNow();
    timer.restart();
    choose(page.viewWindowList(), "WholeTest");
    chart.repaintNow();
    const double again = timer.nsecsElapsed() / 1e6;
    std::printf("whole test: chosen again after an hour's view              %6.0f ms\n", again);
    std::printf("whole test: resident %.1f MB\n", residentMegabytes());
    const bool met = whole && most <= bound && ms < kGoalMs && again < kGoalMs;
    if (!whole)
        std::fprintf(stderr, "the window %.6f..%.6f is not the history %.6f..%.6f\n", range.lower,
                     range.upper, start, end);
    return met ? 0 : 1;
}
