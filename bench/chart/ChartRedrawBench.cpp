// Full redraws of a tester page's chart holding five lamps of 1,000,000 points each: the whole
// recorded range and the last ten minutes, with Draw All points set and cleared, the lines
// breaking at pauses longer than the default gap as a page's do (KANDELO_BENCH_NO_GAP=1 joins
// them, for comparison). Prints milliseconds per frame; the
// goal for the whole range is under 50 ms.

#include "session/ChartReadings.h"
#include "widgets/BandChart.h"
#include "widgets/BandGraph.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kPoints = 1'000'000;
constexpr int kFrames = 10;
constexpr double kSecond = 1.0 / 86400;
constexpr double kGoalMs = 50;

// Lamp-like values: a slow decline with noise, ten readings a second, and a ten-minute pause
// after every 10,000 readings, so that the lines break a hundred times.
void fill(ChartReadings& readings, double start) {
    std::uint32_t noise = 12345;
    for (int i = 0; i < kPoints; ++i) {
        const double t = start + i * 0.1 * kSecond + (i / 10'000) * 600 * kSecond;
        for (int lamp = 1; lamp <= BandChart::kLamps; ++lamp) {
            noise = noise * 1664525u + 1013904223u;
            const double value = 1500 - 200.0 * i / kPoints + lamp * 50 + (noise >> 24) % 40;
            readings.add(lamp, t, value);
        }
    }
}

double msPerFrame(BandChart& chart) {
    chart.repaintNow(); // warm-up: layout and caches
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kFrames; ++i)
        chart.repaintNow();
    return timer.nsecsElapsed() / 1e6 / kFrames;
}

// Where lamp 1's line is broken as drawn.
int breaksDrawn(const BandChart& chart) {
    const auto* graph = static_cast<const BandGraph*>(chart.series(1));
    int breaks = 0;
    for (const QCPGraphData& point :
         graph->drawnPoints(graph->data()->constBegin(), graph->data()->constEnd()))
        breaks += std::isnan(point.value) ? 1 : 0;
    return breaks;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ChartReadings readings;
    BandChart chart;
    chart.showReadings(&readings);
    if (qEnvironmentVariableIntValue("KANDELO_BENCH_NO_GAP") == 0)
        chart.setGap(60);
    chart.resize(1400, 800);
    chart.show();
    QApplication::processEvents();

    const double start = 46083.0;
    QElapsedTimer fillTimer;
    fillTimer.start();
    fill(readings, start);
    std::printf("chart redraw: %d lamps x %d points appended in %.0f ms\n", BandChart::kLamps, kPoints,
                fillTimer.nsecsElapsed() / 1e6);
    const double end = readings.maxX(1);

    struct View {
        const char* name;
        double from;
    };
    const View views[] = {{"full range", start}, {"last ten minutes", end - 600 * kSecond}};
    bool met = true;
    for (const View& view : views) {
        chart.setTimeRange(view.from, end);
        for (bool drawAll : {true, false}) {
            chart.setDrawAllPoints(drawAll);
            const double ms = msPerFrame(chart);
            std::printf("chart redraw: %-16s draw-all %-3s %8.1f ms/frame, %3d breaks", view.name,
                        drawAll ? "on" : "off", ms, breaksDrawn(chart));
            if (view.from == start) {
                std::printf("  (goal < %.0f ms: ratio %.2f)", kGoalMs, ms / kGoalMs);
                met = met && ms < kGoalMs;
            }
            std::printf("\n");
        }
    }
    return met ? 0 : 1;
}
