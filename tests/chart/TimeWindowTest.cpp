/*
 * Checks how the page's View window, Step and Scroll lists move the session's time window and the
 * chart's time axis. Each test picks list entries with choose, feeds run starts and readings
 * through the fixture, then compares the session's start, end and spans with the chart's range and
 * tick labels. Times count in days: TwoHours gives a span of 2/24 = 1/12, and adding 2 moves a
 * time two days on.
 */
#include "ChartPageFixture.h"

#include "session/TimeSpans.h"

namespace {

using TimeWindow = ChartPage;

constexpr double kMinute = 60 * DateTime::kSecond;

} // namespace

// A new width keeps timeStart, so with the window at 10:00, TwoHours adds 1/12 of a day and the
// end lands on 12:00.
TEST_F(TimeWindow, ViewWindowChangeKeepsTheLeftEdgeAndSetsTheWidth) {
    choose(page.viewWindowList(), "OneHour");
    session.setTimeWindow(at(10, 0), session.timeEnd());
    choose(page.viewWindowList(), "TwoHours");
    EXPECT_DOUBLE_EQ(session.viewWindowSpan(), 1.0 / 12);
    EXPECT_DOUBLE_EQ(session.timeEnd(), at(12, 0));
    EXPECT_DOUBLE_EQ(chart().timeRange().lower, at(10, 0));
    EXPECT_DOUBLE_EQ(chart().timeRange().upper, at(12, 0));
}

// Before any list choice the range's upper bound is 60; choosing TenMinutes then puts the window's
// left edge at time zero.
TEST_F(TimeWindow, AFreshPageShowsTheFirstTenMinutesOfDayZero) {
    EXPECT_DOUBLE_EQ(chart().timeRange().upper, 60);
    choose(page.viewWindowList(), "TenMinutes");
    EXPECT_DOUBLE_EQ(session.timeStart(), 0);
    EXPECT_DOUBLE_EQ(chart().timeRange().lower, 0);
    EXPECT_DOUBLE_EQ(chart().timeRange().upper, 10 * kMinute);
    // The repaint lays out the ticks for the new range before their labels are read.
    chart().repaintNow();
    EXPECT_EQ(chart().timeAxis()->tickVectorLabels().first(), "00:00");
    EXPECT_EQ(chart().timeAxis()->tickVectorLabels().last(), "00:10");
}

// Expects thirteen labels, 10:00 to 11:00 in five-minute steps, so the Step span sets the tick
// spacing.
TEST_F(TimeWindow, StepFiveMinutesLabelsTheTimeAxisEveryFiveMinutes) {
    session.setTimeWindow(at(10, 0), session.timeEnd());
    choose(page.viewWindowList(), "OneHour");
    choose(page.stepList(), "FiveMinutes");
    EXPECT_DOUBLE_EQ(session.stepSpan(), 5 * kMinute);
    chart().repaintNow();
    QStringList expected;
    for (int minute = 0; minute <= 60; minute += 5)
        expected.append(QTime(10, 0).addSecs(minute * 60).toString("hh:mm"));
    EXPECT_EQ(chart().timeAxis()->tickVectorLabels(), QVector<QString>(expected.begin(), expected.end()));
}

TEST_F(TimeWindow, ScrollChangeWaitsForTheNextRunsFirstScrollStep) {
    choose(page.viewWindowList(), "OneHour");
    choose(page.scrollList(), "ThirtySeconds");
    startRun(at(10, 0));
    // The reading at 11:00:01 passes the one-hour end, so the window moves by one 30-second Scroll
    // step to 10:00:30 to 11:00:30.
    readingAt(at(11, 0, 1));
    EXPECT_DOUBLE_EQ(session.timeStart(), at(10, 0, 30));
    EXPECT_DOUBLE_EQ(chart().timeRange().upper, at(11, 0, 30));
    session.stopRun();

    const QCPRange before = chart().timeRange();
    // A new Scroll span between runs changes nothing on screen.
    choose(page.scrollList(), "FiveMinutes");
    EXPECT_DOUBLE_EQ(session.scrollSpan(), 5 * kMinute);
    EXPECT_EQ(chart().timeRange(), before);
    EXPECT_DOUBLE_EQ(session.timeStart(), at(10, 0, 30));

    startRun(at(12, 0));
    // A new run first puts the left edge at its start; only the reading past 13:00 scrolls, by the
    // new five minutes, to 12:05 to 13:05.
    readingAt(at(12, 30));
    EXPECT_DOUBLE_EQ(session.timeStart(), at(12, 0));
    readingAt(at(13, 0, 1));
    EXPECT_DOUBLE_EQ(session.timeStart(), at(12, 5));
    EXPECT_DOUBLE_EQ(session.timeEnd(), at(13, 5));
    EXPECT_DOUBLE_EQ(chart().timeRange().lower, at(12, 5));
    EXPECT_DOUBLE_EQ(chart().timeRange().upper, at(13, 5));
}

TEST_F(TimeWindow, WholeTestGrowsWithTheRunAndKeepsItsFirstReadingAtTheLeft) {
    choose(page.scrollList(), "SixHours");
    choose(page.viewWindowList(), "WholeTest");
    EXPECT_TRUE(session.showsWholeTest());
    startRun(at(10, 0));
    readingAt(at(10, 0, 1));
    readingAt(at(11, 0, 1));
    EXPECT_DOUBLE_EQ(session.timeStart(), at(10, 0));
    // In WholeTest the left edge stays at the run start and the end sits one six-hour Scroll span
    // later.
    EXPECT_DOUBLE_EQ(session.timeEnd(), at(16, 0));
    // Two days on, the window reaches the newest reading in whole Scroll spans instead of scrolling
    // away from the first.
    const double later = at(10, 20) + 2;
    readingAt(later);
    EXPECT_DOUBLE_EQ(session.timeStart(), at(10, 0));
    // From 16:00 on day zero, eight six-hour spans reach 16:00 two days on, the first whole step
    // at or after the 10:20 reading; seven would stop at 10:00, short of it.
    EXPECT_DOUBLE_EQ(session.timeEnd(), at(16, 0) + 2);
    EXPECT_DOUBLE_EQ(chart().timeRange().lower, at(10, 0));
    EXPECT_DOUBLE_EQ(chart().timeRange().upper, at(16, 0) + 2);
    const QVector<QString> labels = chart().timeAxis()->tickVectorLabels();
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_TRUE(labels.first().startsWith("02.03 ")) << labels.first().toStdString();
    EXPECT_TRUE(labels.contains("04.03 00:00"))
        << QStringList(labels.begin(), labels.end()).join(' ').toStdString();
    session.stopRun();

    // Choosing the whole test again fits the window to the readings; a fixed span leaves it.
    choose(page.viewWindowList(), "WholeTest");
    // Refitting starts at the first reading, 10:00:01, and ends nine six-hour spans later, which
    // covers the newest reading.
    EXPECT_DOUBLE_EQ(session.timeStart(), at(10, 0, 1));
    EXPECT_DOUBLE_EQ(session.timeEnd(), at(16, 0, 1) + 2);
    choose(page.viewWindowList(), "OneWeek");
    EXPECT_FALSE(session.showsWholeTest());
    // OneWeek leaves whole-test mode, keeps the left edge and sets the end seven days on.
    EXPECT_DOUBLE_EQ(session.timeEnd(), at(10, 0, 1) + 7);
}
