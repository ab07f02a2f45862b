// A tester's session raises each event once, when its alarm comes (or goes), with the lamp's
// serial number and burn hours for a lamp's event.
#include "FakeClock.h"
#include "notify/EventNames.h"
#include "session/ReadingRecorder.h"
#include "session/TesterSession.h"
#include "util/DateTime.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

class SwitchedRecorder final : public ReadingRecorder {
public:
    bool failing = false;
    void appendReading(double, const std::array<QString, 5>&) override {
        if (failing)
            throw std::runtime_error("disk full");
    }
    QString localFile() const override { return QString(); }
};

class SessionEvents : public ::testing::Test {
protected:
    SessionEvents() : session(clock, [](int) { return QString(); }) {
        session.setChartDrawn(false);
        session.setDiskDaysWarn(0);
        session.setLifeSettings(LifeSettings{100, 1, 60, 5});
        session.setRecorder(&recorder);
        for (int lamp = 1; lamp <= 5; ++lamp)
            session.setSerialNumber(lamp, QString("SN%1").arg(lamp));
        clock.nowDays = 46000;
        QObject::connect(&session, &TesterSession::eventRaised,
                         [this](const TesterEvent& event) { events.push_back(event); });
    }
    // A reading half a second after the last, by both clocks.
    void reading(const QString& line) {
        clock.nowDays = clock.nowDays + 0.5 * DateTime::kSecond;
        clock.ticks = clock.ticks + 500;
        session.processReading(line);
        session.checkLife();
    }
    QStringList names() const {
        QStringList list;
        for (const TesterEvent& event : events)
            list << EventNames::of(event.kind) + (event.lamp ? QString(" %1").arg(*event.lamp) : QString());
        return list;
    }

    FakeClock clock;
    SwitchedRecorder recorder;
    TesterSession session;
    std::vector<TesterEvent> events;
};

} // namespace

TEST_F(SessionEvents, eachAlarmRaisesItsEventOnceAndTheEndOfItsCauseItsOwn) {
    session.beginRecording();
    for (int n = 0; n < 10; ++n)
        reading("0AF0,0AF0,0AF0,0AF0,0AF0");
    const QDateTime failingFrom = DateTime::toQDateTime(clock.nowDays);
    for (int n = 0; n < 6; ++n)
        reading("0AF0,0000,0AF0,0000,0AF0");
    ASSERT_EQ(names(), QStringList({"lamp_failed 2", "lamp_failed 4"}));
    EXPECT_EQ(events[0].serialNumber, "SN2");
    ASSERT_TRUE(events[0].burnHours);
    EXPECT_GT(*events[0].burnHours, 0);
    EXPECT_TRUE(events[0].text.startsWith("Lamp 2 (SN SN2) failed")) << events[0].text.toStdString();
    // Said when the failure was seen, in the failing stretch.
    EXPECT_GT(events[0].time, failingFrom);
    EXPECT_LE(events[0].time, DateTime::toQDateTime(clock.nowDays));
    events.clear();

    // Silent for longer than 5 s, then back.
    clock.ticks = clock.ticks + 6000;
    session.checkLife();
    session.checkLife();
    reading("0AF0,0000,0AF0,0000,0AF0");
    // The file refuses rows: said once, however many are lost.
    recorder.failing = true;
    for (int n = 0; n < 4; ++n)
        reading("0AF0,0000,0AF0,0000,0AF0");
    recorder.failing = false;
    reading("0AF0,0000,0AF0,0000,0AF0");
    // The server's alarm is set from outside, its text changing as readings wait.
    session.setAlarm(PageAlarms::Kind::ServerUnreachable, "server unreachable, 10 readings wait");
    session.setAlarm(PageAlarms::Kind::ServerUnreachable, "server unreachable, 20 readings wait");
    session.setAlarm(PageAlarms::Kind::ServerUnreachable, QString());
    session.setAlarm(PageAlarms::Kind::ServerUnreachable, QString());
    EXPECT_EQ(names(), QStringList({"instrument_silent", "instrument_back", "rows_not_recorded",
                                    "server_unreachable", "server_back"}));
    EXPECT_FALSE(events[0].lamp);
    EXPECT_FALSE(events[0].burnHours);
    events.clear();

    // Stopping while the instrument is silent is no sign that it is back.
    clock.ticks = clock.ticks + 6000;
    session.checkLife();
    session.stopRun();
    EXPECT_EQ(names(), QStringList({"instrument_silent", "run_stopped"}));
    events.clear();
    session.beginRecording();
    session.endQuietly();
    EXPECT_TRUE(events.empty());
}
