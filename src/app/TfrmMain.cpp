/*
 * Builds the main window: a stack of tester pages switched by a tab bar along the bottom, the
 * File, Tools and Help menus, and the HTML status bar. The constructor runs start-up in
 * FormCreate, which creates the port services and then adds as many pages as Config.ini's count
 * asks for, at least one and at most kMaxTesters. The first show loads the panel layouts and opens
 * any file named on the command line. Menu, shortcut, tab and button handlers run inside guarded
 * with the window's prompts. On close, runs are stopped, settings go to Config.ini and connected
 * databases are closed; destruction drops the USB monitor first.
 */
#include "app/TfrmMain.h"

#include "about/AboutBox.h"
#include "app/TesterPageView.h"
#include "connection/CommunicationCommand.h"
#include "connection/PortCatalog.h"
#include "connection/TUsbMonitor.h"
#include "connection/UdevSerialTtys.h"
#include "connection/UsbPortHandlers.h"
#include "datafile/DataFileFormat.h"
#include "datafile/DbConnection.h"
#include "datafile/DbCredentials.h"
#include "datafile/DbQuery.h"
#include "datafile/DbTable.h"
#include "platform/BandChart.h"
#include "platform/ErrorGuard.h"
#include "platform/HtmlStatusBar.h"
#include "platform/LedNumber.h"
#include "platform/PortMap.h"
#include "platform/QtPrompts.h"
#include "platform/ToolPanelTab.h"
#include "report/DataFileReportSets.h"
#include "report/TemplateReport.h"
#include "tester/TfamLampTester.h"
#include "util/Clock.h"
#include "util/IniFile.h"
#include "util/MyUtils.h"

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
#include <QVBoxLayout>

namespace {
// Markup shown in the status bar's panel until a command sets its own text.
const QString kInitialStatus =
    R"(<p align="left"><B><I><FONT SIZE="12" COLOR="clBlack">StatusBar</FONT></i></b></p>)";
}

// When prompts or clock is null the window makes and owns a QtPrompts or SystemClock. The owning
// pointers are declared before the references, so they are built first and the references can bind
// to them.
TfrmMain::TfrmMain(const QString& programFile, const QStringList& parameters, Prompts* prompts,
                   const Clock* clock)
    : m_ownPrompts(prompts ? nullptr : std::make_unique<QtPrompts>(this)),
      m_ownClock(clock ? nullptr : std::make_unique<SystemClock>()),
      m_prompts(prompts ? *prompts : *m_ownPrompts), m_clock(clock ? *clock : *m_ownClock),
      m_programFile(QFileInfo(programFile).absoluteFilePath()) {
    setObjectName("frmMain");
    setWindowTitle("Kandelo");
    QFont font("Tahoma");
    font.setPixelSize(15);
    setFont(font);
    // Sizes are scaled by 96/120 in integer arithmetic, e.g. 1540 by 825 becomes 1232 by 660.
    resize(1540 * 96 / 120, 825 * 96 / 120);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PageControl1 = new QStackedWidget(central);
    PageControl1->setObjectName("PageControl1");
    TabSet1 = new QTabBar(central);
    TabSet1->setObjectName("TabSet1");
    // RoundedSouth draws the tabs with their edge facing down, matching the bar's place below the
    // page stack.
    TabSet1->setShape(QTabBar::RoundedSouth);
    QFont tabFont("Tahoma");
    tabFont.setPixelSize(11);
    tabFont.setBold(true);
    TabSet1->setFont(tabFont);
    TabSet1->setExpanding(false);
    // Stretch 1 gives the page stack all spare height; the tab bar keeps only its own.
    layout->addWidget(PageControl1, 1);
    layout->addWidget(TabSet1);
    setCentralWidget(central);
    AdvOfficeStatusBar1 = new HtmlStatusBar(this);
    AdvOfficeStatusBar1->setObjectName("AdvOfficeStatusBar1");
    AdvOfficeStatusBar1->setPanelText(kInitialStatus);
    setStatusBar(AdvOfficeStatusBar1);
    buildMenus();
    // Picking a tab shows the page with the same index in the stack.
    connect(TabSet1, &QTabBar::currentChanged, this,
            [this](int index) { guarded(m_prompts, [&] { TabSet1Change(index); }); });

    // Runs last, once the stack, tab bar, status bar and menus exist, since adding pages fills the
    // first two.
    FormCreate(parameters);
}

TfrmMain::~TfrmMain() {
    FormDestroy();
}

// Each item shows its keys after a tab and calls its handler through guarded. Items with keys also
// get a window shortcut.
void TfrmMain::buildMenus() {
    auto action = [this](QMenu* menu, const QString& name, const QString& caption, const QString& keys,
                         void (TfrmMain::*handler)()) {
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
    File1 = menuBar()->addMenu("&File");
    File1->setObjectName("File1");
    New1 = action(File1, "New1", "New", "Ctrl+N", &TfrmMain::New1Click);
    Open1 = action(File1, "Open1", "Open", "Ctrl+O", &TfrmMain::Open1Click);
    File1->addSeparator()->setObjectName("N2");
    SaveAs1 = action(File1, "SaveAs1", "Save As", "Ctrl+S", &TfrmMain::SaveAs1Click);
    ExporttoXlsTemplate = action(File1, "ExporttoXlsTemplate", "Export to Excel using template", "Ctrl+T",
                                 &TfrmMain::ExporttoXlsTemplateClick);
    Export1 = action(File1, "Export1", "Export to Excel", "Ctrl+E", &TfrmMain::Export1Click);
    File1->addSeparator()->setObjectName("N1");
    // Exit and the other items with empty keys get no shortcut.
    Exit1 = action(File1, "Exit1", "Exit", QString(), &TfrmMain::Exit1Click);

    Tools1 = menuBar()->addMenu("&Tools");
    Tools1->setObjectName("Tools1");
    Communication1 =
        action(Tools1, "Communication1", "Communication", "Ctrl+C", &TfrmMain::Communication1Click);
    UnhidePanel1 = action(Tools1, "UnhidePanel1", "Unhide Panel", "Ctrl+P", &TfrmMain::UnhidePanel1Click);
    NewTester1 = action(Tools1, "NewTester1", "Add New Tester", QString(), &TfrmMain::NewTester1Click);

    Help1 = menuBar()->addMenu("&Help");
    Help1->setObjectName("Help1");
    About1 = action(Help1, "About1", "About", QString(), &TfrmMain::About1Click);

    // Opening File or Tools reruns its enabling rule, so the items match the active tester's state
    // when shown.
    connect(File1, &QMenu::aboutToShow, this, [this] { guarded(m_prompts, [&] { File1Click(); }); });
    connect(Tools1, &QMenu::aboutToShow, this, [this] { guarded(m_prompts, [&] { Tools1Click(); }); });
}

// The shortcut belongs to the window, so it works with the menu closed. It reruns its menu's
// enabling rule and triggers the item only if that left it enabled, e.g. Ctrl+S does nothing while
// the active tester's Stopped is false.
void TfrmMain::addShortcut(const QString& keys, QMenu* menu, QAction* action) {
    auto* shortcut = new QShortcut(QKeySequence(keys), this);
    connect(shortcut, &QShortcut::activated, this, [this, menu, action] {
        guarded(m_prompts, [&] {
            if (menu == File1)
                File1Click();
            else if (menu == Tools1)
                Tools1Click();
        });
        // Triggering goes through the item's own connection, so the handler still runs inside
        // guarded.
        if (action->isEnabled())
            action->trigger();
    });
}

// m_appDataPath ends with a slash, so this is Config.ini in the program's folder. Before
// FormCreate sets the path it is only the bare relative name.
QString TfrmMain::configFileName() const {
    return m_appDataPath + "Config.ini";
}

void TfrmMain::FormCreate(const QStringList& parameters) {
    try {
        RegisterFileAssociation("fdb", m_programFile, "fdbfileicon.ico");
    } catch (...) {
        // The desktop registration is a convenience; the program works without it.
    }
    m_fileToOpen.clear();
    // The trailing slash lets configFileName and the report simply append names.
    m_appDataPath = QFileInfo(m_programFile).absolutePath() + "/";
    m_docDataPath = m_appDataPath;
    QDir docs(m_docDataPath);
    // XLS is made only together with a new Data folder.
    if (!docs.exists("Data")) {
        docs.mkdir("Data");
        docs.mkdir("XLS");
    }
    // Pages' callbacks use the port map and catalog, so those exist before any page is added.
    createPortServices();
    m_report = std::make_unique<TemplateReport>(m_appDataPath);
    // A missing Count gives 1. Zero or less is raised to 1, and a count above kMaxTesters stops at
    // the limit, e.g. 6 adds four pages.
    int count = IniFile(configFileName()).readInteger("TestUnit", "Count", 1);
    // Every command acts on the active tester, so there is always at least one page.
    count = std::max(count, 1);
    for (int i = 0; i < count; ++i)
        AddTesterPage();
    // Adding pages leaves the last one current, so the first is selected again.
    PageControl1->setCurrentIndex(0);
    TabSet1->setCurrentIndex(0);

    // The named file is only recorded here; FormShow opens it.
    CommandLine commandLine = CommandLine::parse(parameters);
    m_exitRequested = commandLine.exitRequested;
    m_fileToOpen = commandLine.fileToOpen;
}

// The port map keeps its own IniFile on Config.ini for as long as the window lives. The catalog
// lists serial ttys each time it is asked.
void TfrmMain::createPortServices() {
    m_portConfig = std::make_unique<IniFile>(configFileName());
    m_portMap = std::make_unique<PortMap>(*m_portConfig);
    m_portCatalog = std::make_unique<PortCatalog>(*m_portMap, [] { return listSerialTtys(); });
    m_usbMonitor = std::make_unique<TUsbMonitor>(*m_portMap, m_prompts);
    // Only the COM list is passed on; the monitor's other arguments are ignored.
    m_usbMonitor->OnUsbInsertion = [this](TUsbMonitor*, const QString&, const QString&, const QString&,
                                          const QStringList& ComList) { UsbPortInserted(ComList); };
    m_usbMonitor->OnUsbRemoval = [this](TUsbMonitor*, const QString&, const QString&, const QString&,
                                        const QStringList& ComList) { UsbPortRemoved(ComList); };
    // Set after both handlers are in place.
    m_usbMonitor->FActive = true;
}

// The pointers are not owned; the views stay in m_testerViews.
QList<TesterView*> TfrmMain::testerViews() {
    QList<TesterView*> views;
    for (const auto& view : m_testerViews)
        views.append(view.get());
    return views;
}

// Page n is one past the current count and is named by it, e.g. the third page gets TabSheet3,
// "Test Unit 3" and famLampTester3. tester() finds pages by that name, so names and positions stay
// in step.
void TfrmMain::AddTesterPage() {
    const int n = PageControl1->count() + 1;
    // A page beyond kMaxTesters is silently not added.
    if (n > kMaxTesters)
        return;
    auto* sheet = new QWidget(PageControl1);
    sheet->setObjectName(QString("TabSheet%1").arg(n));
    sheet->setProperty("tag", n);
    sheet->setWindowTitle(QString("Test Unit %1").arg(n));
    auto* sheetLayout = new QVBoxLayout(sheet);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    PageControl1->addWidget(sheet);
    PageControl1->setCurrentIndex(n - 1);
    {
        // Blocking keeps the new tab from firing TabSet1Change; the stack already shows the new
        // page.
        QSignalBlocker block(TabSet1);
        TabSet1->addTab(QString("Test Unit %1").arg(n));
        TabSet1->setCurrentIndex(n - 1);
    }

    // The tester resolves port numbers to device names through the window's port map.
    auto* frame = new TfamLampTester(sheet, m_clock, m_prompts,
                                     [this](int number) { return m_portMap->PortDeviceName(number); });
    frame->setObjectName(QString("famLampTester%1").arg(n));
    sheetLayout->addWidget(frame);
    // Choosing a port offers the ports listed by the catalog.
    frame->ApdComPort1->setPortChooser([this] { return askForPortNumber(*m_portCatalog, m_prompts); });
    // A port whose device vanishes while open is handled as if its adapter had been pulled out.
    connect(frame->ApdComPort1, &SerialPort::portLost, this, [this, frame] {
        guarded(m_prompts, [&] { UsbPortRemoved({PortMap::comName(frame->ApdComPort1->comNumber())}); });
    });
    // One view and one report page per page, pushed in page order.
    m_testerViews.push_back(std::make_unique<TesterPageView>(*this, frame));
    m_reportPages.push_back(std::make_unique<DataFileReportPage>(*frame->ZTable1, *frame->ZQuery1));
    connect(frame->btnStart, &QPushButton::clicked, this,
            [this, frame] { guarded(m_prompts, [&] { StartButtonClick(frame); }); });
    frame->AdvToolPanelTab1->setSettingsFile(configFileName());
    // Before the first show FormShow loads all layouts at once; a page added later loads its own
    // here.
    if (m_shown)
        frame->AdvToolPanelTab1->loadLayout();

    // Needs tester(n) to find the frame, which works now that it is named and inside the window.
    LoadTesterSettings(n);
    frame->A.clear();
    frame->Stopped = true;
    frame->readSpansFromLists();
    frame->Chart1->setTimeStep(frame->Step);
    // Lamps count from 1 to kLamps.
    for (int lamp = 1; lamp <= TfamLampTester::kLamps; ++lamp)
        frame->vpLED(lamp)->setText(QString());
}

void TfrmMain::NewTester1Click() {
    AddTesterPage();
}

int TfrmMain::testerCount() const {
    return PageControl1->count();
}

// Searches the window's descendants by object name. Any n outside 1..count gives null.
TfamLampTester* TfrmMain::tester(int n) const {
    return findChild<TfamLampTester*>(QString("famLampTester%1").arg(n));
}

TfamLampTester* TfrmMain::activeTester() const {
    // The stack's index is 0-based and testers are 1-based. With no page, -1 + 1 = 0 finds
    // nothing.
    return tester(PageControl1->currentIndex() + 1);
}

void TfrmMain::TabSet1Change(int NewTab) {
    PageControl1->setCurrentIndex(NewTab);
}

// Reads section SetupN, e.g. Setup2 for the second page. A missing Port gives 0, and DrawAll
// defaults to checked.
void TfrmMain::LoadTesterSettings(int N) {
    IniFile configFile(configFileName());
    const QString section = QString("Setup%1").arg(N);
    TfamLampTester* T = tester(N);
    T->ApdComPort1->setComNumber(static_cast<quint16>(configFile.readInteger(section, "Port", 0)));
    T->chbDrawAll->setChecked(configFile.readBool(section, "DrawAll", true));
    const std::pair<QComboBox*, std::pair<const char*, const char*>> lists[] = {
        {T->cbxViewWindow, {"ViewWindow", "OneHour"}},
        {T->cbxStep, {"Step", "OneMinute"}},
        {T->cbxScroll, {"Scroll", "ThirtySeconds"}}};
    for (const auto& [list, keyAndDefault] : lists) {
        const QString value = configFile.readString(section, keyAndDefault.first, keyAndDefault.second);
        // Matching ignores case. A stored text that matches no item gives -1, which leaves the box
        // with no selection.
        list->setCurrentIndex(list->findText(value, Qt::MatchFixedString));
    }
}

// Writes the same keys LoadTesterSettings reads, using each box's current text, so the two
// round-trip.
void TfrmMain::SaveTesterSettings(int N, IniFile& configFile) {
    const QString section = QString("Setup%1").arg(N);
    TfamLampTester* T = tester(N);
    configFile.writeInteger(section, "Port", T->ApdComPort1->comNumber());
    configFile.writeBool(section, "DrawAll", T->chbDrawAll->isChecked());
    configFile.writeString(section, "ViewWindow", T->cbxViewWindow->currentText());
    configFile.writeString(section, "Step", T->cbxStep->currentText());
    configFile.writeString(section, "Scroll", T->cbxScroll->currentText());
}

// Save As and the template export need a page with a database name whose tester is stopped;
// otherwise both are disabled.
void TfrmMain::File1Click() {
    TfamLampTester* T = activeTester();
    const bool enabled = T != nullptr && !T->EmbeddedConnection->database().isEmpty() && T->Stopped;
    SaveAs1->setEnabled(enabled);
    ExporttoXlsTemplate->setEnabled(enabled);
}

// Enabled only while the first panel is hidden.
void TfrmMain::Tools1Click() {
    TfamLampTester* T = activeTester();
    UnhidePanel1->setEnabled(T != nullptr && T->AdvToolPanelTab1->isPanelHidden(0));
}

void TfrmMain::UnhidePanel1Click() {
    if (TfamLampTester* T = activeTester())
        T->AdvToolPanelTab1->showAllPanels();
}

// Wraps the active page's serial port for the shared Communication dialog, which picks ports from
// the catalog.
void TfrmMain::Communication1Click() {
    TfamLampTester* T = activeTester();
    TesterPortOf<SerialPort> port(*T->ApdComPort1);
    ::Communication1Click(port, *m_portCatalog, m_prompts);
}

void TfrmMain::About1Click() {
    ShowAboutBox(this, m_prompts, m_programFile);
}

// The shared handler is given every page's view so it can match the COM names to pages.
void TfrmMain::UsbPortInserted(const QStringList& ComList) {
    ::UsbPortInserted(testerViews(), ComList, m_prompts);
}

void TfrmMain::UsbPortRemoved(const QStringList& ComList) {
    ::UsbPortRemoved(testerViews(), ComList, m_prompts);
}

// Leaving through File > Exit skips saving the panel layouts; the close box saves them.
void TfrmMain::Exit1Click() {
    m_closingThroughExit = true;
    close();
}

// Only the first show runs FormShow; later shows, e.g. after a restore, do not.
void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        guarded(m_prompts, [&] { FormShow(); });
    }
}

void TfrmMain::FormShow() {
    loadPanelLayouts();
    if (!m_fileToOpen.isEmpty())
        OpenDataFile(m_fileToOpen, false);
}

// The event is always accepted, so the window closes even when writing the settings failed.
void TfrmMain::closeEvent(QCloseEvent* event) {
    FormClose();
    if (!m_closingThroughExit)
        savePanelLayouts();
    event->accept();
}

void TfrmMain::loadPanelLayouts() {
    for (int n = 1; n <= testerCount(); ++n)
        tester(n)->AdvToolPanelTab1->loadLayout();
}

void TfrmMain::savePanelLayouts() {
    try {
        for (int n = 1; n <= testerCount(); ++n)
            tester(n)->AdvToolPanelTab1->saveLayout();
    } catch (const std::exception&) {
        // Only a Config.ini that cannot be written fails here, and FormClose has just reported
        // that; a second box would say nothing new and must not keep the window open.
    }
}

// Called from closeEvent before the layouts are saved. Count is written, so the next start reopens
// the same number of pages.
void TfrmMain::FormClose() {
    // Every run ends first, so nothing is recorded while an error box below is shown.
    for (int n = 1; n <= testerCount(); ++n)
        tester(n)->Stopped = true;
    // A Config.ini that cannot be written is reported once; the data files are still closed and
    // the program still ends, so the operator is never left with a window that cannot close.
    try {
        // One IniFile serves the count and every page's section.
        IniFile configFile(configFileName());
        configFile.writeInteger("TestUnit", "Count", testerCount());
        for (int n = 1; n <= testerCount(); ++n)
            SaveTesterSettings(n, configFile);
    } catch (const std::exception& error) {
        m_prompts.errorBox(errorMessage(error));
    }
    // Only connected pages are closed, table and query before the connection.
    for (int n = 1; n <= testerCount(); ++n) {
        TfamLampTester* T = tester(n);
        if (T->EmbeddedConnection->isConnected()) {
            T->ZTable1->close();
            T->ZQuery1->close();
            T->EmbeddedConnection->disconnectDatabase();
        }
    }
}

// The USB monitor, whose handlers call back into this window, is destroyed first. Then each page's
// A is cleared and its Stopped is set.
void TfrmMain::FormDestroy() {
    m_usbMonitor.reset();
    for (int n = 1; n <= testerCount(); ++n) {
        tester(n)->A.clear();
        tester(n)->Stopped = true;
    }
}
