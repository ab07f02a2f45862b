#pragma once

#include "report/ReportData.h"

#include <QString>
#include <functional>

class Prompts;
class TemplateReport;
class WorkProgress;

// Starts the filling of a report, given as a function of its progress, and calls `filled` once it
// has ended, with whether it completed (false: cancelled or failed). The window runs it as a
// background job with a progress dialog; what the command refers to lives until `filled` ran.
using ReportFill = std::function<void(WorkProgress&)>;
using ReportFillRunner = std::function<void(ReportFill fill, std::function<void(bool completed)> filled)>;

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

// The command's body; errors before the filling propagate to the caller's guard. The hourglass
// is held from before the report runs until the command ends, also while the question is shown.
// A cancelled filling ends the command quietly, with nothing asked and no report written.
void exportToXlsTemplate(const TemplateReportCommand& command);

// "Chart.template.xlsx" for a target named *.xlsx (any letter case), else "Chart.template.xls".
QString reportTemplateFor(const QString& target);

// Opens a document in the desktop's application for its type.
void openWithDesktop(const QString& path);
