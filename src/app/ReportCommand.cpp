// File > Export to Excel using template.
#include "app/CommandConnection.h"
#include "app/LongWork.h"
#include "app/MainWindow.h"
#include "app/TemplateReportCommand.h"
#include "app/TesterPage.h"
#include "report/DataFileReportSets.h"
#include "report/SpreadsheetApplication.h"
#include "report/TemplateReport.h"
#include "session/TesterSession.h"
#include "util/Clock.h"
#include "util/IniFile.h"

#include <QScopeGuard>

void MainWindow::exportTemplateReport() {
    TesterPage* page = activeTester();
    // The window stays usable while the report is filled: the commands that would compete with it
    // are off until it ends.
    updateActionStates(false, page);
    const auto commandsBack = qScopeGuard([&] { updateActionStates(true, page); });
    // The report reads the page's file through a connection of its own, so that the filling can
    // run on a worker thread while the page goes on recording into it.
    CommandConnection source(page->session().connection()->database(), IniFile(configFileName()));
    DataFileReportPage reportPage(source.table, source.lampsQuery, m_reportSettings);
    // A report of its own, so that the main window's keeps no data source that is about to go.
    TemplateReport report(*m_report);
    exportToXlsTemplate({m_prompts, report, reportPage, m_docDataPath, m_currentFile,
                         [this] { return m_clock.now(); }, [] { return SpreadsheetApplication::available(); },
                         openWithDesktop,
                         [this](const std::function<void(WorkProgress&)>& fill) {
                             return LongWork::run(this, QStringLiteral("Writing the report"), fill);
                         }});
}
