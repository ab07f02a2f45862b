// Starting and stopping a tester's run, and the commands a run switches off.
#include "app/MainWindow.h"

#include "datafile/DataFileFormat.h"
#include "datafile/ServerUnreachable.h"
#include "platform/BandChart.h"
#include "platform/HtmlStatusBar.h"
#include "platform/SerialPort.h"
#include "tester/TesterPage.h"
#include "util/Clock.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTabBar>

void MainWindow::toggleRun(TesterPage* page) {
    if (page->m_running) {
        stopRun(page);
        return;
    }
    if (m_starting.contains(page))
        return;
    m_starting.append(page);
    const auto done = qScopeGuard([&] { m_starting.removeAll(page); });

    const bool portWasOpen = page->m_serialPort->isOpen();
    if (!portWasOpen)
        page->m_serialPort->open();
    const QString caption = page->m_startButton->text();
    page->m_startButton->setText("&Stop");
    updateActionStates(false, page);
    // A start that fails from here on leaves the page stopped as it was, its port included, so
    // that it does not look as if it recorded.
    auto undo = qScopeGuard([&] {
        m_starting.removeAll(page);
        page->m_startButton->setText(caption);
        updateActionStates(true, page);
        if (!portWasOpen)
            page->m_serialPort->close();
    });
    page->m_timeStart = m_clock.now();
    page->m_timeEnd = m_clock.now() + page->m_viewWindowSpan;
    page->m_chart->setTimeRange(page->m_timeStart, page->m_timeEnd);
    for (int lamp = 1; lamp <= TesterPage::kLamps; ++lamp)
        page->m_chart->clearSeries(lamp);
    for (int lamp = 1; lamp <= TesterPage::kLamps; ++lamp) {
        const auto insert = [&] {
            DataFileFormat::insertLampRow(*page->m_connection, lamp, page->serialNumberEdit(lamp)->text(),
                                          m_clock.now());
        };
        try {
            insert();
        } catch (const ServerUnreachable&) {
            // The attachment may date from before an outage of the file's server: a fresh one
            // tells whether the server answers now.
            if (lamp != 1)
                throw;
            reattachLostFile(page);
            insert();
        }
    }
    startServerRecording(page);
    undo.dismiss();
    page->m_chart->repaintNow();
    // Input that arrived during the start reaches the displays while the page is still stopped.
    QCoreApplication::processEvents();
    page->onRunStarted();
    page->m_running = true;
    page->m_runStartTicks = m_clock.tickCount();
}

void MainWindow::stopRun(TesterPage* page) {
    page->m_running = false;
    page->m_startButton->setText("&Start");
    updateActionStates(true, page);
    page->onRunStopped();
    stopServerRecording(page);
}

void MainWindow::updateActionStates(bool enabled, TesterPage* page) {
    for (QWidget* list : {static_cast<QWidget*>(page->m_viewWindowList),
                          static_cast<QWidget*>(page->m_stepList), static_cast<QWidget*>(page->m_scrollList)})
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
        const QString line = tester(n)->alarms().statusLine(name);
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
    return page != nullptr && (page->m_running || m_starting.contains(page));
}

void MainWindow::updatePageCommands() {
    const bool enabled = m_commandsEnabled && !runActive(activeTester());
    for (QAction* item : {m_communicationAction, m_newAction, m_openAction})
        item->setEnabled(enabled);
}
