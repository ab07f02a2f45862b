#pragma once

#include "app/CommandLine.h"

#include <QMainWindow>
#include <memory>

class Clock;
class HtmlStatusBar;
class IniFile;
class PortCatalog;
class PortMap;
class DataFileReportPage;
class TemplateReport;
class TesterView;
class TUsbMonitor;
class Prompts;
class QAction;
class QMenu;
class QStackedWidget;
class QTabBar;
class TfamLampTester;

// The program's main window: owns the tester pages, the menus and the services, and runs
// start-up and shut-down.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kMaxTesters = 4;

    // programFile locates the program folder; parameters are the command line after the program
    // name. prompts and clock default to the real ones; tests pass their own.
    TfrmMain(const QString& programFile, const QStringList& parameters, Prompts* prompts = nullptr,
             const Clock* clock = nullptr);
    ~TfrmMain() override;

    // Components.
    QStackedWidget* PageControl1 = nullptr;
    QTabBar* TabSet1 = nullptr;
    HtmlStatusBar* AdvOfficeStatusBar1 = nullptr;
    QMenu* File1 = nullptr;
    QMenu* Tools1 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* New1 = nullptr;
    QAction* Open1 = nullptr;
    QAction* SaveAs1 = nullptr;
    QAction* ExporttoXlsTemplate = nullptr;
    QAction* Export1 = nullptr;
    QAction* Exit1 = nullptr;
    QAction* Communication1 = nullptr;
    QAction* UnhidePanel1 = nullptr;
    QAction* NewTester1 = nullptr;
    QAction* About1 = nullptr;

    const QString& AppDataPath() const { return m_appDataPath; }
    const QString& DocDataPath() const { return m_docDataPath; }
    const QString& currentFile() const { return m_currentFile; }
    const QString& fileToOpen() const { return m_fileToOpen; }
    bool exitRequested() const { return m_exitRequested; }
    QString configFileName() const;

    int testerCount() const;
    // Tester n counts from 1; null when there is no such page.
    TfamLampTester* tester(int n) const;
    // The tester of the active page.
    TfamLampTester* activeTester() const;

    void AddTesterPage();
    void NewTester1Click();
    void TabSet1Change(int NewTab);
    void File1Click();
    void Tools1Click();
    void UnhidePanel1Click();
    void Exit1Click();
    void LoadTesterSettings(int N);
    void SaveTesterSettings(int N, IniFile& configFile);
    void New1Click();
    void Open1Click();
    void CreateDataFile(const QString& path);
    void OpenDataFile(const QString& path, bool createTables);
    void StartButtonClick(TfamLampTester* T);
    void Communication1Click();
    void About1Click();
    void Export1Click();
    void ExporttoXlsTemplateClick();
    void SaveAs1Click();
    void UsbPortInserted(const QStringList& ComList);
    void UsbPortRemoved(const QStringList& ComList);
    // Ends a tester's run as its Stop button does.
    void StopRun(TfamLampTester* T);
    void UpdateActionStates(bool E, TfamLampTester* T);

    TUsbMonitor* UsbMonitor() const { return m_usbMonitor.get(); }
    PortMap& portMap() const { return *m_portMap; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate(const QStringList& parameters);
    void FormShow();
    void FormClose();
    // The side panels keep their layout in Config.ini; every page shares the same sections.
    void loadPanelLayouts();
    void savePanelLayouts();
    void FormDestroy();
    void buildMenus();
    void addShortcut(const QString& keys, QMenu* menu, QAction* action);
    void createPortServices();
    void loadRecordedFile(TfamLampTester* T);
    QList<TesterView*> testerViews();

    std::unique_ptr<Prompts> m_ownPrompts;
    std::unique_ptr<Clock> m_ownClock;
    Prompts& m_prompts;
    const Clock& m_clock;
    QString m_programFile;
    QString m_appDataPath;
    QString m_docDataPath;
    QString m_currentFile;
    QString m_fileToOpen;
    bool m_exitRequested = false;
    bool m_shown = false;
    bool m_closingThroughExit = false;
    std::unique_ptr<IniFile> m_portConfig;
    std::unique_ptr<PortMap> m_portMap;
    std::unique_ptr<PortCatalog> m_portCatalog;
    std::unique_ptr<TUsbMonitor> m_usbMonitor;
    std::vector<std::unique_ptr<TesterView>> m_testerViews;
    // The report component and each page as a report's data source, living as long as the page.
    std::unique_ptr<TemplateReport> m_report;
    std::vector<std::unique_ptr<DataFileReportPage>> m_reportPages;
    // Pages whose run is being started; a second press meanwhile must not start it twice.
    QList<TfamLampTester*> m_starting;
};
