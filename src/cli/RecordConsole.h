#pragma once

#include "life/LampLifeTracker.h"
#include "session/JournalingRecorder.h"
#include "session/PageAlarms.h"

#include <QObject>
#include <QString>
#include <array>
#include <cstdio>

class TesterSession;

// What kandelo-cli record prints of its tester's session: a line with the date and time for each
// alarm as it happens (a lamp failed, the instrument silent, the server gone or back, readings the
// file refused, lines waiting too long) and a status line every so often. Operators and their scripts watch
// for these lines.
class RecordConsole : public QObject {
public:
    RecordConsole(TesterSession& session, JournalingRecorder& recorder, std::FILE* out);

    // Called about once a second: the server's coming and going, and the status line every
    // statusSeconds.
    void tick(int statusSeconds);
    void printStatus();
    void print(const QString& text);

private:
    void onLifeChanged();
    void onAlarmsChanged();
    // Prints the alarm's text once, when it is raised; returns whether it is raised now.
    bool sayWhenRaised(PageAlarms::Kind kind, bool& said);
    // What changed in how the readings reach the file since the last look.
    void noticeDelivery(const RecorderStatus& status);
    void printStatus(const RecorderStatus& status);

    TesterSession& m_session;
    JournalingRecorder& m_recorder;
    std::FILE* m_out;
    std::array<LampState, LampLifeTracker::kLamps> m_states{};
    bool m_silenceShown = false;
    bool m_failureShown = false;
    bool m_behindShown = false;
    RecorderStatus::Delivery m_delivery = RecorderStatus::Delivery::Writing;
    long m_rejectedShown = 0;
    quint64 m_lastStatusTick = 0;
};
