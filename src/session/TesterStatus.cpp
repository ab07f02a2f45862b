/*
 * Fills one TesterStatus from a session's counters, port backlog, alarms and per-channel lamp
 * life, and adds the journal's waiting and rejected counts when a journal status is passed.
 * Nothing here reads the data file or the port itself.
 */
#include "session/TesterStatus.h"

#include "acquisition/PortMap.h"
#include "datafile/DataFileName.h"
#include "datafile/DbConnection.h"
#include "session/JournalingRecorder.h"
#include "session/TesterSession.h"
#include "util/Clock.h"

#include <algorithm>

namespace {
const double kSecondsPerDay = 86400;
const double kSecondsPerHour = 3600;
} // namespace

TesterStatus TesterStatus::of(int tester, const TesterSession& session, const RecorderStatus* journal) {
    TesterStatus status;
    status.tester = tester;
    const quint16 port = session.port()->comNumber();
    // Port number 0 means no port is chosen, so the field stays empty rather than naming a COM
    // port.
    status.port = port == 0 ? QString() : PortMap::comName(port);
    const QString file = session.connection()->database();
    status.file = file.isEmpty() ? QString() : DataFileName::displayForm(file);
    status.running = session.isRunning();
    status.readingsRecorded = session.readingsRecorded();
    status.readingsNotRecorded = session.readingsNotRecorded();
    status.linesWaiting = session.port()->backlog().lineEnds;
    if (journal != nullptr) {
        status.journalWaiting = journal->waiting;
        // Readings the journal rejected count as not recorded, on top of the session's own count.
        status.readingsNotRecorded += journal->rejected;
    }
    // Times are in days: a gap of 0.001 days gives 86.4 seconds, and a negative gap clamps to 0.
    if (session.lastLineTime() > 0)
        status.secondsSinceLastLine =
            std::max(0.0, (session.clock().now() - session.lastLineTime()) * kSecondsPerDay);
    status.alarms = session.alarms().texts();
    for (int channel = 1; channel <= kLamps; ++channel) {
        LampStatus& lamp = status.lamps[channel - 1];
        const LampLife life = session.lampLife(channel);
        lamp.serialNumber = session.serialNumber(channel);
        lamp.state = life.state;
        // What the file holds: the text it was given, not the line's raw number.
        const QString& valueText = session.lastRecordedTexts()[channel - 1];
        if (!valueText.isEmpty())
            lamp.lastValue = valueText.toDouble();
        lamp.burnHours = life.burnSeconds / kSecondsPerHour;
    }
    return status;
}
