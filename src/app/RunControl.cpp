// Starting and stopping a tester's run, and the commands a run switches off.
#include "app/MainWindow.h"

#include "app/LongCommand.h"
#include "app/TesterPage.h"
#include "session/TesterSession.h"
#include "widgets/HtmlStatusBar.h"

#include <QAction>
#include <QComboBox>
#include <QStyle>
#include <QTabBar>

namespace {

// A failed lamp's alarm stays until the operator clears it: its text says how.
const QString kAcknowledgeHint = QStringLiteral(" (click the red light to acknowledge)");

// Works on a copy, so the session's own alarm text never gets the hint. The line is empty when no
// alarm is active, which is what showPageAlarms tests.
QString alarmLine(const PageAlarms& alarms, const QString& testerName) {
    PageAlarms shown = alarms;
    if (shown.isActive(PageAlarms::Kind::LampFailed))
        shown.raise(PageAlarms::Kind::LampFailed,
                    alarms.text(PageAlarms::Kind::LampFailed) + kAcknowledgeHint);
    return shown.statusLine(testerName);
}

} // namespace

// Running pages stop, and stopped pages start unless a long command is under way.
void MainWindow::toggleRun(TesterPage* page) {
    TesterSession& session = page->session();
    if (session.isRunning()) {
        stopRun(page);
        return;
    }
    // A press that came while Start was held, queued before it was, starts nothing.
    if (longCommandRunning())
        return;
    // A start that fails leaves the page stopped as it was.
    session.startRun([&] { return serverRecorder(page); });
}

void MainWindow::stopRun(TesterPage* page) {
    // The session stops first, and only then is the journal given its wait and released.
    page->session().stopRun();
    stopServerRecording(page);
}

void MainWindow::updateCommandStates() {
    const bool commandRunning = longCommandRunning();
    // Only the active page's run disables these menu commands; runs on other pages leave them on.
    const bool free = !commandRunning && !runActive(activeTester());
    for (QAction* item : {m_communicationAction, m_newAction, m_openAction, m_saveAsAction, m_exportAction,
                          m_exportCsvAction, m_exportTemplateAction})
        item->setEnabled(free);
    for (int n = 1; n <= testerCount(); ++n) {
        TesterPage* page = tester(n);
        // Start is held on every page while a long command runs, whichever page is active.
        page->holdStart(commandRunning);
        const bool listsFree = !commandRunning && !page->session().isRunning();
        for (QWidget* list :
             {static_cast<QWidget*>(page->viewWindowList()), static_cast<QWidget*>(page->stepList()),
              static_cast<QWidget*>(page->scrollList())})
            list->setEnabled(listsFree);
    }
}

bool MainWindow::longCommandRunning() const {
    // Counts both CommandUnderWay objects and the long command itself.
    return m_commandsUnderWay > 0 || (m_longCommand && m_longCommand->isRunning());
}

// Counts up on construction and down on destruction, and each change refreshes the command states.
// A command stays counted for as long as any copy of the shared pointer holding it lives.
MainWindow::CommandUnderWay::CommandUnderWay(MainWindow& window) : m_window(window) {
    m_window.noteCommandUnderWay(+1);
}

MainWindow::CommandUnderWay::~CommandUnderWay() {
    m_window.noteCommandUnderWay(-1);
}

void MainWindow::noteCommandUnderWay(int change) {
    m_commandsUnderWay += change;
    updateCommandStates();
}

void MainWindow::runLongCommand(const QString& caption, std::function<void(WorkProgress&)> work,
                                std::function<void(bool completed)> ending) {
    // States are refreshed after start, so the new long command already counts as running.
    m_longCommand->start(caption, std::move(work), std::move(ending));
    updateCommandStates();
}

void MainWindow::showPageAlarms() {
    QStringList lines;
    for (int n = 1; n <= testerCount(); ++n) {
        // Tab indexes count from 0 and testers from 1.
        const QString name = m_tabBar->tabText(n - 1);
        const QString line = alarmLine(tester(n)->session().alarms(), name);
        const bool alarmed = !line.isEmpty();
        m_tabBar->setTabIcon(n - 1, alarmed ? style()->standardIcon(QStyle::SP_MessageBoxWarning) : QIcon());
        m_tabBar->setTabToolTip(n - 1, line);
        m_tabBar->setAccessibleTabName(n - 1, alarmed ? name + ", alarm" : name);
        if (alarmed)
            lines.append(line);
    }
    // An empty list gives empty alarm text, which clears the bar's alarm.
    m_statusBar->setAlarmText(lines.join("  |  "));
}

bool MainWindow::runActive(TesterPage* page) const {
    return page != nullptr && page->session().isRunning();
}
