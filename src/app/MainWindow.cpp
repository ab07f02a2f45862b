/*
 * Builds the main window: a stack of tester pages switched by a tab bar below it, an HTML status
 * bar, and the File, Tools and Help menus. After laying out widgets and menus, the constructor
 * calls startUp, which finds the folders, reads Config.ini, creates the port services, the lab,
 * the long-command runner and the report, and adds a page for each configured tester. The command
 * line is only stored there and is acted on in onFirstShow. Page n is the child named testerPageN,
 * found by name, with its settings in section SetupN of Config.ini. Closing cancels any long
 * command, ends every session, writes settings and detaches files.
 */
#include "app/MainWindow.h"

#include "acquisition/PortCatalog.h"
#include "acquisition/PortMap.h"
#include "acquisition/UdevSerialTtys.h"
#include "acquisition/UsbMonitor.h"
#include "app/CommunicationCommand.h"
#include "app/LongCommand.h"
#include "app/TesterPage.h"
#include "app/TesterPageView.h"
#include "app/WindowNotifications.h"
#include "datafile/DataFileFormat.h"
#include "datafile/DbConnection.h"
#include "datafile/DbCredentials.h"
#include "datafile/DbQuery.h"
#include "datafile/DbTable.h"
#include "life/LifeSettings.h"
#include "report/DataFileReportSets.h"
#include "report/TemplateReport.h"
#include "session/DiskRoomWatch.h"
#include "session/Lab.h"
#include "session/TesterSession.h"
#include "session/UsbPortHandlers.h"
#include "status/StatusListener.h"
#include "util/Clock.h"
#include "util/ErrorGuard.h"
#include "util/IniFile.h"
#include "util/ProgramFolders.h"
#include "util/StringHelpers.h"
#include "widgets/AboutBox.h"
#include "widgets/BandChart.h"
#include "widgets/HtmlStatusBar.h"
#include "widgets/LedNumber.h"
#include "widgets/QtPrompts.h"
#include "widgets/ToolPanelTab.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kInitialStatus =
    R"(<p align="left"><B><I><FONT SIZE="12" COLOR="clBlack">StatusBar</FONT></i></b></p>)";
}

// With no prompts or clock passed, the window makes its own and binds the references to them. The
// owning members are initialized first in the list because the references use them.
MainWindow::MainWindow(const QString& programFile, const QStringList& parameters, Prompts* prompts,
                       const Clock* clock)
    : m_ownPrompts(prompts ? nullptr : std::make_unique<QtPrompts>(this)),
      m_ownClock(clock ? nullptr : std::make_unique<SystemClock>()),
      m_prompts(prompts ? *prompts : *m_ownPrompts), m_clock(clock ? *clock : *m_ownClock),
      m_programFile(QFileInfo(programFile).absoluteFilePath()) {
    setObjectName("mainWindow");
    setWindowTitle("Kandelo");
    QFont font("Tahoma");
    font.setPixelSize(15);
    setFont(font);
    // Sizes laid out at 120 dpi are scaled to 96: 1540 × 96 / 120 = 1232 and 825 × 96 / 120 = 660.
    resize(1540 * 96 / 120, 825 * 96 / 120);
    // Below this the chart's five bands and labels no longer fit beside the two columns.
    setMinimumSize(800, 500);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pageStack = new QStackedWidget(central);
    m_pageStack->setObjectName("pageStack");
    m_tabBar = new QTabBar(central);
    m_tabBar->setObjectName("testerTabs");
    m_tabBar->setShape(QTabBar::RoundedSouth);
    QFont tabFont("Tahoma");
    tabFont.setPixelSize(11);
    tabFont.setBold(true);
    m_tabBar->setFont(tabFont);
    m_tabBar->setExpanding(false);
    layout->addWidget(m_pageStack, 1);
    layout->addWidget(m_tabBar);
    setCentralWidget(central);
    m_statusBar = new HtmlStatusBar(this);
    m_statusBar->setObjectName("statusBar");
    m_statusBar->setPanelText(kInitialStatus);
    setStatusBar(m_statusBar);
    buildMenus();
    // A tab change shows the matching page and re-evaluates which commands are enabled.
    connect(m_tabBar, &QTabBar::currentChanged, this,
            [this](int index) { guarded(m_prompts, [&] { onTabChanged(index); }); });

    // startUp runs before the window is shown; opening a file waits until the first show.
    startUp(parameters);
}

// A long command's work ends first, then the sessions are ended, and only then is the page stack
// deleted.
MainWindow::~MainWindow() {
    // A long command's work ends before anything it was given goes.
    m_longCommand.reset();
    releasePages();
    // The pages draw sessions of the lab: they go first.
    delete m_pageStack;
    m_pageStack = nullptr;
}

void MainWindow::buildMenus() {
    // A null handler leaves the connection to the caller, as for Notifications below.
    auto action = [this](QMenu* menu, const QString& name, const QString& caption, const QString& keys,
                         void (MainWindow::*handler)()) {
        // The shortcut is shown in the menu; the key itself goes through addShortcut so the menu's
        // enabling rule runs first, as when the menu is opened.
        auto* item = menu->addAction(keys.isEmpty() ? caption : caption + "\t" + keys);
        item->setObjectName(name);
        if (handler)
            connect(item, &QAction::triggered, this,
                    [this, handler] { guarded(m_prompts, [&] { (this->*handler)(); }); });
        if (!keys.isEmpty())
            addShortcut(keys, menu, item);
        return item;
    };
    m_fileMenu = menuBar()->addMenu("&File");
    m_fileMenu->setObjectName("fileMenu");
    m_newAction = action(m_fileMenu, "newAction", "New", "Ctrl+N", &MainWindow::newDataFile);
    m_openAction = action(m_fileMenu, "openAction", "Open", "Ctrl+O", &MainWindow::openDataFile);
    m_fileMenu->addSeparator();
    m_saveAsAction = action(m_fileMenu, "saveAsAction", "Save As", "Ctrl+S", &MainWindow::saveAs);
    m_exportTemplateAction = action(m_fileMenu, "exportTemplateAction", "Export to Excel using template",
                                    "Ctrl+T", &MainWindow::exportTemplateReport);
    m_exportAction =
        action(m_fileMenu, "exportAction", "Export to Excel", "Ctrl+E", &MainWindow::exportWorkbook);
    m_exportCsvAction =
        action(m_fileMenu, "exportCsvAction", "Export to CSV...", QString(), &MainWindow::exportCsv);
    m_fileMenu->addSeparator();
    m_exitAction = action(m_fileMenu, "exitAction", "Exit", QString(), &MainWindow::exitProgram);

    m_toolsMenu = menuBar()->addMenu("&Tools");
    m_toolsMenu->setObjectName("toolsMenu");
    m_communicationAction =
        action(m_toolsMenu, "communicationAction", "Communication", "Ctrl+C", &MainWindow::choosePort);
    m_unhidePanelAction =
        action(m_toolsMenu, "unhidePanelAction", "Unhide Panel", "Ctrl+P", &MainWindow::unhidePanels);
    m_newTesterAction =
        action(m_toolsMenu, "newTesterAction", "Add New Tester", QString(), &MainWindow::addTester);
    m_lifeAction = action(m_toolsMenu, "lifeAction", "Lamp Life...", QString(), &MainWindow::showLampLife);
    auto* notificationsAction =
        action(m_toolsMenu, "notificationsAction", "Notifications...", QString(), nullptr);
    // The WindowNotifications object is the child created in startUp.
    connect(notificationsAction, &QAction::triggered, this,
            [this] { guarded(m_prompts, [&] { findChild<WindowNotifications*>()->showDialog(this); }); });

    m_helpMenu = menuBar()->addMenu("&Help");
    m_helpMenu->setObjectName("helpMenu");
    m_aboutAction = action(m_helpMenu, "aboutAction", "About", QString(), &MainWindow::showAbout);

    // The enabled state of each menu's commands is computed when the menu opens, not kept up to
    // date.
    connect(m_fileMenu, &QMenu::aboutToShow, this, [this] { guarded(m_prompts, [&] { updateFileMenu(); }); });
    connect(m_toolsMenu, &QMenu::aboutToShow, this,
            [this] { guarded(m_prompts, [&] { updateToolsMenu(); }); });
}

// The shortcut lives apart from the action, which shows its keys only as text. Each press first
// runs the same update as opening that menu, then triggers the action only if it is still enabled,
// so a key cannot run a command that the menu would show greyed.
void MainWindow::addShortcut(const QString& keys, QMenu* menu, QAction* action) {
    auto* shortcut = new QShortcut(QKeySequence(keys), this);
    connect(shortcut, &QShortcut::activated, this, [this, menu, action] {
        guarded(m_prompts, [&] {
            if (menu == m_fileMenu)
                updateFileMenu();
            else if (menu == m_toolsMenu)
                updateToolsMenu();
        });
        if (action->isEnabled())
            action->trigger();
    });
}

QString MainWindow::configFileName() const {
    return m_appDataPath + "Config.ini";
}

void MainWindow::startUp(const QStringList& parameters) {
    const ProgramFolders folders = ProgramFolders::locate(m_programFile);
    // An installed program's package registers it with the desktop; one run from its own folder
    // registers itself for the user.
    if (!folders.installed) {
        // A failed registration is swallowed.
        try {
            registerFileAssociation("fdb", m_programFile, "kandelo.svg");
        } catch (...) {
            // The desktop registration is a convenience; the program works without it.
        }
    }
    m_fileToOpen.clear();
    m_appDataPath = folders.config;
    m_docDataPath = folders.documents;
    m_stateFolder = folders.state;
    // The Data and XLS folders are made only when Data is missing.
    QDir().mkpath(m_appDataPath);
    QDir docs(m_docDataPath);
    if (!docs.exists("Data")) {
        docs.mkpath("Data");
        docs.mkpath("XLS");
    }
    createPortServices();
    // The notifications object must exist before the pages are added, since addTesterPage finds it
    // and asks it to watch each session.
    new WindowNotifications(configFileName(), m_statusBar, this);
    // The lab comes before the long-command runner, which takes its job pool, and before the
    // pages, which add sessions to it.
    setUpLab();
    m_longCommand = std::make_unique<LongCommand>(this, m_lab->jobPool(), m_prompts);
    connect(m_longCommand.get(), &LongCommand::ended, this, &MainWindow::updateCommandStates);
    m_report = std::make_unique<TemplateReport>(folders.templates);
    const IniFile config(configFileName());
    // These settings are read before the pages are made, because addTesterPage passes them to each
    // session.
    m_reportSettings = ReportSettings::fromConfig(config);
    m_diskDaysWarn = DiskRoomWatch::warnDaysFromConfig(config);
    int count = config.readInteger("TestUnit", "Count", 1);
    // Every command acts on the active tester, so there is always at least one page; no more can
    // be made than kMaxTesters, whatever the file says.
    count = std::clamp(count, 1, kMaxTesters);
    for (int i = 0; i < count; ++i)
        addTesterPage();
    // addTesterPage leaves the newest page current, so the first one is brought back here.
    m_pageStack->setCurrentIndex(0);
    m_tabBar->setCurrentIndex(0);

    CommandLine commandLine = CommandLine::parse(parameters);
    m_exitRequested = commandLine.exitRequested;
    m_fileToOpen = commandLine.fileToOpen;
    m_viewFileToOpen = commandLine.viewRequested;
}

// The map, catalog and USB monitor all work from this one IniFile object, and the map is made
// before the two that take it.
void MainWindow::createPortServices() {
    m_portConfig = std::make_unique<IniFile>(configFileName());
    m_portMap = std::make_unique<PortMap>(*m_portConfig);
    m_portCatalog = std::make_unique<PortCatalog>(*m_portMap, [] { return listSerialTtys(); });
    m_usbMonitor = std::make_unique<UsbMonitor>(*m_portMap, m_prompts);
    // Of each USB event, only the list of COM ports is used.
    m_usbMonitor->onInsertion = [this](UsbMonitor*, const QString&, const QString&, const QString&,
                                       const QStringList& comPorts) { onUsbPortsInserted(comPorts); };
    m_usbMonitor->onRemoval = [this](UsbMonitor*, const QString&, const QString&, const QString&,
                                     const QStringList& comPorts) { onUsbPortsRemoved(comPorts); };
    m_usbMonitor->setActive(true);
}

QList<TesterView*> MainWindow::testerViews() {
    QList<TesterView*> views;
    for (const auto& view : m_testerViews)
        views.append(view.get());
    return views;
}

// Pages are numbered from 1, so n is the count plus one. The name testerPageN set below is how
// tester(n) finds the page later.
void MainWindow::addTesterPage() {
    const int n = m_pageStack->count() + 1;
    if (n > kMaxTesters)
        return;
    auto* sheet = new QWidget(m_pageStack);
    sheet->setObjectName(QString("testerSheet%1").arg(n));
    sheet->setProperty("tag", n);
    sheet->setWindowTitle(QString("Test Unit %1").arg(n));
    auto* sheetLayout = new QVBoxLayout(sheet);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    m_pageStack->addWidget(sheet);
    m_pageStack->setCurrentIndex(n - 1);
    {
        // Blocked so that onTabChanged does not run before this page has its session and view.
        QSignalBlocker block(m_tabBar);
        m_tabBar->addTab(QString("Test Unit %1").arg(n));
        m_tabBar->setCurrentIndex(n - 1);
    }

    TesterSession& session = m_lab->addSession();
    auto* page = new TesterPage(sheet, session, m_prompts);
    page->setObjectName(QString("testerPage%1").arg(n));
    sheetLayout->addWidget(page);
    session.port()->setPortChooser([this] { return askForPortNumber(*m_portCatalog, m_prompts); });
    // A port whose device vanishes while open is handled as if its adapter had been pulled out.
    connect(session.port(), &SerialPort::portLost, this, [this, &session] {
        // A lost port is turned into its COM name and handled by the same path as an unplugged
        // adapter.
        guarded(m_prompts, [&] { onUsbPortsRemoved({PortMap::comName(session.port()->comNumber())}); });
    });
    m_testerViews.push_back(std::make_unique<TesterPageView>(*this, page));
    connect(page->startButton(), &QPushButton::clicked, this,
            [this, page] { guarded(m_prompts, [&] { toggleRun(page); }); });
    connect(page, &TesterPage::alarmsChanged, this, &MainWindow::showPageAlarms);
    connect(&session, &TesterSession::runStateChanged, this, &MainWindow::updateCommandStates);
    keepRunRecord(page, n);
    findChild<WindowNotifications*>()->watch(n, session);
    page->sidePanel()->setSettingsFile(configFileName());
    // Pages added after the first show load their panel layout here; earlier pages load theirs in
    // onFirstShow.
    if (m_shown)
        page->sidePanel()->loadLayout();

    // loadTesterSettings finds the page by name, so it must come after setObjectName.
    loadTesterSettings(n);
    session.setLifeSettings(m_reportSettings.life);
    session.setDiskDaysWarn(m_diskDaysWarn);
    page->readSpansFromLists();
    page->blankLeds();
}

void MainWindow::addTester() {
    addTesterPage();
    updateCommandStates();
}

int MainWindow::testerCount() const {
    return m_pageStack->count();
}

// Returns null when no page has that number.
TesterPage* MainWindow::tester(int n) const {
    return findChild<TesterPage*>(QString("testerPage%1").arg(n));
}

// The stack index counts from 0, while page numbers count from 1.
TesterPage* MainWindow::activeTester() const {
    return tester(m_pageStack->currentIndex() + 1);
}

void MainWindow::onTabChanged(int index) {
    m_pageStack->setCurrentIndex(index);
    updateCommandStates();
}

// When the stored port setting is impossible, the port number it maps to is remembered for page n.
// saveTesterSettings then writes 0 if that number is still set, and the new port if the operator
// chose another.
void MainWindow::loadTesterSettings(int n) {
    IniFile configFile(configFileName());
    const QString section = QString("Setup%1").arg(n);
    TesterPage* page = tester(n);
    const int port = configFile.readInteger(section, "Port", 0);
    page->session().port()->setComNumber(PortMap::numberFromSetting(port));
    if (PortMap::settingIsImpossible(port))
        m_impossiblePorts[n] = PortMap::numberFromSetting(port);
    else
        m_impossiblePorts.erase(n);
    page->drawAllCheck()->setChecked(configFile.readBool(section, "DrawAll", true));
    const std::pair<QComboBox*, std::pair<const char*, const char*>> lists[] = {
        {page->viewWindowList(), {"ViewWindow", "OneHour"}},
        {page->stepList(), {"Step", "OneMinute"}},
        {page->scrollList(), {"Scroll", "ThirtySeconds"}}};
    for (const auto& [list, keyAndDefault] : lists) {
        const QString value = configFile.readString(section, keyAndDefault.first, keyAndDefault.second);
        // A stored text that matches no entry gives -1, which leaves the list with no selection.
        // MatchFixedString ignores case.
        list->setCurrentIndex(list->findText(value, Qt::MatchFixedString));
    }
}

void MainWindow::saveTesterSettings(int n, IniFile& configFile) {
    const QString section = QString("Setup%1").arg(n);
    TesterPage* page = tester(n);
    const quint16 port = page->session().port()->comNumber();
    const auto impossible = m_impossiblePorts.find(n);
    const bool unchanged = impossible != m_impossiblePorts.end() && impossible->second == port;
    configFile.writeInteger(section, "Port", unchanged ? 0 : port);
    configFile.writeBool(section, "DrawAll", page->drawAllCheck()->isChecked());
    configFile.writeString(section, "ViewWindow", page->viewWindowList()->currentText());
    configFile.writeString(section, "Step", page->stepList()->currentText());
    configFile.writeString(section, "Scroll", page->scrollList()->currentText());
}

// updateCommandStates sets the base state first; each file command is then also disabled when the
// active page has no data file.
void MainWindow::updateFileMenu() {
    updateCommandStates();
    // The commands that write the active page's own file need one.
    TesterPage* page = activeTester();
    const bool hasFile = page != nullptr && !page->session().connection()->database().isEmpty();
    m_saveAsAction->setEnabled(m_saveAsAction->isEnabled() && hasFile);
    m_exportTemplateAction->setEnabled(m_exportTemplateAction->isEnabled() && hasFile);
    m_exportCsvAction->setEnabled(m_exportCsvAction->isEnabled() && hasFile);
}

void MainWindow::updateToolsMenu() {
    TesterPage* page = activeTester();
    // Unhide is offered only when panel 0 of the active page is hidden.
    m_unhidePanelAction->setEnabled(page != nullptr && page->sidePanel()->isPanelHidden(0));
    updateCommandStates();
}

void MainWindow::unhidePanels() {
    if (TesterPage* page = activeTester())
        page->sidePanel()->showAllPanels();
}

void MainWindow::choosePort() {
    TesterPage* page = activeTester();
    if (runActive(page))
        return;
    TesterPortOf<SerialPort> port(*page->session().port());
    selectTesterPort(port, *m_portCatalog, m_prompts);
}

void MainWindow::showAbout() {
    showAboutBox(this, m_prompts, m_programFile);
}

void MainWindow::onUsbPortsInserted(const QStringList& comPorts) {
    reopenInsertedPorts(testerViews(), comPorts, m_prompts);
}

void MainWindow::onUsbPortsRemoved(const QStringList& comPorts) {
    closeRemovedPorts(testerViews(), comPorts, m_prompts);
}

// The flag makes closeEvent skip saving panel layouts, and it is reset once close returns.
void MainWindow::exitProgram() {
    m_closingThroughExit = true;
    close();
    m_closingThroughExit = false;
}

// The timer is made once and reused. Every 50 ms it closes an open popup or modal question, and it
// closes the window only when no nested event loop is running, that is at loop level 1.
void MainWindow::closeWhenFree() {
    if (m_closeTimer == nullptr) {
        m_closeTimer = new QTimer(this);
        m_closeTimer->setInterval(50);
        connect(m_closeTimer, &QTimer::timeout, this, [this] {
            // A question waits in a loop of its own, inside the command that asked it: it is
            // answered as cancelled, and the window closes once that command has returned.
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            if (QWidget* question = QApplication::activeModalWidget()) {
                question->close();
                return;
            }
            if (QThread::currentThread()->loopLevel() > 1)
                return;
            m_closeTimer->stop();
            close();
        });
    }
    m_closeTimer->start();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first show starts things up; later shows after a minimise do nothing more.
    if (!m_shown) {
        m_shown = true;
        guarded(m_prompts, [&] { onFirstShow(); });
    }
}

void MainWindow::onFirstShow() {
    loadPanelLayouts();
    // Before any question about journals, so that nobody needs to answer one for recording to go on.
    resumeInterruptedRuns();
    resumeLeftJournals();
    startStatusListener();
    // A file named on the command line must not take the place of a run that went on.
    if (runActive(activeTester()))
        return;
    if (!m_fileToOpen.isEmpty() && m_viewFileToOpen)
        viewDataFile(activeTester(), m_fileToOpen);
    else if (!m_fileToOpen.isEmpty())
        reportViewOnly(attachDataFile(m_fileToOpen, false));
}

// The long command stops first, then shutDown ends the runs and writes the settings.
void MainWindow::closeEvent(QCloseEvent* event) {
    // A long command's work reads the files that are let go below: it stops first. What it was
    // writing is not kept.
    if (m_longCommand)
        m_longCommand->cancelAndWait();
    shutDown();
    if (!m_closingThroughExit)
        savePanelLayouts();
    event->accept();
}

void MainWindow::loadPanelLayouts() {
    for (int n = 1; n <= testerCount(); ++n)
        tester(n)->sidePanel()->loadLayout();
}

void MainWindow::savePanelLayouts() {
    try {
        for (int n = 1; n <= testerCount(); ++n)
            tester(n)->sidePanel()->saveLayout();
    } catch (const std::exception&) {
        // Only a Config.ini that cannot be written fails here, and shutDown has just reported
        // that; a second box would say nothing new and must not keep the window open.
    }
}

// The order is: keep the run records, end every session, write Config.ini, then detach the data
// files.
void MainWindow::shutDown() {
    // Closing is no Stop: the runs under way go on at the next start.
    keepRunRecordsForNextStart();
    // Every run ends first, so nothing is recorded while an error box below is shown; what its
    // port took in before the close is recorded still.
    for (int n = 1; n <= testerCount(); ++n) {
        TesterSession& session = tester(n)->session();
        if (session.isRunning())
            session.port()->announceEverythingArrived();
        session.endQuietly();
    }
    // A Config.ini that cannot be written is reported once; the data files are still closed and
    // the program still ends, so the operator is never left with a window that cannot close.
    try {
        IniFile configFile(configFileName());
        configFile.writeInteger("TestUnit", "Count", testerCount());
        for (int n = 1; n <= testerCount(); ++n)
            saveTesterSettings(n, configFile);
    } catch (const std::exception& error) {
        m_prompts.errorBox(errorMessage(error));
    }
    // Files are detached even when writing Config.ini failed above.
    for (int n = 1; n <= testerCount(); ++n)
        tester(n)->session().detachFile();
}

// The USB monitor goes first, so no insertion or removal reaches pages that are being ended.
void MainWindow::releasePages() {
    m_usbMonitor.reset();
    for (int n = 1; n <= testerCount(); ++n)
        tester(n)->session().endQuietly();
}
