#include "session/TimeSpans.h"

#include <gtest/gtest.h>

TEST(TimeSpans, SpanInDaysOfEveryOfferedName) {
    const std::pair<const char*, int> cases[] = {
        {"OneSecond", 1},        {"FiveSeconds", 5},      {"TenSeconds", 10},   {"FifteenSeconds", 15},
        {"ThirtySeconds", 30},   {"OneMinute", 60},       {"FiveMinutes", 300}, {"TenMinutes", 600},
        {"FifteenMinutes", 900}, {"ThirtyMinutes", 1800}, {"OneHour", 3600},    {"TwoHours", 7200},
        {"SixHours", 21600},     {"TwelveHours", 43200},  {"OneDay", 86400},    {"OneWeek", 604800},
        {"ThirtyDays", 2592000},
    };
    for (const auto& [name, seconds] : cases)
        EXPECT_DOUBLE_EQ(*TimeSpans::spanDays(name), seconds / 86400.0) << name;
    EXPECT_EQ(TimeSpans::spanDays(""), std::nullopt);
    EXPECT_EQ(TimeSpans::spanDays("onehour"), std::nullopt);
    EXPECT_EQ(TimeSpans::spanDays("WholeTest"), std::nullopt) << "the whole test has no span of its own";
}

TEST(TimeSpans, ListsOfferTheirItemsInOrderAndAnEmptyChoiceTakesTheDefault) {
    EXPECT_EQ(TimeSpans::viewWindowItems().first(), "TenMinutes");
    EXPECT_EQ(TimeSpans::viewWindowItems().size(), 11);
    EXPECT_EQ(TimeSpans::viewWindowItems().last(), "WholeTest");
    EXPECT_TRUE(TimeSpans::isWholeTest(TimeSpans::viewWindowItems().last()));
    EXPECT_EQ(TimeSpans::stepItems().size(), 10);
    EXPECT_EQ(TimeSpans::stepItems().last(), "OneWeek");
    EXPECT_DOUBLE_EQ(TimeSpans::spanOrDefault("WholeTest", "OneHour"), 1.0 / 24);
    EXPECT_DOUBLE_EQ(TimeSpans::spanOrDefault("", "OneHour"), 1.0 / 24);
    EXPECT_DOUBLE_EQ(TimeSpans::spanOrDefault("SixHours", "OneHour"), 0.25);
}

TEST(TimeSpans, TheWholeTestReachesTheNewestReadingInWholeScrollSpans) {
    const double hour = 1.0 / 24;
    struct Case {
        double newest;
        double scroll;
        double end;
    };
    const Case cases[] = {
        {100, hour, 100 + hour},                  // no readings yet: one Scroll span
        {100 + 0.5 * hour, hour, 100 + hour},     // inside the first span
        {100 + hour, hour, 100 + hour},           // on its end
        {100 + 2.1 * hour, hour, 100 + 3 * hour}, // rounded up to whole spans
        {102.3, 0.25, 102.5},                     // days long, by SixHours
        {100.7, 0, 100.7},                        // no Scroll: exactly the newest
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TimeSpans::wholeTestEnd(100, c.newest, c.scroll), c.end)
            << c.newest << " " << c.scroll;
    // However the division rounds, the newest reading stays inside the window.
    for (int n = 1; n < 2000; ++n) {
        const double newest = 46083 + n * (30.0 / 86400);
        EXPECT_GE(TimeSpans::wholeTestEnd(46083, newest, 30.0 / 86400), newest) << n;
    }
}
