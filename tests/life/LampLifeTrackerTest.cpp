#include "life/LampLifeTracker.h"

#include "util/DateTime.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double kStart = 46000.5;
constexpr double kNone = -1; // a NULL value in the tables below

struct Reading {
    double second;
    double value;
};

struct TrackerCase {
    std::string name;
    std::vector<Reading> readings;
    LampState state;
    double burnSeconds;
    std::optional<double> failedAtSecond;
    std::optional<double> lifeSeconds;
};

// Lamp 1 gets the values of the table; the other four stay NULL throughout.
LampLife trackLampOne(const std::vector<Reading>& readings) {
    LampLifeTracker tracker; // Threshold 100, Settle 60 s, Gap 60 s
    for (const Reading& reading : readings) {
        LampLifeTracker::Values values;
        if (reading.value != kNone)
            values[0] = reading.value;
        tracker.addReading(kStart + reading.second * DateTime::kSecond, values);
    }
    return tracker.lamp(1);
}

class TrackerTable : public testing::TestWithParam<TrackerCase> {};

TEST_P(TrackerTable, followsBurnTimeAndFailure) {
    const TrackerCase& expected = GetParam();
    const LampLife life = trackLampOne(expected.readings);
    EXPECT_EQ(life.state, expected.state);
    EXPECT_NEAR(life.burnSeconds, expected.burnSeconds, 1e-4);
    ASSERT_EQ(life.failedAt.has_value(), expected.failedAtSecond.has_value());
    if (expected.failedAtSecond) {
        EXPECT_NEAR((*life.failedAt - kStart) / DateTime::kSecond, *expected.failedAtSecond, 1e-4);
        ASSERT_TRUE(life.lifeSeconds.has_value());
        EXPECT_NEAR(*life.lifeSeconds, *expected.lifeSeconds, 1e-4);
    } else {
        EXPECT_FALSE(life.lifeSeconds.has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Definitions, TrackerTable,
    testing::Values(
        TrackerCase{"steadyBurning", {{0, 200}, {1, 200}, {2, 200}, {3, 150}}, LampState::Burning, 3, {}, {}},
        // Burning means at least Threshold.
        TrackerCase{"thresholdBurns", {{0, 100}, {10, 100}, {20, 99.9}}, LampState::Burning, 20, {}, {}},
        TrackerCase{
            "neverBurns", {{0, 50}, {30, 99.9}, {90, kNone}, {200, 0}}, LampState::NotFitted, 0, {}, {}},
        // A step longer than Gap counts for nothing, also between burning readings.
        TrackerCase{"gapNotCounted",
                    {{0, 200}, {1, 200}, {1000, 200}, {1061, 200}, {1062, 200}},
                    LampState::Burning,
                    2,
                    {},
                    {}},
        TrackerCase{"stepOfExactlyGapCounts", {{0, 200}, {60, 200}}, LampState::Burning, 60, {}, {}},
        // NULL does not burn: a stretch of NULLs lasting Settle is a failure at its first reading.
        TrackerCase{"nullsFail",
                    {{0, 200}, {10, kNone}, {40, kNone}, {70, kNone}},
                    LampState::Failed,
                    10,
                    10.0,
                    10.0},
        TrackerCase{"dipShorterThanSettle",
                    {{0, 200}, {10, 0}, {40, 0}, {69, 0}, {80, 200}, {90, 200}},
                    LampState::Burning,
                    20,
                    {},
                    {}},
        // A lamp that burns again after failing stays failed; its burn time goes on, its life does not.
        TrackerCase{"flickerBackStaysFailed",
                    {{0, 200}, {10, 0}, {70, 0}, {80, 200}, {90, 200}},
                    LampState::Failed,
                    20,
                    10.0,
                    10.0},
        // Only the first failing stretch counts.
        TrackerCase{"firstFailureCounts",
                    {{0, 200}, {10, 0}, {70, 0}, {80, 200}, {90, 0}, {200, 0}},
                    LampState::Failed,
                    20,
                    10.0,
                    10.0},
        // Dark before its first burn is not a failure: the lamp had not been lit yet.
        TrackerCase{"darkBeforeFirstBurn",
                    {{0, 0}, {60, 0}, {120, 0}, {130, 200}, {140, 200}},
                    LampState::Burning,
                    10,
                    {},
                    {}},
        // Two runs in one file: the pause between them counts neither as burn time nor as a
        // stretch below threshold.
        TrackerCase{"twoRuns",
                    {{0, 200}, {10, 200}, {20, 0}, {3600, 0}, {3610, 200}, {3620, 200}},
                    LampState::Burning,
                    30,
                    {},
                    {}},
        TrackerCase{"failureInSecondRun",
                    {{0, 200}, {10, 200}, {3600, 200}, {3610, 10}, {3640, 10}, {3670, 10}},
                    LampState::Failed,
                    20,
                    3610.0,
                    20.0}),
    [](const testing::TestParamInfo<TrackerCase>& info) { return info.param.name; });

TEST(LampLifeTracker, keepsTheFiveLampsApart) {
    LampLifeTracker tracker;
    const double seconds[] = {0, 10, 70, 80};
    const LampLifeTracker::Values rows[] = {
        {200.0, 200.0, 0.0, 200.0, std::nullopt},
        {200.0, 0.0, 0.0, 200.0, std::nullopt},
        {200.0, 0.0, 0.0, 0.0, std::nullopt},
        {200.0, 200.0, 0.0, 0.0, std::nullopt},
    };
    for (int row = 0; row < 4; ++row)
        tracker.addReading(kStart + seconds[row] * DateTime::kSecond, rows[row]);
    EXPECT_EQ(tracker.lamp(1).state, LampState::Burning);
    EXPECT_NEAR(tracker.lamp(1).burnSeconds, 80, 1e-4);
    EXPECT_EQ(tracker.lamp(2).state, LampState::Failed);
    EXPECT_EQ(tracker.lamp(3).state, LampState::NotFitted);
    EXPECT_EQ(tracker.lamp(4).state, LampState::Burning); // dark for 10 s only
    EXPECT_NEAR(tracker.lamp(4).burnSeconds, 70, 1e-4);
    EXPECT_EQ(tracker.lamp(5).state, LampState::NotFitted);
    EXPECT_EQ(tracker.readingCount(), 4);
}

TEST(LampLifeTracker, settingsChangeWhatCounts) {
    LifeSettings settings;
    settings.threshold = 500;
    settings.settle = 5;
    settings.gap = 2;
    LampLifeTracker tracker(settings);
    const double seconds[] = {0, 1, 2, 5, 6, 12};
    const double values[] = {600, 600, 600, 600, 400, 400};
    for (int row = 0; row < 6; ++row)
        tracker.addReading(kStart + seconds[row] * DateTime::kSecond, {values[row]});
    // Steps 0-1 and 1-2 burn; 2-5 is longer than Gap; 5-6 burns; 6-12 is longer than Gap, so the
    // dark stretch from 6 s has lasted no counted time at all.
    EXPECT_NEAR(tracker.lamp(1).burnSeconds, 3, 1e-6);
    EXPECT_EQ(tracker.lamp(1).state, LampState::Burning);
}

// The run going on begins after the last pause longer than Gap; a step of exactly Gap or one back
// in time goes on with the same run.
TEST(LampLifeTracker, knowsWhereTheLastRunBegan) {
    struct Case {
        std::vector<double> seconds;
        double runStartSecond;
        double newestSecond;
    };
    const Case cases[] = {
        {{0}, 0, 0},
        {{0, 10, 20}, 0, 20},
        {{0, 10, 200, 210, 220}, 200, 220},
        {{0, 60, 120}, 0, 120},
        {{0, 100, 300, 250}, 300, 300},
    };
    for (const Case& row : cases) {
        LampLifeTracker tracker;
        for (double second : row.seconds)
            tracker.addReading(kStart + second * DateTime::kSecond, {200.0});
        EXPECT_NEAR((tracker.runStart() - kStart) / DateTime::kSecond, row.runStartSecond, 1e-4)
            << row.seconds.size() << " readings, last " << row.seconds.back();
        EXPECT_NEAR((tracker.newestTime() - kStart) / DateTime::kSecond, row.newestSecond, 1e-4);
    }
}

} // namespace
