#pragma once

#include "report/ReportData.h"

#include <QString>
#include <functional>

class Prompts;
class TemplateReport;
class WorkProgress;

// Runs the filling of a report, given as a function of its progress; false when the operator
// cancelled it. The window runs it on a worker thread with a progress dialog.
using ReportFillRunner = std::function<bool(const std::function<void(WorkProgress&)>&)>;

// What "Export to Excel using template" needs of the main window.
struct TemplateReportCommand {
    Prompts& prompts;
    TemplateReport& report;      // the main window's report; keeps the last data source
    ReportPage& page;            // the active tester page
    QString docDataPath;         // the program folder, with a trailing separator
    QString currentFile;         // the file last opened or created through the File menu, or empty
    std::function<double()> now; // local date-time, as a day count
    std::function<bool()> spreadsheetAvailable;       // SpreadsheetApplication::available
    std::function<void(const QString&)> openDocument; // openWithDesktop
    ReportFillRunner runFilling = {};                 // empty: on this thread, without progress
};

// The command's body; errors propagate to the caller's guard. The hourglass is held from
// before the report runs until the command returns, also while the question is shown. A
// cancelled filling ends the command quietly, with nothing asked and no report written.
void exportToXlsTemplate(const TemplateReportCommand& command);

// "Chart.template.xlsx" for a target named *.xlsx (any letter case), else "Chart.template.xls".
QString reportTemplateFor(const QString& target);

// Opens a document in the desktop's application for its type.
void openWithDesktop(const QString& path);
