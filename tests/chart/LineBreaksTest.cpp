#include "util/LineBreaks.h"
#include "session/ReadingSummary.h"
#include "util/DateTime.h"
#include "util/DescriptorCloser.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr double kSecond = 1.0 / 86400;
constexpr double kStart = 46083.0;
constexpr double kGap = 60;

// Keys of the points that open a stretch after a break.
std::vector<double> breakKeys(const std::vector<ReadingPoint>& points, const LineBreaks& breaks) {
    std::vector<double> keys;
    const auto starts = breaks.stretchStarts(points.begin(), points.end());
    for (size_t i = 1; i < starts.size(); ++i)
        keys.push_back(starts[i]->key);
    return keys;
}

// Readings a second apart at whole milliseconds, as the clock stamps them, the pauses given as
// (after this many readings, seconds without one); the keys of the first reading after each.
struct PausedRun {
    std::vector<ReadingPoint> readings;
    std::vector<double> resumed;
};

PausedRun runWithPauses(int count, const std::vector<std::pair<int, double>>& pauses, unsigned seed = 7) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> tenths(0, 21000);
    PausedRun run;
    qint64 ms = std::llround(kStart * 86400000.0);
    size_t next = 0;
    for (int i = 0; i < count; ++i) {
        bool resumes = false;
        if (next < pauses.size() && pauses[next].first == i) {
            ms += std::llround(pauses[next++].second * 1000);
            resumes = true;
        } else if (i > 0) {
            ms += 1000;
        }
        run.readings.push_back({DateTime::fromMilliseconds(ms), tenths(random) / 10.0});
        if (resumes)
            run.resumed.push_back(run.readings.back().key);
    }
    return run;
}

// The cache may give keys back a rounding off; a millisecond tells readings apart.
void expectSameTimes(const std::vector<double>& actual, const std::vector<double>& expected,
                     const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 0.001 * kSecond) << what << ", break " << i;
}

} // namespace

TEST(LineBreaks, BreaksOnlyWhereTheStepIsLongerThanTheGapAndWiderThanTwoColumns) {
    struct Case {
        const char* what;
        double gap, stepSeconds, columnSeconds;
        bool breaks;
    };
    const double never = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"a step of exactly the gap", kGap, 60, 0, false},
        {"a millisecond over the gap", kGap, 60.001, 0, true},
        {"a week without readings", kGap, 7 * 86400, 0, true},
        {"no gap set", never, 7 * 86400, 0, false},
        {"a gap narrower than two columns", kGap, 90, 60, false},
        {"a gap wider than two columns", kGap, 130, 60, true},
        {"a gap of zero and readings a second apart", 0, 1, 0, true},
    };
    // Day numbers near 46000 carry rounding; every step is taken at a whole-millisecond time.
    const double earlier = DateTime::fromMilliseconds(std::llround(kStart * 86400000.0) + 123);
    for (const Case& c : cases) {
        const double later = DateTime::fromMilliseconds(std::llround(kStart * 86400000.0) + 123 +
                                                        std::llround(c.stepSeconds * 1000));
        EXPECT_EQ(LineBreaks(c.gap, c.columnSeconds * kSecond).between(earlier, later), c.breaks) << c.what;
    }
}

TEST(LineBreaks, StretchesOfReadingsSplitAtEveryPauseLongerThanTheGapAndNowhereElse) {
    // Pauses of exactly the gap and of less join; a pause a millisecond longer, a long silence
    // (the instrument gave no values) and one straight after the first reading break.
    const PausedRun run = runWithPauses(400, {{1, 600}, {100, 60}, {150, 60.001}, {200, 30}, {300, 3600}});
    const std::vector<double> expected{run.resumed[0], run.resumed[2], run.resumed[4]};
    EXPECT_EQ(breakKeys(run.readings, LineBreaks(kGap, 0)), expected);
    EXPECT_TRUE(breakKeys(run.readings, LineBreaks(std::numeric_limits<double>::infinity(), 0)).empty());
    std::vector<ReadingPoint> none;
    EXPECT_TRUE(LineBreaks(kGap, 0).stretchStarts(none.begin(), none.end()).empty());
}

TEST(LineBreaks, ASummarisedViewBreaksAtTheRealPausesWhetherInsideABucketOrOnItsEdge) {
    // Small buckets and a low limit for exact views, so the wide view is drawn from column
    // extremes: points kept in one column are seconds apart without being neighbours.
    DescriptorCloser closer;
    ReadingSummary summary(ReadingSummary::Limits{.buckets = 64, .bucketReadings = 16, .exactReadings = 2000},
                           closer);
    // 16384 is a bucket edge whatever the bucket length has grown to; 10000 + 37 lies inside a
    // bucket; the 45-second pause is shorter than the gap.
    const PausedRun run = runWithPauses(30000, {{8000, 45}, {10037, 90}, {16384, 3600}, {25000, 7 * 86400}});
    for (size_t at = 0; at < run.readings.size(); at += 1000)
        summary.fold(
            {run.readings.begin() + at, run.readings.begin() + std::min(run.readings.size(), at + 1000)});
    const std::vector<double> expected(run.resumed.begin() + 1, run.resumed.end());

    struct View {
        const char* what;
        double lower, upper;
        int columns;
    };
    const double last = run.readings.back().key;
    const View views[] = {
        // About 12 s a column before the week-long pause: the 90-second one is over two columns.
        {"everything but the week", kStart, run.resumed[3] - kSecond, 3000},
        {"the whole run", kStart, last, 1400},
        {"readings around the pause inside a bucket", run.resumed[1] - 600 * kSecond,
         run.resumed[1] + 600 * kSecond, 1400},
    };
    for (const View& view : views) {
        const ReadingSummary::ViewGrid grid{view.lower, view.upper, 0.5,
                                            view.columns / (view.upper - view.lower)};
        const std::vector<ReadingPoint> drawn = summary.viewPoints(grid);
        const LineBreaks breaks(kGap, 1 / grid.pixelsPerKey);
        std::vector<double> wanted;
        for (double key : expected) {
            // Pauses narrower than two columns cannot show; the points just outside the view
            // still show the pauses that lead into and out of it.
            const auto resumed = std::find_if(run.readings.begin(), run.readings.end(),
                                              [&](const ReadingPoint& p) { return p.key == key; });
            ASSERT_NE(resumed, run.readings.begin());
            const double step = key - (resumed - 1)->key;
            const bool reachesView = key >= drawn.front().key && key <= drawn.back().key;
            if (reachesView && breaks.between(0, step))
                wanted.push_back(key);
        }
        EXPECT_FALSE(wanted.empty()) << view.what;
        expectSameTimes(breakKeys(drawn, breaks), wanted, view.what);
    }
}
