// Resident memory of four tester pages recording at the instrument's full line rate for a
// simulated run (1,000 hours unless given): each page gets every line through its reading path
// (LEDs, chart, the lamps' life; the data file is left out), on a clock that runs as fast as the
// pages can take lines, date and elapsed time advancing together. Memory is sampled every ten
// simulated hours, with the views repainted as the event loop would; prints the curve's first,
// last and largest values and the goal (400 MB for the four pages).
//
// The whole reading path takes some 30 microseconds a line here, so 138 million lines would take
// more than an hour; --charts-only hands each line's five values straight to the pages' charts
// (what the path does with them that grows with the run) and moves each page's hour window along
// as its scrolling would, so that the full 1,000 hours run in minutes.
//
//   long_run_memory_bench [hours] [--curve] [--charts-only]
#include "BenchPrompts.h"
#include "RecordingPage.h"
#include "ResidentMemory.h"
#include "SteppedClock.h"
#include "app/TesterPage.h"
#include "session/ReadingRecorder.h"
#include "session/TesterSession.h"
#include "widgets/BandChart.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr double kLinesPerSecond = 9.6;
constexpr double kDaySeconds = 86400;
constexpr int kTesters = 4;
constexpr double kGoalMb = 400;
constexpr int kSampleHours = 10;

class NoRecorder final : public ReadingRecorder {
public:
    void appendReading(double, const std::array<QString, 5>&) override {}
};

// Lamp-like lines: values that drift and wobble, different on every lamp.
QStringList lines(int count) {
    QStringList result;
    for (int i = 0; i < count; ++i)
        result.append(QString::asprintf("%04X,%04X,%04X,%04X,%04X", 15000 + i % 977, 14000 + (i * 7) % 1301,
                                        13000 + (i * 13) % 1733, 12000 + (i * 31) % 911,
                                        11000 + (i * 3) % 2011));
    return result;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int hours = argc > 1 && argv[1][0] != '-' ? std::atoi(argv[1]) : 1000;
    auto option = [&](const char* name) {
        return std::any_of(argv + 1, argv + argc, [&](const char* a) { return std::strcmp(a, name) == 0; });
    };
    const bool curve = option("--curve");
    const bool chartsOnly = option("--charts-only");

    SteppedClock clock(46083.0);
    BenchPrompts prompts;
    NoRecorder recorder;
    std::vector<std::unique_ptr<TesterSession>> sessions;
    std::vector<std::unique_ptr<TesterPage>> pages;
    for (int n = 0; n < kTesters; ++n) {
        sessions.push_back(std::make_unique<TesterSession>(clock, [](int) { return QString(); }));
        auto page = std::make_unique<TesterPage>(nullptr, *sessions.back(), prompts);
        sessions.back()->setRecorder(&recorder);
        page->resize(1400, 900);
        bench::beginRun(*sessions.back(), clock, 30.0 / kDaySeconds);
        pages.push_back(std::move(page));
    }
    const QStringList pattern = lines(4096);
    const double lineMs = 1000.0 / kLinesPerSecond;
    const auto linesPerHour = static_cast<qint64>(kLinesPerSecond * 3600);

    QApplication::processEvents();
    std::vector<double> samples{residentMegabytes()};
    std::printf("long run memory: %d testers, %d simulated hours, %lld lines an hour each, %s\n", kTesters,
                hours, static_cast<long long>(linesPerHour),
                chartsOnly ? "values straight to the charts" : "through the reading path");
    QElapsedTimer timer;
    timer.start();
    qint64 line = 0;
    for (int hour = 1; hour <= hours; ++hour) {
        for (qint64 n = 0; n < linesPerHour; ++n, ++line) {
            clock.advance(lineMs);
            const QString& text = pattern[static_cast<int>(line % pattern.size())];
            if (!chartsOnly) {
                for (auto& page : pages)
                    page->session().processReading(text);
                continue;
            }
            const double t = clock.now();
            const QStringList values = text.split(',');
            for (auto& page : pages)
                for (int lamp = 1; lamp <= BandChart::kLamps; ++lamp)
                    page->session().chartReadings().add(lamp, t, values[lamp - 1].toInt(nullptr, 16) / 10.0);
        }
        if (chartsOnly)
            for (auto& page : pages)
                page->chart()->setTimeRange(clock.now() - page->session().viewWindowSpan(), clock.now());
        if (hour % kSampleHours == 0 || hour == hours) {
            // The repaints the event loop would have done: each chart draws its current view.
            for (auto& page : pages)
                page->chart()->repaintNow();
            QApplication::processEvents();
            samples.push_back(residentMegabytes());
            if (curve)
                std::printf("  hour %5d  %8.1f MB  (%.0f s)\n", hour, samples.back(),
                            timer.elapsed() / 1000.0);
        }
    }
    const double most = *std::max_element(samples.begin(), samples.end());
    const qint64 readings = line * kTesters;
    std::printf("long run memory: %lld readings in %.0f s; chart of tester 1 holds %lld points of lamp 1 "
                "for %d readings\n",
                static_cast<long long>(readings), timer.elapsed() / 1000.0,
                static_cast<long long>(pages[0]->chart()->heldPoints(1)),
                pages[0]->session().chartReadings().count(1));
    std::printf(
        "long run memory: resident first %.1f MB, last %.1f MB, max %.1f MB (goal < %.0f MB: ratio %.2f)\n",
        samples.front(), samples.back(), most, kGoalMb, most / kGoalMb);
    if (const ReadingSummary* older = pages[0]->session().chartReadings().older(1))
        std::printf(
            "long run memory: chart cache %.2f bytes per reading per lamp (%lld readings folded, %.1f MB)\n",
            double(older->cacheBytes()) / double(std::max<qint64>(1, older->readingCount())),
            static_cast<long long>(older->readingCount()), older->cacheBytes() / 1048576.0);
    const double middle = samples[samples.size() / 2];
    std::printf("long run memory: growth over the second half %.2f bytes per reading\n",
                (samples.back() - middle) * 1024 * 1024 / std::max<double>(1, readings / 2.0));
    return most < kGoalMb ? 0 : 1;
}
