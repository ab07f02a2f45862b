#include "cli/RecordConsole.h"

#include "life/LampStateText.h"
#include "session/JournalingRecorder.h"
#include "session/TesterSession.h"
#include "util/Clock.h"

#include <QDateTime>

namespace {
// Operators and their scripts watch for these; an alarm's own text is the window's.
const char* const kAlarmMark = "ALARM ";
const char* const kStatusLine = "recorded %1, waiting %2, bad lines %3, rejected %4, lamps: %5";
} // namespace

RecordConsole::RecordConsole(TesterSession& session, JournalingRecorder& recorder, std::FILE* out)
    : m_session(session), m_recorder(recorder), m_out(out), m_lastStatusTick(session.clock().tickCount()) {
    connect(&session, &TesterSession::lifeChanged, this, &RecordConsole::onLifeChanged);
    connect(&session, &TesterSession::alarmsChanged, this, &RecordConsole::onAlarmsChanged);
    connect(&session, &TesterSession::failed, this, [this](const QString& message) { print(message); });
}

void RecordConsole::print(const QString& text) {
    const QString stamp = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss");
    std::fputs(QString("%1 %2\n").arg(stamp, text).toLocal8Bit().constData(), m_out);
    std::fflush(m_out);
}

void RecordConsole::onLifeChanged() {
    for (int channel = 1; channel <= LampLifeTracker::kLamps; ++channel) {
        const LampState state = m_session.lampLife(channel).state;
        if (state == LampState::Failed && m_states[channel - 1] != LampState::Failed)
            print(kAlarmMark + LampStateText::failureAlarm(channel, m_session.serialNumber(channel),
                                                           m_session.lampLife(channel)));
        m_states[channel - 1] = state;
    }
}

void RecordConsole::onAlarmsChanged() {
    sayWhenRaised(PageAlarms::Kind::InstrumentSilent, m_silenceShown);
    // Readings that could not be written to the journal (a full disk): said once, as the window's
    // alarm is raised once.
    const bool wasFailing = m_failureShown;
    const bool failing = sayWhenRaised(PageAlarms::Kind::RecordingFailed, m_failureShown);
    // A script that saw the alarm learns that the journal takes readings again (the disk has room).
    if (!failing && wasFailing && m_session.isRunning())
        print("recording again");
    // Its count changes a few times a second while it lasts; the status line is not flooded with it.
    sayWhenRaised(PageAlarms::Kind::FallingBehind, m_behindShown);
}

bool RecordConsole::sayWhenRaised(PageAlarms::Kind kind, bool& said) {
    const bool raised = m_session.alarms().isActive(kind);
    if (raised && !said)
        print(kAlarmMark + m_session.alarms().text(kind));
    said = raised;
    return raised;
}

void RecordConsole::tick(int statusSeconds) {
    const quint64 now = m_session.clock().tickCount();
    const RecorderStatus status = m_recorder.status();
    noticeDelivery(status);
    if (now - m_lastStatusTick >= static_cast<quint64>(statusSeconds) * 1000) {
        m_lastStatusTick = now;
        printStatus(status);
    }
}

void RecordConsole::noticeDelivery(const RecorderStatus& status) {
    if (status.rejected > m_rejectedShown) {
        m_rejectedShown = status.rejected;
        print(kAlarmMark + status.rejectedNotice());
    }
    if (status.delivery == m_delivery)
        return;
    m_delivery = status.delivery;
    print(status.writing() ? status.waitingNotice()
                           : status.waitingNotice() + ": " + status.problem.simplified());
}

void RecordConsole::printStatus() {
    const RecorderStatus status = m_recorder.status();
    // The notice comes first, from the same look at the recorder, so a status line never
    // contradicts the last notice, also in the line printed at the end of a run.
    noticeDelivery(status);
    printStatus(status);
}

void RecordConsole::printStatus(const RecorderStatus& status) {
    QStringList lamps;
    for (int channel = 1; channel <= LampLifeTracker::kLamps; ++channel)
        lamps << QString("%1 %2").arg(channel).arg(
            LampStateText::stateWord(m_session.lampLife(channel).state));
    QString line = QString(kStatusLine)
                       .arg(status.recorded)
                       .arg(status.waiting)
                       .arg(m_session.badLines())
                       .arg(status.rejected)
                       .arg(lamps.join(", "));
    if (!status.writing())
        line += ", " + status.waitingNotice().section(',', 0, 0);
    print(line);
}
