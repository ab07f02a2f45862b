// File > Export to Excel using template.
#include "app/TfrmMain.h"

#include "report/DataFileReportSets.h"
#include "report/SpreadsheetApplication.h"
#include "report/TemplateReport.h"
#include "report/TemplateReportCommand.h"
#include "util/Clock.h"

#include <QStackedWidget>

void TfrmMain::ExporttoXlsTemplateClick() {
    DataFileReportPage& page = *m_reportPages.at(static_cast<std::size_t>(PageControl1->currentIndex()));
    exportToXlsTemplate({m_prompts, *m_report, page, m_docDataPath, m_currentFile,
                         [this] { return m_clock.now(); }, [] { return SpreadsheetApplication::available(); },
                         openWithDesktop});
}
