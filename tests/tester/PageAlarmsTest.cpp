#include "session/PageAlarms.h"

#include <gtest/gtest.h>

TEST(RecordingWatch, ASingleFailedRowIsSilentTwoInARowRaiseUntilARowIsRecorded) {
    PageAlarms alarms;
    RecordingWatch watch;
    watch.rowFailed("disk full");
    EXPECT_FALSE(watch.updateAlarms(alarms));
    EXPECT_TRUE(alarms.isEmpty());
    watch.rowRecorded();
    watch.rowFailed("disk full");
    EXPECT_FALSE(watch.updateAlarms(alarms)) << "the count starts again after a recorded row";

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
