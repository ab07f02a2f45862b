#include "util/LabelSpacing.h"

#include "util/DateTime.h"

#include <gtest/gtest.h>

namespace {

constexpr qint64 kMinute = 60;
constexpr qint64 kHour = 3600;
constexpr qint64 kDay = 86400;

double at(int year, int month, int day, int hour, int minute, int second = 0) {
    return DateTime::fromQDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute, second)));
}

QStringList labelsOf(double lower, double upper, qint64 interval) {
    return LabelSpacing::labelTexts(LabelSpacing::labelTimes(lower, upper, interval), interval,
                                    LabelSpacing::spansDays(lower, upper));
}

} // namespace

TEST(LabelSpacing, ThinsToTheFinestRoundIntervalThatIsAMultipleOfTheStep) {
    struct Case {
        qint64 step;
        double range;
        int maxLabels;
        qint64 interval;
    };
    const Case cases[] = {
        {kMinute, kHour, 61, kMinute},                 // OneHour by OneMinute: every label fits
        {kMinute, kHour, 60, 2 * kMinute},             // one label too many
        {kMinute, kHour, 25, 5 * kMinute},             // 2.5 minutes -> 5, not 3
        {kMinute, kHour, 4, 20 * kMinute},             // 20 minutes divide the hour
        {1, kHour, 68, kMinute},                       // OneHour by OneSecond: 53.7 s -> one minute
        {5, 90, 60, 5},                                // never finer than the step
        {15, 25 * 60, 60, 30},                         // 25 s -> 30, a multiple of 15
        {5 * kMinute, kDay, 25, kHour},                // OneDay by FiveMinutes
        {5 * kMinute, kDay, 6, 6 * kHour},             // 4.8 hours -> 6, which divides the day
        {kMinute, 42 * kDay, 55, kDay},                // a 1,000-hour test: a label a day
        {kMinute, 42 * kDay, 20, 7 * kDay},            // 2.2 days -> a week, not 3 days
        {6 * kHour, 30 * kDay, 80, 12 * kHour},        // SixHours thinned to half days
        {kDay, 3 * kDay, 60, kDay},                    // OneDay over three days
        {7 * kDay, 30 * kDay, 60, 7 * kDay},           // OneWeek: whole weeks only
        {7 * kDay, 400 * kDay, 5, 112 * kDay},         // 100 days -> four-week multiples
        {kMinute, 2.0000000001 * kMinute, 3, kMinute}, // rounding noise above a round interval
        {kMinute, kHour, 1, kHour},                    // room for one label
    };
    for (const Case& c : cases)
        EXPECT_EQ(LabelSpacing::labelInterval(c.step, c.range, c.maxLabels), c.interval)
            << "step " << c.step << " s over " << c.range << " s, " << c.maxLabels << " labels";
}

TEST(LabelSpacing, LabelsSitOnRoundClockTimesAndCarryTheDateOnEachNewDay) {
    struct Case {
        const char* what;
        double lower;
        double upper;
        qint64 interval;
        QStringList labels;
    };
    const Case cases[] = {
        {"a scrolled window starts labelling at the next whole minute",
         at(2026, 3, 2, 18, 46, 30),
         at(2026, 3, 2, 18, 51, 30),
         kMinute,
         {"18:47", "18:48", "18:49", "18:50", "18:51"}},
        {"a window starting on a label keeps it",
         at(2026, 3, 2, 10, 0),
         at(2026, 3, 2, 10, 30),
         10 * kMinute,
         {"10:00", "10:10", "10:20", "10:30"}},
        {"seconds when the interval is not whole minutes",
         at(2026, 3, 2, 10, 0, 10),
         at(2026, 3, 2, 10, 0, 40),
         15,
         {"10:00:15", "10:00:30"}},
        {"crossing midnight dates the first label and the first of the new day",
         at(2026, 3, 2, 22, 30),
         at(2026, 3, 3, 1, 30),
         kHour,
         {"02.03 23:00", "03.03 00:00", "01:00"}},
        {"day labels at midnight",
         at(2026, 2, 27, 13, 0),
         at(2026, 3, 2, 13, 0),
         kDay,
         {"28.02 00:00", "01.03 00:00", "02.03 00:00"}},
        {"week labels on Mondays",
         at(2026, 3, 1, 0, 0),
         at(2026, 3, 20, 0, 0),
         7 * kDay,
         {"02.03 00:00", "09.03 00:00", "16.03 00:00"}},
        {"six-hour labels across days",
         at(2026, 3, 2, 20, 0),
         at(2026, 3, 3, 13, 0),
         6 * kHour,
         {"03.03 00:00", "06:00", "12:00"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(labelsOf(c.lower, c.upper, c.interval), c.labels) << c.what;
}

TEST(LabelSpacing, TheClockChangeDayKeepsItsWallClockLabels) {
    // Date-times are the wall clock's, so the skipped and the doubled hour change nothing; a
    // local QDateTime would turn the skipped 02:00 into 03:00.
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    EXPECT_EQ(labelsOf(at(2026, 3, 29, 0, 30), at(2026, 3, 29, 4, 0), kHour),
              QStringList({"01:00", "02:00", "03:00", "04:00"}));
    EXPECT_EQ(labelsOf(at(2026, 10, 24, 23, 0), at(2026, 10, 25, 4, 0), 2 * kHour),
              QStringList({"25.10 00:00", "02:00", "04:00"}));
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
}

TEST(LabelSpacing, NoLabelsForAnImpossibleRange) {
    EXPECT_TRUE(LabelSpacing::labelTimes(10, 9, kMinute).isEmpty());
    EXPECT_TRUE(LabelSpacing::labelTimes(0, std::numeric_limits<double>::infinity(), kMinute).isEmpty());
    EXPECT_TRUE(LabelSpacing::labelTimes(0, 1, 0).isEmpty());
}
