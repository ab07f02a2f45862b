#pragma once

#include "datafile/DataFileFormat.h"
#include "datafile/DbConnection.h"
#include "datafile/DbCredentials.h"
#include "datafile/DbTable.h"
#include "platform/BandChart.h"
#include "tester/TesterPage.h"
#include "util/Clock.h"

namespace bench {

// Attaches a tester page to the data file at path and starts a run at the clock's present, with an
// hour's view scrolled by 30 s, as Start does on a page whose file is attached.
inline void startRecording(TesterPage& page, const Clock& clock, const QString& path) {
    page.m_connection->setDatabase(path);
    page.m_connection->setCredentials(DbCredentials::fromSettings(nullptr));
    page.m_connection->connectDatabase();
    page.m_signalsTable->setTableName(DataFileFormat::kSignalsTable);
    page.m_signalsTable->open();
    page.m_viewWindowSpan = 1.0 / 24;
    page.m_scrollSpan = 30.0 / 86400;
    page.m_timeStart = clock.now();
    page.m_timeEnd = page.m_timeStart + page.m_viewWindowSpan;
    page.m_runStartTicks = clock.tickCount();
    page.m_chart->setTimeRange(page.m_timeStart, page.m_timeEnd);
    page.m_running = true;
}

} // namespace bench
