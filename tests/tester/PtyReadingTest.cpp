#include "FakeClock.h"
#include "ScriptedPrompts.h"
#include "Simulator.h"
#include "WaitUntil.h"

#include "app/TesterPage.h"
#include "session/ReadingRecorder.h"
#include "session/TesterSession.h"
#include "widgets/LedNumber.h"
#include "widgets/StatusLight.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

namespace {

class CountingRecorder final : public ReadingRecorder {
public:
    long rows = 0;
    double lastTime = 0;
    // A data file on a disk that commits slowly.
    std::chrono::microseconds delay{0};
    void appendReading(double time, const std::array<QString, 5>&) override {
        if (delay.count() > 0)
            std::this_thread::sleep_for(delay);
        ++rows;
        lastTime = time;
    }
};

class PtyReading : public ::testing::Test {
protected:
    void attach(const QString& ptyPath) {
        session = std::make_unique<TesterSession>(clock, [ptyPath](int) { return ptyPath; });
        page = std::make_unique<TesterPage>(nullptr, *session, prompts);
        session->setRecorder(&recorder);
        session->port()->setComNumber(1);
        session->port()->open();
    }
    // A run without a data file, its window far off so it never scrolls.
    void startRun() {
        session->setTimeWindow(0, 1e9);
        session->beginRecording();
    }

    FakeClock clock;
    ScriptedPrompts prompts;
    CountingRecorder recorder;
    std::unique_ptr<TesterSession> session;
    std::unique_ptr<TesterPage> page;
};

} // namespace

TEST_F(PtyReading, LinesFromTheInstrumentReachTheDisplaysAndTheLight) {
    Simulator sim(LAMPSIM_PATH, {"--line", "0834,0000,ABCD,0abc,1000", "--rate", "20"});
    ASSERT_FALSE(sim.ptyPath().isEmpty());
    attach(sim.ptyPath());
    bool sawLight = false;
    ASSERT_TRUE(waitUntil(
        [&] {
            sawLight = sawLight || page->statusLight()->lit();
            return sawLight && page->led(3)->text() == "4.398E4";
        },
        5000));
    EXPECT_EQ(page->led(1)->text(), "2100");
    EXPECT_EQ(page->led(5)->text(), "4096");
    EXPECT_EQ(recorder.rows, 0) << "nothing is recorded outside a run";
    EXPECT_TRUE(prompts.errors.isEmpty());
}

TEST_F(PtyReading, EveryRecordableLineOfAFaultyStreamIsRecordedAndNothingElse) {
    // Far faster than the instrument, yet within what the page takes: a flood beyond it is dropped
    // by design (below).
    Simulator sim(LAMPSIM_PATH, {"--rate", "1000", "--count", "3000", "--paused", "--faults",
                                 "short,long,nonhex,extra,garbage,burst", "--fault-every", "3"});
    ASSERT_FALSE(sim.ptyPath().isEmpty());
    attach(sim.ptyPath());
    startRun();
    sim.toggle();
    ASSERT_TRUE(sim.waitForEnd(60000));
    ASSERT_GT(sim.recordable(), 1000);
    ASSERT_LT(sim.recordable(), sim.sent());
    EXPECT_TRUE(waitUntil([&] { return recorder.rows == sim.recordable(); }, 20000))
        << recorder.rows << " rows for " << sim.recordable() << " recordable lines";
    EXPECT_LE(session->pendingLine().size(), 4096);
    EXPECT_TRUE(prompts.errors.isEmpty());
}

TEST_F(PtyReading, CarriageReturnLineFeedEndingsLeaveOnlyTheFirstLine) {
    Simulator sim(LAMPSIM_PATH, {"--rate", "0", "--count", "50", "--paused", "--crlf"});
    attach(sim.ptyPath());
    startRun();
    sim.toggle();
    ASSERT_TRUE(sim.waitForEnd(20000));
    waitUntil([&] { return false; }, 500);
    EXPECT_EQ(recorder.rows, 1);
}

// The window's thread is busy while a line comes in and the clock moves on before it gets to the
// line: the line keeps the time it arrived at.
TEST_F(PtyReading, ALineKeepsTheTimeItArrivedAtHoweverLateTheWindowTakesIt) {
    const QTemporaryDir dir;
    const QString sendLog = dir.filePath("sent.log");
    Simulator sim(LAMPSIM_PATH, {"--line", "0834,0000,ABCD,0abc,1000", "--rate", "0", "--count", "1",
                                 "--paused", "--send-times", sendLog});
    attach(sim.ptyPath());
    startRun();
    clock.nowDays = 46000.25;
    sim.toggle();
    // No event is handled meanwhile, as when the window's thread is busy with something else.
    QFile log(sendLog);
    for (int i = 0; i < 500 && log.size() == 0; ++i)
        QThread::msleep(10);
    ASSERT_GT(log.size(), 0) << "the simulator sent nothing";
    QThread::msleep(300);
    clock.nowDays = 46000.5;
    ASSERT_TRUE(sim.waitForEnd(20000));
    ASSERT_EQ(recorder.rows, 1);
    EXPECT_EQ(recorder.lastTime, 46000.25);
}

// A hundred lines pile up while the window's thread is held up: the page works them off a few at
// a time, letting other work of the window in between, and records all of them.
TEST_F(PtyReading, ABacklogIsWorkedOffBetweenOtherWorkOfTheWindow) {
    Simulator sim(LAMPSIM_PATH,
                  {"--line", "0834,0000,ABCD,0abc,1000", "--rate", "0", "--count", "100", "--paused"});
    attach(sim.ptyPath());
    startRun();
    sim.toggle();
    QThread::msleep(1000);
    long rowsWhenOtherWorkRan = -1;
    QObject other;
    QMetaObject::invokeMethod(
        &other, [&] { rowsWhenOtherWorkRan = recorder.rows; }, Qt::QueuedConnection);
    ASSERT_TRUE(sim.waitForEnd(20000));
    // The simulator may end before the page has worked off the last few turns (a slow build).
    EXPECT_TRUE(waitUntil([&] { return recorder.rows == 100; }, 5000)) << recorder.rows << " rows";
    EXPECT_GE(rowsWhenOtherWorkRan, 0);
    EXPECT_LT(rowsWhenOtherWorkRan, 20);
}

// The page is far behind when Stop is pressed: the lines that had come by then (fewer than the
// bound of what may wait) are still recorded.
TEST_F(PtyReading, EveryLineThatArrivedBeforeStopIsRecorded) {
    Simulator sim(LAMPSIM_PATH,
                  {"--line", "0834,0000,ABCD,0abc,1000", "--rate", "0", "--count", "800", "--paused"});
    recorder.delay = std::chrono::milliseconds(2);
    attach(sim.ptyPath());
    startRun();
    sim.toggle();
    ASSERT_TRUE(sim.waitForEnd(20000));
    ASSERT_LT(recorder.rows, 800) << "the page kept up: nothing is left for Stop to show";
    session->stopRun();
    EXPECT_EQ(recorder.rows, 800);
}

// Lines come far faster than the data file takes them: what waits stays within the bound, what
// could not be kept is counted, the alarm says so, and what was kept is recorded by Stop.
TEST_F(PtyReading, AFloodBeyondWhatThePageCanTakeWaitsWithinTheBoundAndIsCounted) {
    Simulator sim(LAMPSIM_PATH,
                  {"--line", "0834,0000,ABCD,0abc,1000", "--rate", "0", "--count", "20000", "--paused"});
    recorder.delay = std::chrono::milliseconds(1);
    clock.nowDays = 46000;
    attach(sim.ptyPath());
    startRun();
    sim.toggle();
    ASSERT_TRUE(sim.waitForEnd(60000));
    const ArrivalInbox::Backlog backlog = session->port()->backlog();
    EXPECT_LE(backlog.lineEnds, ArrivalInbox::kLimits.lineEnds + 1);
    EXPECT_LE(backlog.chars, ArrivalInbox::kLimits.chars + 1);
    EXPECT_GT(backlog.droppedLineEnds, 0);

    clock.nowDays = 46000 + 5.0 / 86400;
    session->checkLife();
    const QString alarm = session->alarms().text(PageAlarms::Kind::FallingBehind);
    EXPECT_TRUE(alarm.startsWith("falling behind: ") && alarm.contains(" lines waiting, ") &&
                alarm.endsWith(" lines dropped"))
        << alarm.toStdString();

    session->stopRun();
    EXPECT_EQ(session->port()->backlog().lineEnds, 0) << "Stop leaves nothing waiting";
    EXPECT_GT(recorder.rows, ArrivalInbox::kLimits.lineEnds / 2);
    EXPECT_LE(recorder.rows + session->port()->backlog().droppedLineEnds, 20000 + 100);
}
