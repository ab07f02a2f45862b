// The main window's part in recording to files on servers: runs record through the file's journal,
// the pages say when their file's server is out of reach, and journals left by a crash are written.
#include "app/MainWindow.h"

#include "acquisition/PortMap.h"
#include "app/TesterPage.h"
#include "datafile/DataFileName.h"
#include "datafile/DbConnection.h"
#include "datafile/DbTable.h"
#include "session/Lab.h"
#include "session/ServerJournals.h"
#include "session/TesterSession.h"
#include "util/IniFile.h"
#include "util/Prompts.h"

#include <cmath>

namespace {
// Stop gives the journal this long to reach the file; what is left is written later.
const int kStopWaitMs = 2000;
} // namespace

void MainWindow::setUpLab() {
    m_lab = std::make_unique<Lab>(
        m_clock, [this](int number) { return m_portMap->requireDevice(number); }, m_docDataPath + "Data",
        [this] {
            const IniFile config(configFileName());
            return DbCredentials::fromSettings(&config);
        });
    ServerJournals* journals = &m_lab->serverJournals();
    connect(journals, &ServerJournals::statusChanged, this,
            [this](const QString& dataFile, const RecorderStatus& status) {
                showServerStatus(dataFile, status);
            });
    connect(journals, &ServerJournals::rowsWritten, this,
            [this](const QString& dataFile, const std::vector<SignalRow>& rows) {
                showRowsWritten(dataFile, rows);
            });
}

void MainWindow::showServerStatus(const QString& dataFile, const RecorderStatus& status) {
    for (int n = 1; n <= testerCount(); ++n) {
        TesterSession& session = tester(n)->session();
        if (session.connection()->database() != dataFile)
            continue;
        const bool shown = session.alarms().isActive(PageAlarms::Kind::ServerUnreachable);
        session.setAlarm(PageAlarms::Kind::ServerUnreachable, ServerJournals::alarmText(status, shown));
        session.setAlarm(PageAlarms::Kind::ReadingsRejected, status.rejectedNotice());
    }
}

void MainWindow::showRowsWritten(const QString& dataFile, const std::vector<SignalRow>& rows) {
    for (int n = 1; n <= testerCount(); ++n) {
        const TesterSession& session = tester(n)->session();
        if (session.connection()->database() != dataFile || !session.signalsTable()->isOpen())
            continue;
        for (const SignalRow& row : rows) {
            // As the file stores them: the values to a tenth.
            QVariantList values{row.time};
            for (const QString& text : row.values)
                values.append(std::round(text.toDouble() * 10) / 10);
            session.signalsTable()->announceRow(values);
        }
    }
}

ReadingRecorder* MainWindow::serverRecorder(TesterPage* page) {
    const QString file = page->session().connection()->database();
    return DataFileName::isOnServer(file) ? &m_lab->serverJournals().acquire(file) : nullptr;
}

void MainWindow::stopServerRecording(TesterPage* page) {
    const QString file = page->session().connection()->database();
    JournalingRecorder* recorder = m_lab->serverJournals().find(file);
    if (!DataFileName::isOnServer(file) || recorder == nullptr)
        return;
    // The last readings of a run usually reach the file at once; a server that is away does not
    // hold up the window longer than this, and the journal keeps the rest. Other pages' readings
    // keep their arrival times meanwhile: their ports are read on threads of their own.
    recorder->waitUntilWritten(std::chrono::milliseconds(kStopWaitMs));
    page->session().setRecorder(nullptr);
    m_lab->serverJournals().release(file);
}

void MainWindow::resumeLeftJournals() {
    QStringList lines;
    for (const ServerJournals::LeftBehind& journal : m_lab->serverJournals().leftBehind()) {
        if (journal.dataFile.isEmpty()) {
            lines.append(QString("%1 (it names no data file and is left as it is): %2 readings")
                             .arg(journal.journal)
                             .arg(journal.readings));
            continue;
        }
        lines.append(QString("%1: %2 readings")
                         .arg(DataFileName::displayForm(journal.dataFile))
                         .arg(journal.readings));
        m_lab->serverJournals().resume(journal.dataFile);
    }
    if (!lines.isEmpty())
        m_prompts.errorBox("Readings of an earlier run wait in journals. They are written to their files "
                           "as soon as these can be reached:\n" +
                           lines.join("\n"));
}
