/*
 * Tests PageAlarms, which holds one text per Kind and reports from raise and clear whether
 * anything changed, together with two watches that turn counts into those alarms. RecordingWatch
 * counts failed rows since the last recorded row and raises RecordingFailed from the second
 * failure in a row. BacklogWatch raises FallingBehind while lines wait too long and reports the
 * lines the port dropped since restart.
 */
#include "session/PageAlarms.h"

#include <gtest/gtest.h>

TEST(RecordingWatch, ASingleFailedRowIsSilentTwoInARowRaiseUntilARowIsRecorded) {
    PageAlarms alarms;
    RecordingWatch watch;
    watch.rowFailed("disk full");
    // A single failure returns false from updateAlarms and raises nothing.
    EXPECT_FALSE(watch.updateAlarms(alarms));
    EXPECT_TRUE(alarms.isEmpty());
    watch.rowRecorded();
    watch.rowFailed("disk full");
    EXPECT_FALSE(watch.updateAlarms(alarms)) << "the count starts again after a recorded row";

    // The newline in this error text appears as a space in the alarm text checked below.
    watch.rowFailed("I/O error during \"write\"\noperation");
    EXPECT_TRUE(watch.updateAlarms(alarms));
    EXPECT_EQ(alarms.texts(), QStringList{"2 readings not recorded: I/O error during \"write\" operation"});
    EXPECT_EQ(alarms.statusLine("Test Unit 3"),
              "Test Unit 3: 2 readings not recorded: I/O error during \"write\" operation");
    EXPECT_FALSE(watch.updateAlarms(alarms)) << "nothing new to show";
    watch.rowFailed("disk full");
    EXPECT_TRUE(watch.updateAlarms(alarms));
    EXPECT_EQ(alarms.texts(), QStringList{"3 readings not recorded: disk full"});

    watch.rowRecorded();
    // A recorded row clears the alarm and returns true, and statusLine is empty once no alarm is
    // active.
    EXPECT_TRUE(watch.updateAlarms(alarms));
    EXPECT_TRUE(alarms.isEmpty());
    EXPECT_EQ(alarms.statusLine("Test Unit 3"), "");
}

TEST(PageAlarms, RaisingAndClearingReportOnlyChanges) {
    PageAlarms alarms;
    EXPECT_FALSE(alarms.clear(PageAlarms::Kind::RecordingFailed));
    EXPECT_TRUE(alarms.raise(PageAlarms::Kind::RecordingFailed, "a"));
    EXPECT_FALSE(alarms.raise(PageAlarms::Kind::RecordingFailed, "a"));
    EXPECT_TRUE(alarms.isActive(PageAlarms::Kind::RecordingFailed));
    EXPECT_TRUE(alarms.clear(PageAlarms::Kind::RecordingFailed));
    EXPECT_FALSE(alarms.isActive(PageAlarms::Kind::RecordingFailed));
}

TEST(BacklogWatch, RaisesWhenLinesWaitTooLongAndKeepsTheDroppedCountUntilTheNextRun) {
    struct Case {
        qint64 waiting;
        double waitedSeconds;
        qint64 dropped; // by the port in all; 10 were dropped before the run
        QString expected;
    };
    // Dropped counts are taken against the 10 given to restart, so 310 reads as 300. A count below
    // that baseline (4) is read as counting from zero. In these cases 40 waiting lines stay silent
    // at up to 2.9 s, while 1500 waiting lines raise the alarm at 3.5 s.
    const Case cases[] = {
        {40, 0.5, 10, ""},
        {40, 2.9, 10, ""},
        {1500, 3.5, 10, "falling behind: 1500 lines waiting"},
        {2048, 8.0, 310, "falling behind: 2048 lines waiting, 300 lines dropped"},
        {0, 0.0, 310, "fell behind: 300 lines dropped"},
        // The port was opened again during the run and counts from nothing.
        {0, 0.0, 4, "fell behind: 4 lines dropped"},
    };
    for (const Case& c : cases) {
        PageAlarms alarms;
        BacklogWatch watch;
        watch.restart(10);
        EXPECT_EQ(watch.updateAlarms(alarms, c.waiting, c.waitedSeconds, c.dropped), !c.expected.isEmpty());
        EXPECT_EQ(alarms.text(PageAlarms::Kind::FallingBehind), c.expected) << c.waiting << " " << c.dropped;
    }

    PageAlarms alarms;
    BacklogWatch watch;
    // Without restart the dropped baseline is zero, so 100 lines waiting for 5 s raise the alarm
    // with nothing dropped.
    watch.updateAlarms(alarms, 100, 5, 0);
    EXPECT_TRUE(watch.updateAlarms(alarms, 0, 0, 0)) << "caught up without a loss: the alarm goes";
    EXPECT_TRUE(alarms.isEmpty());
}
