// File > Export to CSV: the active page's file as CSV, off the window's thread.
#include "app/CsvExportDialog.h"
#include "app/MainWindow.h"
#include "app/MainWindowDialogs.h"
#include "app/TesterPage.h"
#include "datafile/DbConnection.h"
#include "datafile/DbCredentials.h"
#include "export/CsvExport.h"
#include "session/TesterSession.h"
#include "util/IniFile.h"
#include "util/Prompts.h"
#include "widgets/WaitCursor.h"

#include <QFileInfo>

namespace {

// The export's own connection to the file: the walk runs on a worker thread, and the page keeps
// its own. Made and let go on the window's thread.
struct CsvWriting {
    CsvWriting(const QString& dataFile, const IniFile& config) {
        connection.setDatabase(dataFile);
        connection.setCredentials(DbCredentials::fromSettings(&config));
        connection.connectDatabase();
    }
    ~CsvWriting() {
        // The command has ended, well or not; an engine complaint while letting go of the file
        // would only hide its outcome.
        try {
            connection.disconnectDatabase();
        } catch (const std::exception&) {
        }
    }
    DbConnection connection;
};

} // namespace

void MainWindow::exportCsv() {
    TesterPage* page = activeTester();
    const TesterSession& session = page->session();
    CsvExportDialog dialog(this);
    if (m_prompts.execDialog(dialog) != QDialog::Accepted)
        return;
    const CsvExportChoice choice = dialog.choice(session.timeStart(), session.timeEnd());
    const std::optional<FileDialogAnswer> answer =
        m_prompts.saveFile(MainWindowDialogs::saveCsv(m_docDataPath));
    if (!answer)
        return;
    const QString target = answer->path;

    auto underWay = std::make_shared<CommandUnderWay>(*this);
    std::shared_ptr<BusyCursor> hourglass = WaitCursor::create();
    auto writing = std::make_shared<CsvWriting>(session.connection()->database(), IniFile(configFileName()));
    runLongCommand(
        QStringLiteral("Writing %1").arg(QFileInfo(target).fileName()),
        [&writing = *writing, choice, target](WorkProgress& progress) {
            writeCsvExport(writing.connection, choice, target, &progress);
        },
        [underWay, hourglass, writing](bool) {});
}
