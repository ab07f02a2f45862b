// Zooming into one hour of a long history: a chart on screen is given 35,000,000 readings per
// lamp (about 1,000 hours at the instrument's full line rate) in batches, as opening a file does;
// then the view goes to one hour (at the end, then in the middle) and the time until every
// reading of that hour is drawn is measured, against the goal of one second. Also prints the
// full view's redraw and the resident memory.
//
//   chart_zoom_bench [readings]
#include "LongHistory.h"
#include "ResidentMemory.h"
#include "session/ChartReadings.h"
#include "widgets/BandChart.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kSecond = 1.0 / 86400;
using bench::kLineSeconds;
constexpr double kGoalMs = 1000;

// Every reading of [lower, upper] on every lamp's line.
bool drawsEveryReading(const BandChart& chart, double lower, double upper, qint64 expected) {
    for (int lamp = 1; lamp <= BandChart::kLamps; ++lamp) {
        qint64 inView = 0;
        for (const QCPGraphData& p : *chart.series(lamp)->data())
            inView += p.key >= lower && p.key <= upper;
        if (inView != expected) {
            std::fprintf(stderr, "lamp %d draws %lld readings of the hour, not %lld\n", lamp,
                         static_cast<long long>(inView), static_cast<long long>(expected));
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const qint64 readings = argc > 1 ? std::atoll(argv[1]) : 35'000'000;
    ChartReadings shown;
    BandChart chart;
    chart.showReadings(&shown);
    chart.resize(1400, 800);
    chart.show();
    QApplication::processEvents();

    const double start = 46083.0;
    QElapsedTimer timer;
    timer.start();
    bench::appendLongHistory(shown, start, readings);
    const double end = shown.maxX(1);
    std::printf("chart zoom: %d lamps x %lld readings appended in %.1f s, resident %.1f MB\n",
                BandChart::kLamps, static_cast<long long>(readings), timer.elapsed() / 1000.0,
                residentMegabytes());

    chart.setTimeRange(start, end);
    timer.restart();
    chart.repaintNow();
    std::printf("chart zoom: full view drawn in %.0f ms\n", timer.nsecsElapsed() / 1e6);

    const auto readingsBetween = [&](double lower, double upper) {
        // Readings fall on a regular grid and the edges halfway between two, so the count of a
        // range follows from its edges.
        const auto first = static_cast<qint64>(std::ceil((lower - start) / (kLineSeconds * kSecond)));
        const auto last = static_cast<qint64>(std::floor((upper - start) / (kLineSeconds * kSecond)));
        return std::min(last, readings - 1) - std::max<qint64>(first, 0) + 1;
    };
    bool met = true;
    struct Hour {
        const char* name;
        double from;
    };
    for (const Hour& hour :
         {Hour{"last hour", end - 3600 * kSecond}, Hour{"middle hour", start + (end - start) / 2}}) {
        const double lower = hour.from + 0.5 * kLineSeconds * kSecond;
        const double upper = lower + 3600 * kSecond - kLineSeconds * kSecond;
        timer.restart();
        chart.setTimeRange(lower, upper);
        chart.repaintNow();
        const double ms = timer.nsecsElapsed() / 1e6;
        const bool every = drawsEveryReading(chart, lower, upper, readingsBetween(lower, upper));
        std::printf("chart zoom: %-11s every reading drawn: %-3s in %6.0f ms  (goal < %.0f ms: ratio %.3f)\n",
                    hour.name, every ? "yes" : "no", ms, kGoalMs, ms / kGoalMs);
        met = met && every && ms < kGoalMs;
    }
    std::printf("chart zoom: resident %.1f MB\n", residentMegabytes());
    return met ? 0 : 1;
}
