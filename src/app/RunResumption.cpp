// Runs that ended without Stop (a crash, a power cut, a shutdown) go on at the next start.
#include "app/MainWindow.h"

#include "acquisition/PortMap.h"
#include "app/TesterPage.h"
#include "datafile/DataFileName.h"
#include "datafile/DataFileSchema.h"
#include "datafile/DbConnection.h"
#include "datafile/DbCredentials.h"
#include "session/RunRecordKeeper.h"
#include "session/RunResume.h"
#include "session/TesterSession.h"
#include "util/Clock.h"
#include "util/IniFile.h"
#include "util/KandeloError.h"
#include "util/Prompts.h"
#include "widgets/HtmlStatusBar.h"

#include <QDir>
#include <QFileInfo>
#include <QTabBar>
#include <QTimer>

// Tester 2 gives "<state folder>/Runs/tester-2.json".
QString MainWindow::runRecordPath(int n) const {
    return QDir(m_stateFolder).filePath(QString("Runs/tester-%1.json").arg(n));
}

// resumeRun finds a tester's keeper at index n-1, so keepers must be added in tester order,
// starting with 1. The page is the keeper's parent.
void MainWindow::keepRunRecord(TesterPage* page, int n) {
    auto* keeper = new RunRecordKeeper(page->session(), runRecordPath(n), page);
    connect(keeper, &RunRecordKeeper::problem, this, [this](const QString& message) {
        m_statusBar->setPanelText(HtmlStatusBar::plainMarkup(message));
    });
    m_runKeepers.push_back(keeper);
}

void MainWindow::keepRunRecordsForNextStart() {
    for (RunRecordKeeper* keeper : m_runKeepers)
        keeper->keepForNextStart();
}

void MainWindow::resumeInterruptedRuns() {
    std::vector<RunResume::Interrupted> runs;
    std::vector<int> testers;
    // runs and testers grow together, so the index of a run also gives its tester number.
    for (int n = 1; n <= testerCount(); ++n) {
        // A page started before the window first showed records a run of this start.
        if (tester(n)->session().isRunning())
            continue;
        if (const auto record = RunRecord::read(runRecordPath(n))) {
            runs.push_back({m_tabBar->tabText(n - 1), *record});
            testers.push_back(n);
        }
    }
    if (runs.empty())
        return;
    const IniFile config(configFileName());
    // An empty string means nothing blocks the run. Files on a server skip the existence check;
    // only the port's device is checked.
    const auto obstacle = [this](const RunRecord& record) {
        if (!DataFileName::isOnServer(record.dataFile) && !QFileInfo(record.dataFile).isFile())
            return QString("the data file %1 is gone").arg(record.dataFile);
        if (!m_portMap->isPortPresent(record.port))
            return QString("port %1 has no device").arg(PortMap::comName(record.port));
        return QString();
    };
    // The outcomes are read by index against testers, so they are taken to be in the order of
    // runs.
    const auto outcomes = RunResume::decide(RunResume::policyFromConfig(config), runs, obstacle,
                                            [this](const QString& text) { return m_prompts.confirm(text); });
    // A shutdown while the question waited closed it as if No had been said: nobody chose, so the
    // runs are kept for the next start rather than forgotten.
    if (m_closeTimer != nullptr && m_closeTimer->isActive())
        return;
    QStringList lines;
    for (std::size_t index = 0; index < outcomes.size(); ++index) {
        const RunResume::Outcome& outcome = outcomes[index];
        const int n = testers[index];
        if (!outcome.resume) {
            lines << RunResume::notResumedText(outcome.tester, outcome.reason);
            // A run not resumed loses its record unless the outcome asks to keep it.
            if (!outcome.keepRecord)
                RunRecord::remove(runRecordPath(n));
            continue;
        }
        // A resume that throws is reported for its tester, and the remaining runs are still tried.
        try {
            resumeRun(n, outcome.record);
            lines << QString("%1: recording into %2 resumed; nothing was recorded %3")
                         .arg(outcome.tester, DataFileName::displayForm(outcome.record.dataFile),
                              RunResume::gapText(outcome.record.recordedUntil(), m_clock.now()));
        } catch (const std::exception& error) {
            lines << RunResume::notResumedText(outcome.tester, errorMessage(error));
        }
    }
    // Every outcome goes into a single panel line, joined by "; ".
    m_statusBar->setPanelText(HtmlStatusBar::plainMarkup(lines.join("; ")));
    updateCommandStates();
}

void MainWindow::resumeRun(int n, const RunRecord& record) {
    TesterPage* page = tester(n);
    TesterSession& session = page->session();
    const IniFile config(configFileName());
    // Any schema problem ends the resume with the view-only message, which resumeInterruptedRuns
    // catches and reports.
    const QStringList problems =
        session.attachFile(record.dataFile, DbCredentials::fromSettings(&config), false);
    if (!problems.isEmpty())
        throw KandeloError(DataFileSchema::viewOnlyMessage(problems));
    // The current file changes only when the resumed page is the active one.
    if (page == activeTester())
        m_currentFile = record.dataFile;
    // The keeper is told of the record before the session resumes the run.
    m_runKeepers[n - 1]->expectResume(record);
    session.resumeRun(record, [&] { return serverRecorder(page); });
}
