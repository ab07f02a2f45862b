/*
 * Exports the active tester page's lamp data to an Excel workbook through a chart template whose
 * format matches the chosen target's extension. The operator picks the target, and the page's
 * lamps query feeds the report. The filling runs here or through the window's runner, and the same
 * completion step follows either way.
 */
#include "app/TemplateReportCommand.h"

#include "report/TemplateReport.h"
#include "util/Prompts.h"
#include "widgets/WaitCursor.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

// For example, "Run.XLSX" yields ".XLSX" and the xlsx template; a name without a dot yields an
// empty extension and the xls template.
QString reportTemplateFor(const QString& target) {
    QString name = QFileInfo(target).fileName();
    qsizetype dot = name.lastIndexOf(u'.');
    QString extension = dot < 0 ? QString() : name.mid(dot);
    return extension.compare(QStringLiteral(".xlsx"), Qt::CaseInsensitive) == 0
               ? QStringLiteral("Chart.template.xlsx")
               : QStringLiteral("Chart.template.xls");
}

void openWithDesktop(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void exportToXlsTemplate(const TemplateReportCommand& command) {
    FileDialogSpec dialog;
    dialog.directory = command.docDataPath + QStringLiteral("XLS");
    dialog.overwritePrompt = true;
    dialog.defaultSuffix = QStringLiteral("xlsx");
    dialog.filter = QStringLiteral("Excel Workbook (*.xlsx);;Excel 97-2003 Workbook (*.xls)");
    auto answer = command.prompts.saveFile(dialog);
    if (!answer)
        return;
    const QString target = answer->path;

    command.report.setDataSource(&command.page);
    command.page.openLampsQuery();
    command.report.setTemplateFile(reportTemplateFor(target));
    command.report.setOutputFile(target);
    // Captured by the completion step below, so the cursor lasts as long as that step does.
    std::shared_ptr<BusyCursor> waitCursor = WaitCursor::create();
    command.report.setValue(QStringLiteral("Current_Date"), ReportDateTime{command.now()});
    command.report.setValue(QStringLiteral("ReportCaption"), command.currentFile);
    TemplateReport* report = &command.report;
    const auto filled = [command, target, waitCursor](bool completed) {
        if (completed && command.spreadsheetAvailable() &&
            command.prompts.confirm(QStringLiteral("Do you want to open the generated file?")))
            command.openDocument(target);
        // Runs whether or not the filling completed, so the query opened above never stays open.
        command.page.closeLampsQuery();
    };
    if (!command.runFilling) {
        report->run();
        filled(true);
        return;
    }
    command.runFilling([report](WorkProgress& progress) { report->run(&progress); }, filled);
}
