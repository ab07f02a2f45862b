// File > Export to Excel using template.
#include "app/CommandConnection.h"
#include "app/MainWindow.h"
#include "app/TemplateReportCommand.h"
#include "app/TesterPage.h"
#include "report/DataFileReportSets.h"
#include "report/SpreadsheetApplication.h"
#include "report/TemplateReport.h"
#include "session/TesterSession.h"
#include "util/Clock.h"
#include "util/IniFile.h"

namespace {

// What a template report reads and fills, kept until the report's filling has ended.
struct ReportFilling {
    ReportFilling(const QString& dataFile, const IniFile& config, const ReportSettings& settings,
                  const TemplateReport& shippedReport)
        : source(dataFile, config), page(source.table, source.lampsQuery, settings), report(shippedReport) {}
    // The report reads the page's file through a connection of its own, so that the filling can
    // run on a worker thread while the page goes on recording into it.
    CommandConnection source;
    DataFileReportPage page;
    // A report of its own, so that the main window's keeps no data source that is about to go.
    TemplateReport report;
};

} // namespace

void MainWindow::exportTemplateReport() {
    TesterPage* page = activeTester();
    auto filling = std::make_shared<ReportFilling>(page->session().connection()->database(),
                                                   IniFile(configFileName()), m_reportSettings, *m_report);
    exportToXlsTemplate({m_prompts, filling->report, filling->page, m_docDataPath, m_currentFile,
                         [this] { return m_clock.now(); }, [] { return SpreadsheetApplication::available(); },
                         openWithDesktop,
                         [this, filling](ReportFill fill, std::function<void(bool)> filled) {
                             // The window stays usable while the report is filled: the commands
                             // that would compete with it are off from here until it ends. Its
                             // save dialog before touches none of them.
                             auto underWay = std::make_shared<CommandUnderWay>(*this);
                             runLongCommand(QStringLiteral("Writing the report"), std::move(fill),
                                            [underWay, filling, filled = std::move(filled)](bool completed) {
                                                filled(completed);
                                            });
                         }});
}
