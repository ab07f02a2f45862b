#pragma once

#include "BenchPrompts.h"
#include "RecordingPage.h"
#include "app/TesterPage.h"
#include "session/ReadingRecorder.h"
#include "session/TesterSession.h"
#include "util/Clock.h"

#include <QProcess>
#include <csignal>

namespace bench {

// Starts the instrument simulator paused on a pty of its own; returns the pty's path, empty when
// the simulator did not start.
inline QString startPausedSimulator(QProcess& sim, QStringList arguments) {
    sim.start(LAMPSIM_PATH, arguments << "--paused");
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000))
        return {};
    return QString::fromLocal8Bit(sim.readLine()).trimmed();
}

inline void resumeSimulator(QProcess& sim) {
    ::kill(static_cast<pid_t>(sim.processId()), SIGUSR1);
}

// A tester page whose port is the pty at ptyPath, recording a run into the data file at path, as
// the window does on the system clock.
struct PtyRecordingPage {
    PtyRecordingPage(const QString& ptyPath, const QString& path)
        : session(clock, [ptyPath](int) { return ptyPath; }), page(nullptr, session, prompts) {
        startRecording(session, clock, path);
    }
    // Readings go to recorder from now on, and the port is opened.
    void openPort(ReadingRecorder& recorder) {
        session.setRecorder(&recorder);
        session.port()->setComNumber(1);
        session.port()->open();
    }

    SystemClock clock;
    BenchPrompts prompts;
    TesterSession session;
    TesterPage page;
};

} // namespace bench
