// The main window's part in recording to files on servers: runs record through the file's journal,
// the pages say when their file's server is out of reach, and journals left by a crash are written.
#include "app/MainWindow.h"

#include "app/ServerJournals.h"
#include "datafile/DataFileName.h"
#include "datafile/DbConnection.h"
#include "datafile/DbQuery.h"
#include "datafile/DbTable.h"
#include "platform/Prompts.h"
#include "tester/TesterPage.h"
#include "util/IniFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <cmath>

namespace {
// Stop gives the journal this long to reach the file; what is left is written later.
const int kStopWaitMs = 2000;
} // namespace

void MainWindow::setUpServerJournals() {
    m_serverJournals = std::make_unique<ServerJournals>(m_docDataPath + "Data", [this] {
        const IniFile config(configFileName());
        return DbCredentials::fromSettings(&config);
    });
    connect(m_serverJournals.get(), &ServerJournals::statusChanged, this,
            [this](const QString& dataFile, const RecorderStatus& status) {
                showServerStatus(dataFile, status);
            });
    connect(m_serverJournals.get(), &ServerJournals::rowsWritten, this,
            [this](const QString& dataFile, const std::vector<SignalRow>& rows) {
                showRowsWritten(dataFile, rows);
            });
}

void MainWindow::showServerStatus(const QString& dataFile, const RecorderStatus& status) {
    for (int n = 1; n <= testerCount(); ++n) {
        TesterPage* page = tester(n);
        if (page->m_connection->database() != dataFile)
            continue;
        const bool shown = page->alarms().isActive(PageAlarms::Kind::ServerUnreachable);
        page->setAlarm(PageAlarms::Kind::ServerUnreachable, ServerJournals::alarmText(status, shown));
    }
}

void MainWindow::showRowsWritten(const QString& dataFile, const std::vector<SignalRow>& rows) {
    for (int n = 1; n <= testerCount(); ++n) {
        TesterPage* page = tester(n);
        if (page->m_connection->database() != dataFile || !page->m_signalsTable->isOpen())
            continue;
        for (const SignalRow& row : rows) {
            // As the file stores them: the values to a tenth.
            QVariantList values{row.time};
            for (const QString& text : row.values)
                values.append(std::round(text.toDouble() * 10) / 10);
            page->m_signalsTable->announceRow(values);
        }
    }
}

void MainWindow::reattachLostFile(TesterPage* page) {
    page->m_signalsTable->close();
    page->m_lampsQuery->close();
    detachQuietly(*page->m_connection);
    page->m_connection->connectDatabase();
    page->m_signalsTable->open();
}

void MainWindow::startServerRecording(TesterPage* page) {
    const QString file = page->m_connection->database();
    if (DataFileName::isOnServer(file))
        page->setRecorder(&m_serverJournals->acquire(file));
}

void MainWindow::stopServerRecording(TesterPage* page) {
    const QString file = page->m_connection->database();
    JournalingRecorder* recorder = m_serverJournals->find(file);
    if (!DataFileName::isOnServer(file) || recorder == nullptr)
        return;
    // The last readings of a run usually reach the file at once; a server that is away does not
    // hold up the window longer than this, and the journal keeps the rest.
    const QDeadlineTimer deadline(kStopWaitMs);
    while (recorder->status().waiting > 0 && !deadline.hasExpired()) {
        recorder->waitUntilWritten(std::chrono::milliseconds(50));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    page->setRecorder(nullptr);
    m_serverJournals->release(file);
}

void MainWindow::resumeLeftJournals() {
    QStringList lines;
    for (const ServerJournals::LeftBehind& journal : m_serverJournals->leftBehind()) {
        if (journal.dataFile.isEmpty()) {
            lines.append(QString("%1 (it names no data file and is left as it is): %2 readings")
                             .arg(journal.journal)
                             .arg(journal.readings));
            continue;
        }
        lines.append(QString("%1: %2 readings")
                         .arg(DataFileName::displayForm(journal.dataFile))
                         .arg(journal.readings));
        m_serverJournals->resume(journal.dataFile);
    }
    if (!lines.isEmpty())
        m_prompts.errorBox("Readings of an earlier run wait in journals. They are written to their files "
                           "as soon as these can be reached:\n" +
                           lines.join("\n"));
}
