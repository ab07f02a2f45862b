#include "util/DateTime.h"

#include <gtest/gtest.h>

namespace {
// Taken while the program starts, before any test runs: constants like this in tests and tools
// once came out as Julian days, 2.4 million days too late.
const double kDayTakenAtStartUp = DateTime::fromQDateTime(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
const QDateTime kTimeTakenAtStartUp = DateTime::toQDateTime(46083.375);
} // namespace

TEST(DateTime, CountsLocalDaysSinceTheEndOf1899) {
    EXPECT_DOUBLE_EQ(DateTime::fromQDateTime(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    EXPECT_DOUBLE_EQ(DateTime::fromQDateTime(QDateTime(QDate(1900, 1, 1), QTime(12, 0))), 2.5);
    // 15:30 on 13 February 2019 is day 43509.6458...
    EXPECT_NEAR(DateTime::fromQDateTime(QDateTime(QDate(2019, 2, 13), QTime(15, 30))), 43509.645833, 1e-6);
    EXPECT_EQ(DateTime::toQDateTime(43509.6458333333), QDateTime(QDate(2019, 2, 13), QTime(15, 30)));
    EXPECT_EQ(DateTime::formatTime(10.0 / 24, "hh:mm"), "10:00");
}

TEST(DateTime, DayNumbersTakenAtStartUpAreTheSameAsLater) {
    EXPECT_DOUBLE_EQ(kDayTakenAtStartUp, 46083.375);
    EXPECT_EQ(kTimeTakenAtStartUp, QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
}
