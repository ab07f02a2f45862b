// Starting and stopping a tester's run, and the commands a run switches off.
#include "app/MainWindow.h"

#include "app/TesterPage.h"
#include "session/TesterSession.h"
#include "widgets/HtmlStatusBar.h"

#include <QAction>
#include <QComboBox>
#include <QScopeGuard>
#include <QStyle>
#include <QTabBar>

void MainWindow::toggleRun(TesterPage* page) {
    TesterSession& session = page->session();
    if (session.isRunning()) {
        stopRun(page);
        return;
    }
    updateActionStates(false, page);
    // A start that fails leaves the page stopped as it was, its commands included.
    auto undo = qScopeGuard([&] { updateActionStates(true, page); });
    session.startRun([&] { return serverRecorder(page); });
    undo.dismiss();
}

void MainWindow::stopRun(TesterPage* page) {
    page->session().stopRun();
    updateActionStates(true, page);
    stopServerRecording(page);
}

void MainWindow::updateActionStates(bool enabled, TesterPage* page) {
    for (QWidget* list : {static_cast<QWidget*>(page->viewWindowList()),
                          static_cast<QWidget*>(page->stepList()), static_cast<QWidget*>(page->scrollList())})
        list->setEnabled(enabled);
    m_commandsEnabled = enabled;
    for (QAction* item : {m_communicationAction, m_newAction, m_openAction, m_saveAsAction, m_exportAction,
                          m_exportTemplateAction})
        item->setEnabled(enabled);
    updatePageCommands();
}

void MainWindow::showPageAlarms() {
    QStringList lines;
    for (int n = 1; n <= testerCount(); ++n) {
        const QString name = m_tabBar->tabText(n - 1);
        const QString line = tester(n)->session().alarms().statusLine(name);
        const bool alarmed = !line.isEmpty();
        m_tabBar->setTabIcon(n - 1, alarmed ? style()->standardIcon(QStyle::SP_MessageBoxWarning) : QIcon());
        m_tabBar->setTabToolTip(n - 1, line);
        m_tabBar->setAccessibleTabName(n - 1, alarmed ? name + ", alarm" : name);
        if (alarmed)
            lines.append(line);
    }
    m_statusBar->setAlarmText(lines.join("  |  "));
}

bool MainWindow::runActive(TesterPage* page) const {
    return page != nullptr && page->session().isRunning();
}

void MainWindow::updatePageCommands() {
    const bool enabled = m_commandsEnabled && !runActive(activeTester());
    for (QAction* item : {m_communicationAction, m_newAction, m_openAction})
        item->setEnabled(enabled);
}
