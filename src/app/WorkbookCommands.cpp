// The two workbook commands of the main window: Export to Excel and Save As.

#include "app/CommandConnection.h"
#include "app/ExportFormatDialog.h"
#include "app/LongWork.h"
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
#include "session/TesterSession.h"
#include "util/IniFile.h"
#include "util/Prompts.h"
#include "util/WorkProgress.h"
#include "widgets/HtmlStatusBar.h"
#include "widgets/WaitCursor.h"

#include <QFileInfo>
#include <QScopeGuard>

namespace {

QString statusMarkup(const QString& text) {
    return R"(<p align="left"><B><I><FONT SIZE="12" COLOR="clBlack">)" + text + "</FONT></i></b></p>";
}

// While a workbook command runs, the main window's commands are off and the hourglass is shown;
// both come back when the command ends, also by an error.
class CommandsSuspended {
public:
    CommandsSuspended(MainWindow& window, TesterPage* page) : m_window(window), m_page(page) {
        m_window.updateActionStates(false, m_page);
    }
    ~CommandsSuspended() {
        m_cursor.reset();
        m_window.updateActionStates(true, m_page);
    }
    CommandsSuspended(const CommandsSuspended&) = delete;
    CommandsSuspended& operator=(const CommandsSuspended&) = delete;

    void showHourglass() { m_cursor = WaitCursor::create(); }

private:
    MainWindow& m_window;
    TesterPage* m_page;
    std::shared_ptr<BusyCursor> m_cursor;
};

// Writes the workbook of the file behind `source` to `target` on a worker thread, with progress
// and Cancel; false when cancelled, and then the target is as it was.
bool writeWorkbook(QWidget* window, CommandConnection& source, WorkbookFormat format, const QString& target) {
    auto sink = createWorkbookSink(format, target);
    return LongWork::run(
        window, QStringLiteral("Writing %1").arg(QFileInfo(target).fileName()), [&](WorkProgress& progress) {
            // Counting the rows is a pass over the table: it belongs to the work.
            TableReadings readings(source.table);
            progress.setTotal(readings.count());
            writeExportedWorkbook(readings, source.lamps, *sink, perSheetRecordLimit(format), &progress);
        });
}

// Writes the workbook of the data file at `path` into the XLS folder below `docDataPath`; false
// when the operator cancelled the writing.
bool exportDataFile(const QString& path, const QString& docDataPath, const IniFile& config, Prompts& prompts,
                    QWidget* parent) {
    CommandConnection source(path, config);
    const WorkbookFormat format = askExportFormat(prompts, parent);
    return writeWorkbook(parent, source, format, exportTargetPath(docDataPath, path, format));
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

    CommandsSuspended suspended(*this, page);
    m_statusBar->setPanelText(statusMarkup("Exporting, please wait ..."));
    suspended.showHourglass();
    bool saved = false;
    const auto finalStatus = qScopeGuard([&] {
        m_statusBar->setPanelText(statusMarkup(saved ? "Export completed ..." : "Export failed ..."));
    });
    saved = exportDataFile(path, m_docDataPath, IniFile(configFileName()), m_prompts, this);
}

void MainWindow::saveAs() {
    const std::optional<FileDialogAnswer> answer =
        m_prompts.saveFile(MainWindowDialogs::saveWorkbook(m_docDataPath));
    if (!answer)
        return;
    const WorkbookFormat format = saveAsFormat(answer->path);

    TesterPage* page = activeTester();
    CommandsSuspended suspended(*this, page);
    suspended.showHourglass();
    CommandConnection source(page->session().connection()->database(), IniFile(configFileName()));
    writeWorkbook(this, source, format, answer->path);
}
