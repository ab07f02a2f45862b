// The two workbook commands of the main window: Export to Excel and Save As.

#include "app/CommandConnection.h"
#include "app/ExportFormatDialog.h"
#include "app/MainWindow.h"
#include "app/MainWindowDialogs.h"
#include "app/TesterPage.h"
#include "datafile/DataFileFormat.h"
#include "datafile/DbConnection.h"
#include "datafile/DbCredentials.h"
#include "datafile/DbQuery.h"
#include "datafile/DbTable.h"
#include "export/DataFileSources.h"
#include "export/ExportedWorkbookLayout.h"
#include "formats/WorkbookFormat.h"
#include "session/BackgroundJob.h"
#include "session/TesterSession.h"
#include "util/IniFile.h"
#include "util/Prompts.h"
#include "util/WorkProgress.h"
#include "widgets/HtmlStatusBar.h"
#include "widgets/WaitCursor.h"

#include <QFileInfo>
#include <QScopeGuard>

namespace {

// A workbook command's work: the file it reads through a connection of its own and the workbook it
// writes, kept until the work has ended.
struct WorkbookWriting {
    WorkbookWriting(const QString& dataFile, const IniFile& config) : source(dataFile, config) {}
    CommandConnection source;
    std::unique_ptr<WorkbookSink> sink;
    WorkbookFormat format = WorkbookFormat::Xlsx;
    int perSheetLimit = 0;
};

// The work that writes the workbook of the file behind `writing` to its sink, counting as it goes.
// The command's ending owns `writing`, and runs only once the work has ended; so the connection is
// let go on the window's thread, which made it.
BackgroundJob::Work workbookWork(WorkbookWriting& writing) {
    return [&writing](WorkProgress& progress) {
        // Counting the rows is a pass over the table: it belongs to the work.
        TableReadings readings(writing.source.table);
        progress.setTotal(readings.count());
        requireFormatHolds(writing.format, readings.count(), int(readings.columnNames().size()));
        writeExportedWorkbook(readings, writing.source.lamps, *writing.sink, writing.perSheetLimit,
                              &progress);
    };
}

QString writingCaption(const QString& target) {
    return QStringLiteral("Writing %1").arg(QFileInfo(target).fileName());
}

} // namespace

void MainWindow::exportWorkbook() {
    const std::optional<FileDialogAnswer> answer =
        m_prompts.openFile(MainWindowDialogs::openDataFile(m_docDataPath));
    if (!answer)
        return;
    const QString path = answer->path;
    TesterPage* page = activeTester();
    // The page's own file is refused as the page names it; any other spelling of it is read
    // through a second attachment, which the engine allows within one process.
    if (path == page->session().connection()->database()) {
        m_prompts.errorBox("The filename: " + path + " is in use\n\rPlease select a different filename");
        return;
    }

    auto underWay = std::make_shared<CommandUnderWay>(*this);
    m_statusBar->setPanelText(HtmlStatusBar::plainMarkup("Exporting, please wait ..."));
    std::shared_ptr<BusyCursor> hourglass = WaitCursor::create();
    // Until the work starts, an error ends the command here; from then on its ending says how it went.
    auto failedBeforeWork =
        qScopeGuard([this] { m_statusBar->setPanelText(HtmlStatusBar::plainMarkup("Export failed ...")); });
    auto writing = std::make_shared<WorkbookWriting>(path, IniFile(configFileName()));
    const WorkbookFormat format = askExportFormat(m_prompts, this);
    const QString target = exportTargetPath(m_docDataPath, path, format);
    writing->sink = createWorkbookSink(format, target);
    writing->format = format;
    writing->perSheetLimit = perSheetRecordLimit(format);
    failedBeforeWork.dismiss();
    runLongCommand(writingCaption(target), workbookWork(*writing),
                   [this, underWay, hourglass, writing](bool completed) {
                       m_statusBar->setPanelText(HtmlStatusBar::plainMarkup(completed ? "Export completed ..."
                                                                                      : "Export failed ..."));
                   });
}

void MainWindow::saveAs() {
    const std::optional<FileDialogAnswer> answer =
        m_prompts.saveFile(MainWindowDialogs::saveWorkbook(m_docDataPath));
    if (!answer)
        return;
    const WorkbookFormat format = saveAsFormat(answer->path);

    auto underWay = std::make_shared<CommandUnderWay>(*this);
    std::shared_ptr<BusyCursor> hourglass = WaitCursor::create();
    auto writing = std::make_shared<WorkbookWriting>(activeTester()->session().connection()->database(),
                                                     IniFile(configFileName()));
    writing->sink = createWorkbookSink(format, answer->path);
    writing->format = format;
    writing->perSheetLimit = perSheetRecordLimit(format);
    runLongCommand(writingCaption(answer->path), workbookWork(*writing),
                   [underWay, hourglass, writing](bool) {});
}
