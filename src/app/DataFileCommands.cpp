// The main window's data-file commands: File > New and File > Open, and attaching a page to a file.
#include "app/MainWindow.h"

#include "app/MainWindowDialogs.h"
#include "app/RecentServers.h"
#include "app/RecordedFileView.h"
#include "app/ServerFileDialog.h"
#include "app/TesterPage.h"
#include "datafile/DataFileFormat.h"
#include "datafile/DataFileName.h"
#include "datafile/DataFileSchema.h"
#include "datafile/DbConnection.h"
#include "datafile/DbCredentials.h"
#include "session/Lab.h"
#include "session/TesterSession.h"
#include "util/ErrorGuard.h"
#include "util/IniFile.h"
#include "util/KandeloError.h"
#include "util/Prompts.h"
#include "widgets/BandChart.h"

#include <QFileInfo>
#include <array>

namespace {
const char* const kServerButton = "Server...";

QString existsMessage(const QString& name) {
    return "The filename: " + name + " Exists\n\rPlease specify a new filename";
}
} // namespace

void MainWindow::newDataFile() {
    // A command reached while the menu still showed it enabled (a shortcut, a queued click) must
    // not take the file from under a run either.
    if (runActive(activeTester()))
        return;
    for (;;) {
        const std::optional<TextPromptAnswer> answer =
            m_prompts.textPromptWithButton("New File", "Enter Filename:", QString(), kServerButton);
        if (!answer)
            return;
        QString path;
        if (answer->extraButtonChosen) {
            const std::optional<QString> name = askServerFile("New File on Server");
            if (!name)
                return;
            path = *name;
            if (serverFileExists(path)) {
                m_prompts.errorBox(existsMessage(DataFileName::displayForm(path)));
                continue;
            }
        } else {
            if (answer->text.isEmpty())
                return;
            path = m_docDataPath + "Data/" + DataFileName::withDataFileExtension(answer->text);
            if (QFileInfo::exists(path)) {
                m_prompts.errorBox(existsMessage(path));
                continue;
            }
        }
        createDataFile(path);
        reportViewOnly(attachDataFile(path, true));
        m_currentFile = path;
        return;
    }
}

void MainWindow::createDataFile(const QString& path) {
    const IniFile config(configFileName());
    if (!DataFileName::isOnServer(path)) {
        DataFileFormat::createDataFile(path, DbCredentials::fromSettings(&config));
        return;
    }
    try {
        DataFileFormat::createDataFile(path, DbCredentials::fromSettings(&config));
    } catch (const KandeloError& error) {
        throw KandeloError(QString("The file %1 could not be created on its server:\n%2")
                               .arg(DataFileName::displayForm(path), errorMessage(error)));
    }
}

std::optional<QString> MainWindow::askServerFile(const QString& caption) {
    IniFile config(configFileName());
    for (;;) {
        ServerFileDialog dialog(this, caption, RecentServers::read(config));
        if (m_prompts.execDialog(dialog) != QDialog::Accepted)
            return std::nullopt;
        const QString name = dialog.connectionString();
        if (name.isEmpty())
            return std::nullopt;
        if (!DataFileName::isOnServer(name)) {
            m_prompts.errorBox(QString("\"%1\" names no file on a server.\nWrite host:/path/file.fdb, "
                                       "host/port:/path/file.fdb or host:alias.")
                                   .arg(name));
            continue;
        }
        RecentServers::remember(config, name);
        return name;
    }
}

bool MainWindow::serverFileExists(const QString& name) {
    // The engine refuses to create over an existing file with an I/O error that does not say so
    // plainly; a file that answers an attach is there.
    const IniFile config(configFileName());
    DbConnection probe;
    probe.setDatabase(name);
    probe.setCredentials(DbCredentials::fromSettings(&config));
    try {
        probe.connectDatabase();
    } catch (const KandeloError&) {
        return false;
    }
    probe.disconnectDatabase();
    return true;
}

QStringList MainWindow::attachDataFile(const QString& path, bool createTables) {
    const IniFile config(configFileName());
    return activeTester()->session().attachFile(path, DbCredentials::fromSettings(&config), createTables);
}

void MainWindow::reportViewOnly(const QStringList& recordingProblems) {
    if (!recordingProblems.isEmpty())
        m_prompts.errorBox(DataFileSchema::viewOnlyMessage(recordingProblems));
}

void MainWindow::openDataFile() {
    if (runActive(activeTester()))
        return;
    FileDialogSpec dialog = MainWindowDialogs::openDataFile(m_docDataPath);
    dialog.extraButton = kServerButton;
    const std::optional<FileDialogAnswer> answer = m_prompts.openFile(dialog);
    if (!answer)
        return;
    QString path = answer->path;
    if (answer->extraButtonChosen) {
        const std::optional<QString> name = askServerFile("Open File on Server");
        if (!name)
            return;
        path = *name;
    }
    viewDataFile(activeTester(), path);
}

void MainWindow::viewDataFile(TesterPage* page, const QString& path) {
    TesterSession& session = page->session();
    // What Cancel gives back: the file the page had, how Start stood, the serial numbers as the
    // operator left them (typed since, perhaps, and not yet in any file) and the report's caption.
    const QString previousFile =
        session.connection()->isConnected() ? session.connection()->database() : QString();
    const bool previousStart = session.canStart();
    std::array<QString, TesterPage::kLamps> previousSerials;
    for (int lamp = 1; lamp <= TesterPage::kLamps; ++lamp)
        previousSerials[lamp - 1] = session.serialNumber(lamp);
    const QString previousCurrentFile = m_currentFile;
    attachDataFile(path, false);
    m_currentFile = path;
    session.setStartable(false);
    session.loadSerialNumbers();
    // Only a server lets another program record into the file meanwhile; the embedded engine
    // holds a local file for one process.
    loadRecordedFile(page, DataFileName::isOnServer(path));
    disconnect(page->fileView(), &RecordedFileView::cancelled, this, nullptr);
    connect(page->fileView(), &RecordedFileView::cancelled, this, [=, this] {
        guarded(m_prompts, [&] {
            m_currentFile = previousCurrentFile;
            for (int lamp = 1; lamp <= TesterPage::kLamps; ++lamp)
                page->session().setSerialNumber(lamp, previousSerials[lamp - 1]);
            restoreFile(page, previousFile, previousStart);
        });
    });
}

void MainWindow::restoreFile(TesterPage* page, const QString& previousFile, bool startEnabled) {
    // The page gets its earlier file back, read again from the file: the chart of an earlier run
    // holds nothing the file does not, and keeping a second copy of a long chart through every
    // Open would double the memory an Open needs.
    if (previousFile.isEmpty()) {
        TesterSession& session = page->session();
        session.detachFile();
        session.chartReadings().clear();
        page->chart()->setTitleText(QString());
        session.resetLife();
        page->chart()->requestRepaint();
        return;
    }
    attachDataFile(previousFile, false);
    loadRecordedFile(page, DataFileName::isOnServer(previousFile) && !startEnabled);
    page->session().setStartable(startEnabled);
}

void MainWindow::loadRecordedFile(TesterPage* page, bool follow) {
    const IniFile config(configFileName());
    page->fileView()->open(m_lab->jobPool(), page->session().connection()->database(),
                           DbCredentials::fromSettings(&config), follow);
}
