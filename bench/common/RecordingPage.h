#pragma once

#include "datafile/DataFileFormat.h"
#include "datafile/DbConnection.h"
#include "datafile/DbCredentials.h"
#include "datafile/DbTable.h"
#include "session/TesterSession.h"
#include "util/Clock.h"

namespace bench {

// Starts a run at the clock's present without a data file's lamp rows, with an hour's view scrolled
// by 30 s (or the given span).
inline void beginRun(TesterSession& session, const Clock& clock, double scrollSpan = 30.0 / 86400) {
    session.setSpans(1.0 / 24, session.stepSpan(), scrollSpan);
    session.setTimeWindow(clock.now(), clock.now() + session.viewWindowSpan());
    session.beginRecording();
}

// Attaches a tester's session to the data file at path and starts a run at the clock's present, as
// Start does on a page whose file is attached.
inline void startRecording(TesterSession& session, const Clock& clock, const QString& path) {
    session.connection()->setDatabase(path);
    session.connection()->setCredentials(DbCredentials::fromSettings(nullptr));
    session.connection()->connectDatabase();
    session.signalsTable()->setTableName(DataFileFormat::kSignalsTable);
    session.signalsTable()->open();
    beginRun(session, clock);
}

} // namespace bench
