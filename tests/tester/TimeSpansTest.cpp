#include "session/TimeSpans.h"

#include <gtest/gtest.h>

TEST(TimeSpans, SpanInDaysOfEveryOfferedName) {
    const std::pair<const char*, int> cases[] = {
        {"OneSecond", 1},        {"FiveSeconds", 5},      {"TenSeconds", 10},   {"FifteenSeconds", 15},
        {"ThirtySeconds", 30},   {"OneMinute", 60},       {"FiveMinutes", 300}, {"TenMinutes", 600},
        {"FifteenMinutes", 900}, {"ThirtyMinutes", 1800}, {"OneHour", 3600},    {"TwoHours", 7200},
        {"SixHours", 21600},     {"TwelveHours", 43200},  {"OneDay", 86400},
    };
    for (const auto& [name, seconds] : cases)
        EXPECT_DOUBLE_EQ(*TimeSpans::spanDays(name), seconds / 86400.0) << name;
    EXPECT_EQ(TimeSpans::spanDays(""), std::nullopt);
    EXPECT_EQ(TimeSpans::spanDays("onehour"), std::nullopt);
}

TEST(TimeSpans, ListsOfferTheirItemsInOrderAndAnEmptyChoiceTakesTheDefault) {
    EXPECT_EQ(TimeSpans::viewWindowItems().first(), "TenMinutes");
    EXPECT_EQ(TimeSpans::viewWindowItems().size(), 8);
    EXPECT_EQ(TimeSpans::stepItems().last(), "FiveMinutes");
    EXPECT_DOUBLE_EQ(TimeSpans::spanOrDefault("", "OneHour"), 1.0 / 24);
    EXPECT_DOUBLE_EQ(TimeSpans::spanOrDefault("SixHours", "OneHour"), 0.25);
}
