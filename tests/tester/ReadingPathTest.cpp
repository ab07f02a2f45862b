/*
 * Drives a TesterSession with a TesterPage over it through processReading, using a FakeClock and a
 * FakeRecorder. Each test checks what one line does to the five LED texts, the chart's recent
 * points, the recorded rows, the time window and the chart foot. The fixture sets the recorder and
 * the spans before any test runs. startRun opens a window at the given time and then calls
 * beginRecording; rows are recorded only within a run.
 */
#include "FakeClock.h"
#include "ScriptedPrompts.h"

#include "app/TesterPage.h"
#include "session/ReadingRecorder.h"
#include "session/TesterSession.h"
#include "util/DateTime.h"
#include "widgets/BandChart.h"
#include "widgets/LedNumber.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

struct RecordedRow {
    double time;
    std::array<QString, 5> texts;
};

class FakeRecorder final : public ReadingRecorder {
public:
    std::vector<RecordedRow> rows;
    // When set, appendReading throws, so a test can check how the session takes a failed row.
    bool fail = false;
    void appendReading(double time, const std::array<QString, 5>& texts) override {
        if (fail)
            throw std::runtime_error("lock conflict on no wait transaction");
        rows.push_back({time, texts});
    }
};

double at(int hour, int minute, int second) {
    // A fixed day gives absolute day numbers that can be compared with clock.nowDays.
    return DateTime::fromQDateTime(QDateTime(QDate(2026, 3, 2), QTime(hour, minute, second)));
}

class ReadingPath : public ::testing::Test {
protected:
    // The port name function gives an empty name, so lines reach the session only through
    // processReading.
    ReadingPath() : session(clock, [](int) { return QString(); }), page(nullptr, session, prompts) {
        session.setRecorder(&recorder);
        // The spans are in days: an hour, an hour and 30 seconds. The scroll test below shows the
        // window moving 30 s per line.
        session.setSpans(1.0 / 24, 1.0 / 24, 30 * DateTime::kSecond);
    }
    void startRun(double start) {
        session.setTimeWindow(start, start + session.viewWindowSpan());
        session.beginRecording();
    }
    QStringList ledTexts() const {
        QStringList texts;
        for (int lamp = 1; lamp <= 5; ++lamp)
            texts.append(page.led(lamp)->text());
        return texts;
    }
    QList<double> lastValues() const {
        QList<double> values;
        for (int lamp = 1; lamp <= 5; ++lamp) {
            const std::vector<ReadingPoint>& plotted = session.chartReadings().recent(lamp);
            // -1 marks a lamp with no plotted point.
            values.append(plotted.empty() ? -1 : plotted.back().value);
        }
        return values;
    }

    FakeClock clock;
    ScriptedPrompts prompts;
    FakeRecorder recorder;
    TesterSession session;
    TesterPage page;
};

} // namespace

TEST_F(ReadingPath, DuringARunShowsPlotsAndRecordsTheSameLine) {
    clock.nowDays = at(10, 0, 1);
    startRun(at(10, 0, 0));
    session.processReading("0834,0000,ABCD,0abc,1000");
    EXPECT_EQ(ledTexts(), (QStringList{"2100", "0", "4.398E4", "2748", "4096"}));
    EXPECT_EQ(lastValues(), (QList<double>{2100, 0, 43981, 2748, 4096}));
    ASSERT_EQ(recorder.rows.size(), 1u);
    // A recorded row takes clock.nowDays at the moment the line is processed.
    EXPECT_EQ(recorder.rows[0].time, clock.nowDays);
    EXPECT_EQ(recorder.rows[0].texts, (std::array<QString, 5>{"2100", "0", "4.398E4", "2748", "4096"}));
    EXPECT_TRUE(prompts.errors.isEmpty());
}

TEST_F(ReadingPath, OutsideARunOnlyTheDisplaysChange) {
    session.processReading("0834,0000,ABCD,0abc,1000");
    EXPECT_EQ(ledTexts(), (QStringList{"2100", "0", "4.398E4", "2748", "4096"}));
    EXPECT_EQ(page.session().chartReadings().count(1), 0);
    EXPECT_TRUE(recorder.rows.empty());
    EXPECT_EQ(page.chart()->footText(), "00:00:00");
}

TEST_F(ReadingPath, ABadValueStopsTheLineAfterTheValuesBeforeIt) {
    startRun(at(10, 0, 0));
    clock.ticks = 5000;
    session.processReading("0001,0002,00G3,0004,0005");
    // The values after the bad field stay blank and are not plotted. With fewer than five values
    // no row is recorded and the foot is not updated.
    EXPECT_EQ(ledTexts(), (QStringList{"1", "2", "", "", ""}));
    EXPECT_EQ(page.session().chartReadings().count(2), 1);
    EXPECT_EQ(page.session().chartReadings().count(3), 0);
    EXPECT_TRUE(recorder.rows.empty());
    EXPECT_EQ(page.chart()->footText(), "00:00:00");
}

TEST_F(ReadingPath, ShortAndLongSplitsRecordOnlyWithFiveValues) {
    startRun(at(10, 0, 0));
    // Fields of 8, 8 and 6 hex digits decode to 305419896 and 1193046, shown as "3.054E8" and
    // "1.193E6"; three values are not enough for a row.
    session.processReading("12345678,12345678,123456");
    EXPECT_EQ(ledTexts(), (QStringList{"3.054E8", "3.054E8", "1.193E6", "", ""}));
    EXPECT_EQ(page.session().chartReadings().count(3), 1);
    EXPECT_TRUE(recorder.rows.empty());

    // Only the first five of the twelve fields are shown and recorded, but lastLineFields keeps
    // all twelve, and the last one, "CD", reads as 205.
    session.processReading("1,2,3,4,5,6,7,8,9,A,B,CD");
    EXPECT_EQ(ledTexts(), (QStringList{"1", "2", "3", "4", "5"}));
    ASSERT_EQ(recorder.rows.size(), 1u);
    EXPECT_EQ(recorder.rows[0].texts[4], "5");
    EXPECT_EQ(session.lastLineFields().size(), 12);
    EXPECT_EQ(session.lastLineFields().last(), "205");
}

TEST_F(ReadingPath, AFailedRowKeepsTheValuesShownAndSkipsScrollAndFoot) {
    startRun(at(10, 0, 0));
    recorder.fail = true;
    clock.nowDays = at(11, 0, 5);
    clock.ticks = 9000;
    session.processReading("0834,0000,ABCD,0abc,1000");
    EXPECT_EQ(ledTexts().first(), "2100");
    EXPECT_EQ(page.session().chartReadings().count(1), 1);
    // The clock is an hour past the window start, yet a failed row leaves the window and the foot
    // where they were.
    EXPECT_DOUBLE_EQ(session.timeStart(), at(10, 0, 0));
    EXPECT_EQ(page.chart()->footText(), "00:00:00");
    EXPECT_TRUE(prompts.errors.isEmpty());
}

TEST_F(ReadingPath, TheWindowMovesOneScrollStepPerLine) {
    startRun(at(10, 0, 0));
    clock.nowDays = at(11, 0, 5);
    session.processReading("0001,0002,0003,0004,0005");
    // At 11:00:05 the line falls past the window end of 11:00, and the window moves by one 30 s
    // step. At 11:02 it moves only one more step, to 10:01, not far enough to reach the clock.
    EXPECT_NEAR(session.timeStart(), at(10, 0, 30), 1e-9);
    EXPECT_NEAR(session.timeEnd(), at(11, 0, 30), 1e-9);
    clock.nowDays = at(11, 2, 0);
    session.processReading("0001,0002,0003,0004,0005");
    EXPECT_NEAR(session.timeStart(), at(10, 1, 0), 1e-9);
    EXPECT_NEAR(session.timeEnd(), at(11, 1, 0), 1e-9);
    EXPECT_NEAR(page.chart()->timeRange().lower, at(10, 1, 0), 1e-9);
}

TEST_F(ReadingPath, TheFootCountsWholeSecondsOfTheRunClock) {
    startRun(at(10, 0, 0));
    // Ticks are milliseconds; 1999 and 2001 lie on either side of the 2000 ms boundary, so the
    // foot shows one whole second.
    session.setRunStartTicks(1999);
    clock.ticks = 2001;
    session.processReading("0001,0002,0003,0004,0005");
    EXPECT_EQ(page.chart()->footText(), "00:00:01");
    // A run clock far past 49.7 days of uptime does not wrap.
    session.setRunStartTicks(5'000'000'000ull);
    clock.ticks = session.runStartTicks() + 100ull * 3600 * 1000;
    session.processReading("0001,0002,0003,0004,0005");
    EXPECT_EQ(page.chart()->footText(), "100:00:00");
}
