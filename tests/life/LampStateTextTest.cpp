/*
 * Checks the operator-facing texts LampStateText builds: the state line from a LampLife, a
 * duration from a number of seconds, and the failure and silence alarms. Each case pairs its input
 * with the exact string expected, so these tables fix the spacing, rounding and choice of unit.
 */
#include "life/LampStateText.h"

#include "util/DateTime.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <string>

namespace {

// 2026-12-13 14:02:35 local time.
double failureTime() {
    // The time is built from a local date and time, so the expected strings show the same clock
    // time wherever the tests run.
    return DateTime::fromQDateTime(QDateTime(QDate(2026, 12, 13), QTime(14, 2, 35)));
}

struct StateCase {
    std::string name;
    LampLife life;
    QString expected;
};

} // namespace

TEST(LampStateText, EachStateReadsAsTheOperatorSeesIt) {
    // The burn time of 2000 h differs from the life of 512.34 h, so the expected text shows which
    // of the two a failed line reports.
    LampLife failed{LampState::Failed, 2000.0 * 3600, failureTime(), 512.34 * 3600};
    const StateCase cases[] = {
        {"not fitted", LampLife{}, "not fitted"},
        {"burning rounds to a tenth", LampLife{LampState::Burning, 123.45 * 3600 + 1, {}, {}},
         "burning 123.5 h"},
        {"burning from zero", LampLife{LampState::Burning, 0, {}, {}}, "burning under 1 min"},
        {"burning to the minute", LampLife{LampState::Burning, 59.6, {}, {}}, "burning under 1 min"},
        {"burning a minute", LampLife{LampState::Burning, 61, {}, {}}, "burning 1 min"},
        // The life up to the failure counts, not the burn time a flicker back added later.
        {"failed", failed, "FAILED 2026-12-13 14:02 after 512.3 h"},
        {"a short life in minutes", LampLife{LampState::Failed, 3600, failureTime(), 12 * 60 + 10},
         "FAILED 2026-12-13 14:02 after 12 min"},
    };
    for (const StateCase& c : cases)
        EXPECT_EQ(LampStateText::stateLine(c.life), c.expected) << c.name;
}

struct DurationCase {
    double seconds;
    QString expected;
};

// Below ten hours a tenth of an hour (six minutes) would hide what a short life was.
TEST(LampStateText, DurationsKeepThePrecisionTheyHave) {
    // The cases sit on each side of the unit boundaries. 59.4 s stays in seconds while 59.6 s
    // rounds to 1 min; 59 min 30 s rounds up to "1 h 00 min"; from 9 h 59 min 30 s on, tenths of
    // an hour are used.
    const DurationCase cases[] = {
        {-5, "0 s"},
        {0, "0 s"},
        {59.4, "59 s"},
        {59.6, "1 min"},
        {12 * 60 + 29, "12 min"},
        {59 * 60 + 29, "59 min"},
        {59 * 60 + 30, "1 h 00 min"},
        {2 * 3600 + 5 * 60, "2 h 05 min"},
        {9 * 3600 + 59 * 60 + 29, "9 h 59 min"},
        {9 * 3600 + 59 * 60 + 30, "10.0 h"},
        {512.34 * 3600, "512.3 h"},
    };
    for (const DurationCase& c : cases)
        EXPECT_EQ(LampStateText::durationText(c.seconds), c.expected) << c.seconds;
}

TEST(LampStateText, AlarmsNameTheLampItsSerialNumberAndTheSilence) {
    const LampLife failed{LampState::Failed, 3600, failureTime(), 1800};
    // Trailing spaces are trimmed from the serial number, and an empty one reads as "no SN". A
    // life of 1800 s reads as "30 min".
    EXPECT_EQ(LampStateText::failureAlarm(4, "A4  ", failed),
              "Lamp 4 (SN A4) failed at 2026-12-13 14:02 after 30 min");
    EXPECT_EQ(LampStateText::failureAlarm(2, "", failed),
              "Lamp 2 (no SN) failed at 2026-12-13 14:02 after 30 min");
    EXPECT_EQ(LampStateText::silenceAlarm(10), "instrument silent for more than 10 s");
    EXPECT_EQ(LampStateText::silenceAlarm(2.5), "instrument silent for more than 2.5 s");
}
