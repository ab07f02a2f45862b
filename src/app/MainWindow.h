#pragma once

#include "app/CommandLine.h"
#include "report/ReportSettings.h"

#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class Clock;
class HtmlStatusBar;
class IniFile;
class PortCatalog;
class PortMap;
class TemplateReport;
class TesterView;
class UsbMonitor;
class Prompts;
class Lab;
class LongCommand;
class WorkProgress;
class ReadingRecorder;
class RunRecordKeeper;
struct RunRecord;
class StatusListener;
struct RecorderStatus;
struct SignalRow;
class QAction;
class QMenu;
class QStackedWidget;
class QTabBar;
class QTimer;
class TesterPage;

// The program's main window: owns the tester pages, the menus and the services, and runs
// start-up and shut-down.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kMaxTesters = 4;

    // programFile locates the program folder; parameters are the command line after the program
    // name. prompts and clock default to the real ones; tests pass their own.
    MainWindow(const QString& programFile, const QStringList& parameters, Prompts* prompts = nullptr,
               const Clock* clock = nullptr);
    ~MainWindow() override;

    // Components.
    QStackedWidget* pageStack() const { return m_pageStack; }
    QTabBar* tabBar() const { return m_tabBar; }
    HtmlStatusBar* statusBar() const { return m_statusBar; }
    QMenu* fileMenu() const { return m_fileMenu; }
    QMenu* toolsMenu() const { return m_toolsMenu; }
    QMenu* helpMenu() const { return m_helpMenu; }
    QAction* newAction() const { return m_newAction; }
    QAction* openAction() const { return m_openAction; }
    QAction* saveAsAction() const { return m_saveAsAction; }
    QAction* exportTemplateAction() const { return m_exportTemplateAction; }
    QAction* exportAction() const { return m_exportAction; }
    QAction* exportCsvAction() const { return m_exportCsvAction; }
    QAction* exitAction() const { return m_exitAction; }
    QAction* communicationAction() const { return m_communicationAction; }
    QAction* unhidePanelAction() const { return m_unhidePanelAction; }
    QAction* newTesterAction() const { return m_newTesterAction; }
    QAction* lifeAction() const { return m_lifeAction; }
    QAction* aboutAction() const { return m_aboutAction; }

    const QString& appDataPath() const { return m_appDataPath; }
    const QString& docDataPath() const { return m_docDataPath; }
    const QString& currentFile() const { return m_currentFile; }
    const QString& fileToOpen() const { return m_fileToOpen; }
    bool exitRequested() const { return m_exitRequested; }
    QString configFileName() const;

    int testerCount() const;
    // Tester n counts from 1; null when there is no such page.
    TesterPage* tester(int n) const;
    // The tester of the active page.
    TesterPage* activeTester() const;

    void addTesterPage();
    void addTester();
    void onTabChanged(int index);
    void updateFileMenu();
    void updateToolsMenu();
    void unhidePanels();
    void exitProgram();
    // The system asks the program to end (SIGTERM, SIGINT): questions on screen are dismissed and
    // the window closes as at its close box, once the commands that asked them have returned.
    void closeWhenFree();
    void loadTesterSettings(int n);
    void saveTesterSettings(int n, IniFile& configFile);
    void newDataFile();
    void openDataFile();
    // Shows the file's recorded readings on the page as File > Open does, following a file on a
    // server as it is recorded.
    void viewDataFile(TesterPage* page, const QString& path);
    // A local path, or a connection string: the file is then made on its server.
    void createDataFile(const QString& path);
    // Attaches the active page to the file; returns what keeps a run from being recorded into it
    // (the page's Start stays off then), empty when nothing does.
    QStringList attachDataFile(const QString& path, bool createTables);
    // Tells the operator why a file just attached for a run is for viewing only.
    void reportViewOnly(const QStringList& recordingProblems);
    void toggleRun(TesterPage* page);
    void choosePort();
    void showAbout();
    // Tools > Lamp Life...: a window over the active page's file, where more files can be added.
    void showLampLife();
    void exportWorkbook();
    // File > Export to CSV...: the active page's file, all of it, the range the chart shows, or
    // one row per interval.
    void exportCsv();
    void exportTemplateReport();
    void saveAs();
    void onUsbPortsInserted(const QStringList& comPorts);
    void onUsbPortsRemoved(const QStringList& comPorts);
    // Ends a tester's run as its Stop button does.
    void stopRun(TesterPage* page);
    // The testers' sessions and the journals of files on servers.
    Lab& lab() const { return *m_lab; }
    // Which commands can be used now, decided from what runs: the active page's run and a long
    // command. The commands act on the active page, so one that runs keeps them away; a long
    // command keeps away every command and every page's lists.
    void updateCommandStates();
    // A long command (Export, Save As, the template report) is under way: asking its questions,
    // working or ending.
    bool longCommandRunning() const;

    // Held by a long command from its first question to its end; the commands' states follow.
    class CommandUnderWay {
    public:
        explicit CommandUnderWay(MainWindow& window);
        ~CommandUnderWay();
        CommandUnderWay(const CommandUnderWay&) = delete;
        CommandUnderWay& operator=(const CommandUnderWay&) = delete;

    private:
        MainWindow& m_window;
    };
    // Every page's alarms: a mark on its tab, and a line naming it in the status bar.
    void showPageAlarms();
    // True while the page records: New, Open and Communication leave it alone.
    bool runActive(TesterPage* page) const;

    UsbMonitor* usbMonitor() const { return m_usbMonitor.get(); }
    PortMap& portMap() const { return *m_portMap; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QStackedWidget* m_pageStack = nullptr;
    QTabBar* m_tabBar = nullptr;
    HtmlStatusBar* m_statusBar = nullptr;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_toolsMenu = nullptr;
    QMenu* m_helpMenu = nullptr;
    QAction* m_newAction = nullptr;
    QAction* m_openAction = nullptr;
    QAction* m_saveAsAction = nullptr;
    QAction* m_exportTemplateAction = nullptr;
    QAction* m_exportAction = nullptr;
    QAction* m_exportCsvAction = nullptr;
    QAction* m_exitAction = nullptr;
    QAction* m_communicationAction = nullptr;
    QAction* m_unhidePanelAction = nullptr;
    QAction* m_newTesterAction = nullptr;
    QAction* m_lifeAction = nullptr;
    QAction* m_aboutAction = nullptr;
    void startUp(const QStringList& parameters);
    void onFirstShow();
    // The status endpoint that [Status] Listen in Config.ini asks for (StatusEndpoint.cpp).
    void startStatusListener();
    void shutDown();
    // The side panels keep their layout in Config.ini; every page shares the same sections.
    void loadPanelLayouts();
    void savePanelLayouts();
    void releasePages();
    void buildMenus();
    void addShortcut(const QString& keys, QMenu* menu, QAction* action);
    void createPortServices();
    // The connection string of a file on a server, asked beside File > New and File > Open; the
    // one chosen goes first in the servers Config.ini remembers. nullopt when cancelled.
    std::optional<QString> askServerFile(const QString& caption);
    bool serverFileExists(const QString& name);
    // Files on servers: runs record through the file's journal (ServerRecording.cpp).
    void setUpLab();
    void showServerStatus(const QString& dataFile, const RecorderStatus& status);
    void showRowsWritten(const QString& dataFile, const std::vector<SignalRow>& rows);
    // Where a run on the page's file records: the file's journal when it is on a server, else
    // null (the file's readings table).
    ReadingRecorder* serverRecorder(TesterPage* page);
    // Waits briefly for the run's last readings; the journal keeps what the file has not taken.
    void stopServerRecording(TesterPage* page);
    // Says which journals an earlier run left with readings, and writes them in the background.
    void resumeLeftJournals();
    // Runs that ended without Stop go on where they were, as [Resume] Runs= in Config.ini says
    // (RunResumption.cpp); the status bar says which did and from when to when nothing was
    // recorded, and why the others stay stopped.
    void resumeInterruptedRuns();
    // Attaches tester n to the record's file and goes on with its run; throws naming the cause.
    void resumeRun(int n, const RunRecord& record);
    QString runRecordPath(int n) const;
    void keepRunRecord(TesterPage* page, int n);
    // The program ends without Stop: the runs under way are resumed at the next start.
    void keepRunRecordsForNextStart();
    // Reads the page's file into its chart; the serial numbers are left to the caller.
    void loadRecordedFile(TesterPage* page, bool follow);
    // After Cancel of an Open: the page's earlier file (none when empty) back, Start as it was.
    void restoreFile(TesterPage* page, const QString& previousFile, bool startEnabled);
    QList<TesterView*> testerViews();
    void noteCommandUnderWay(int change);
    // Runs a long command's work in the background; the commands are off until its ending ran.
    void runLongCommand(const QString& caption, std::function<void(WorkProgress&)> work,
                        std::function<void(bool completed)> ending);

    std::unique_ptr<Prompts> m_ownPrompts;
    std::unique_ptr<Clock> m_ownClock;
    Prompts& m_prompts;
    const Clock& m_clock;
    QString m_programFile;
    QString m_appDataPath;
    QString m_docDataPath;
    QString m_stateFolder;
    QString m_currentFile;
    // Testers whose Port setting no port can have, with the number it was read as.
    std::map<int, quint16> m_impossiblePorts;
    QString m_fileToOpen;
    bool m_viewFileToOpen = false;
    bool m_exitRequested = false;
    bool m_shown = false;
    bool m_closingThroughExit = false;
    QTimer* m_closeTimer = nullptr;
    std::unique_ptr<IniFile> m_portConfig;
    std::unique_ptr<PortMap> m_portMap;
    std::unique_ptr<PortCatalog> m_portCatalog;
    std::unique_ptr<UsbMonitor> m_usbMonitor;
    // What its journals hold stays for the next start; the pages go first (~MainWindow).
    std::unique_ptr<Lab> m_lab;
    std::vector<std::unique_ptr<TesterView>> m_testerViews;
    // A run record keeper per page, owned by the page.
    std::vector<RunRecordKeeper*> m_runKeepers;
    // The report component and each page as a report's data source, living as long as the page.
    std::unique_ptr<TemplateReport> m_report;
    ReportSettings m_reportSettings; // read at start
    double m_diskDaysWarn = 0;       // read at start
    std::unique_ptr<LongCommand> m_longCommand;
    // Long commands between their first question and their end (CommandUnderWay).
    int m_commandsUnderWay = 0;
    // Answers from the lab's sessions: it goes before them.
    std::unique_ptr<StatusListener> m_statusListener;
};
