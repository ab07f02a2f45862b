// The long commands of the main window (Export to Excel, Save As, the template report, Export to
// CSV) run off
// the window's thread: Cancel leaves the target as it was, and a run on another page records
// every line in time meanwhile.
#include "DataFiles.h"
#include "ScriptedPrompts.h"
#include "Simulator.h"
#include "WaitUntil.h"

#include "app/CsvExportDialog.h"
#include "app/ExportFormatDialog.h"
#include "app/MainWindow.h"
#include "app/RecordedFileView.h"
#include "app/TesterPage.h"
#include "app/WorkProgressDialog.h"
#include "datafile/DbConnection.h"
#include "datafile/DbCredentials.h"
#include "datafile/DbQuery.h"
#include "session/TesterSession.h"
#include "util/DateTime.h"
#include "util/IniFile.h"
#include "widgets/HtmlStatusBar.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

const QString kLine = "0834,0000,ABCD,0abc,1000";

// A data file of `readings` readings, filled inside the engine so that a file large enough to
// keep a command busy for seconds is made quickly, with the lamps of one run.
void makeLargeDataFile(const QString& path, long readings) {
    const std::unique_ptr<DbConnection> connection = createAttachedDataFile(path);
    connection->executeDirect(
        QString("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
                "INSERT INTO SIGNALS VALUES (46000 + :i / 86400.0, MOD(:i, 2100), 1, 2, 3, 4); "
                "i = i + 1; END END")
            .arg(readings));
    connection->executeDirect("INSERT INTO LAMPS (CHANNEL, SN, TYPE) VALUES (1, 'A1', 'Hg')");
    connection->disconnectDatabase();
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// Presses Cancel on the progress dialog as soon as it shows, as the operator would (or does what
// `instead` says), and keeps what the dialog said at that moment.
class CancelWhenShown {
public:
    explicit CancelWhenShown(std::function<void()> instead = {}) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this, instead] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<WorkProgressDialog*>(widget);
                // Pressed once the total is known, so that Cancel lands in the middle of the rows
                // rather than during the count that comes first.
                if (dialog == nullptr || !dialog->isVisible() || pressed ||
                    !dialog->readingsLabel()->text().contains(" of "))
                    continue;
                pressed = true;
                readingsText = dialog->readingsLabel()->text();
                m_timer.stop();
                if (instead)
                    instead();
                else
                    dialog->cancelButton()->click();
                return;
            }
        });
        m_timer.start();
    }

    bool pressed = false;
    QString readingsText;

private:
    QTimer m_timer;
};

class LongCommands : public testing::Test {
protected:
    LongCommands() {
        static const QTemporaryDir xdgHome;
        qputenv("XDG_DATA_HOME", xdgHome.path().toLocal8Bit());
        QDir(dir.path()).mkpath("Data");
        QDir(dir.path()).mkpath("XLS");
    }
    void makeWindow() {
        window = std::make_unique<MainWindow>(dir.filePath("kandelo"), QStringList{}, &prompts);
        // The build puts the templates beside the program; this program folder is the test's own.
        for (const QString name : {"Chart.template.xlsx", "Chart.template.xls"})
            QFile::copy(KANDELO_PROGRAM_DIR "/" + name, dir.filePath(name));
    }
    QString dataPath(const QString& name) const { return dir.filePath("Data/" + name); }
    void openOnActivePage(const QString& path) {
        prompts.fileAnswers.push_back(FileDialogAnswer{path, 0});
        window->openAction()->trigger();
        // The file is read in the background; the commands under test start on a page that shows it.
        TesterPage* page = window->activeTester();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page->fileView()->isReading(); }, 60000));
    }
    // The commands are back, the page's lists take input and the pointer is the usual one.
    testing::AssertionResult commandsBack() const {
        window->updateFileMenu();
        for (QAction* command : {window->newAction(), window->openAction(), window->saveAsAction(),
                                 window->exportAction(), window->exportTemplateAction()}) {
            if (!command->isEnabled())
                return testing::AssertionFailure() << command->objectName().toStdString() << " is off";
        }
        if (!window->activeTester()->viewWindowList()->isEnabled())
            return testing::AssertionFailure() << "the page's lists are off";
        if (QGuiApplication::overrideCursor())
            return testing::AssertionFailure() << "a cursor is still overridden";
        return testing::AssertionSuccess();
    }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
    std::unique_ptr<MainWindow> window;
};

// Answers the "Export To" question with one format and OK.
std::function<int(QDialog&)> chooseFormat(bool xls) {
    return [xls](QDialog& dialog) {
        auto& question = dynamic_cast<ExportFormatDialog&>(dialog);
        (xls ? question.xlsButton() : question.xlsxButton())->click();
        question.okButton()->click();
        return question.result();
    };
}

struct LongCommandCase {
    const char* name;
    const char* shown;  // the file on the active page; an export refuses the page's own file
    const char* target; // below the program folder
    // Starts the command on the main window with its questions answered; the source file is
    // Data/large.fdb, shown on the active page.
    std::function<void(MainWindow&, ScriptedPrompts&, const QString& source, const QString& target)> start;
};

class CancelledCommand : public LongCommands, public testing::WithParamInterface<LongCommandCase> {};

TEST_P(CancelledCommand, LeavesTheEarlierFileAndThePageAsTheyWere) {
    const LongCommandCase& c = GetParam();
    const long readings = 600000;
    makeLargeDataFile(dataPath("large.fdb"), readings);
    if (QString(c.shown) != "large.fdb")
        makeLargeDataFile(dataPath(c.shown), 10);
    makeWindow();
    openOnActivePage(dataPath(c.shown));
    ASSERT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
    const QString target = dir.filePath(c.target);
    const QString folder = QFileInfo(target).path();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray earlier = "an earlier workbook under the same name";
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(earlier);
    }
    const QStringList before = entriesOf(folder);

    {
        CancelWhenShown operatorCancels;
        c.start(*window, prompts, dataPath("large.fdb"), target);
        ASSERT_TRUE(operatorCancels.pressed) << "the work ended before the progress dialog showed";
        EXPECT_TRUE(operatorCancels.readingsText.endsWith(QLocale().toString(qint64(readings)) + " readings"))
            << operatorCancels.readingsText.toStdString();
    }
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
    EXPECT_TRUE(prompts.confirmations.isEmpty()) << "nothing is offered for a cancelled report";
    EXPECT_EQ(contentOf(target), earlier);
    EXPECT_EQ(entriesOf(folder), before) << "no partial file beside the target";
    EXPECT_TRUE(commandsBack());

    // The page is usable: the same command, not cancelled, replaces the earlier file.
    c.start(*window, prompts, dataPath("large.fdb"), target);
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
    const QByteArray written = contentOf(target);
    EXPECT_TRUE(written.startsWith("PK\x03\x04") ||
                written.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")) ||
                written.startsWith("TIME,SIGNAL_TIME,"))
        << "a workbook or CSV file replaced the earlier file";
    EXPECT_EQ(entriesOf(folder), before);
    EXPECT_TRUE(commandsBack());
}

// The command's work runs in the background; what it did is looked at once it has ended.
void waitForTheCommand(const MainWindow& window) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.longCommandRunning(); }, 600000));
}

void exportLarge(MainWindow& window, ScriptedPrompts& prompts, const QString& source, bool xls) {
    prompts.fileAnswers.push_back(FileDialogAnswer{source, 0});
    prompts.dialogAnswers.push_back(chooseFormat(xls));
    window.exportAction()->trigger();
    waitForTheCommand(window);
}

void saveAs(MainWindow& window, ScriptedPrompts& prompts, const QString& target) {
    window.updateFileMenu();
    prompts.fileAnswers.push_back(FileDialogAnswer{target, 0});
    window.saveAsAction()->trigger();
    waitForTheCommand(window);
}

void templateReport(MainWindow& window, ScriptedPrompts& prompts, const QString& target) {
    window.updateFileMenu();
    prompts.fileAnswers.push_back(FileDialogAnswer{target, 0});
    window.exportTemplateAction()->trigger();
    waitForTheCommand(window);
}

// Export to CSV with every reading.
void exportCsv(MainWindow& window, ScriptedPrompts& prompts, const QString& target) {
    window.updateFileMenu();
    prompts.dialogAnswers.push_back([](QDialog& dialog) {
        dynamic_cast<CsvExportDialog&>(dialog).buttons()->button(QDialogButtonBox::Ok)->click();
        return dialog.result();
    });
    prompts.fileAnswers.push_back(FileDialogAnswer{target, 0});
    window.exportCsvAction()->trigger();
    waitForTheCommand(window);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CancelledCommand,
    testing::Values(LongCommandCase{"export_xlsx", "small.fdb", "XLS/large.xlsx",
                                    [](MainWindow& w, ScriptedPrompts& p, const QString& source,
                                       const QString&) { exportLarge(w, p, source, false); }},
                    LongCommandCase{"export_xls", "small.fdb", "XLS/large.xls",
                                    [](MainWindow& w, ScriptedPrompts& p, const QString& source,
                                       const QString&) { exportLarge(w, p, source, true); }},
                    LongCommandCase{"save_as_xlsx", "large.fdb", "out/copy.xlsx",
                                    [](MainWindow& w, ScriptedPrompts& p, const QString&,
                                       const QString& target) { saveAs(w, p, target); }},
                    LongCommandCase{"save_as_xls", "large.fdb", "out/copy.xls",
                                    [](MainWindow& w, ScriptedPrompts& p, const QString&,
                                       const QString& target) { saveAs(w, p, target); }},
                    LongCommandCase{"template_report", "large.fdb", "XLS/report.xlsx",
                                    [](MainWindow& w, ScriptedPrompts& p, const QString&,
                                       const QString& target) { templateReport(w, p, target); }},
                    LongCommandCase{"export_csv", "large.fdb", "XLS/large.csv",
                                    [](MainWindow& w, ScriptedPrompts& p, const QString&,
                                       const QString& target) { exportCsv(w, p, target); }}),
    [](const testing::TestParamInfo<LongCommandCase>& info) { return std::string(info.param.name); });

// The send times the simulator logged, in milliseconds since the epoch.
std::vector<double> sendTimes(const QString& log) {
    std::vector<double> times;
    for (const QByteArray& line : contentOf(log).split('\n')) {
        if (!line.isEmpty())
            times.push_back(line.toDouble() / 1000.0);
    }
    return times;
}

// The stored times of a data file's readings, in milliseconds since the epoch, in order.
std::vector<double> storedTimes(const QString& path) {
    DbConnection look;
    look.setDatabase(path);
    look.setCredentials(DbCredentials::fromSettings(nullptr));
    look.connectDatabase();
    DbQuery query(&look);
    query.setSql("SELECT SIGNAL_TIME FROM SIGNALS ORDER BY SIGNAL_TIME");
    query.open();
    std::vector<double> times;
    for (; !query.eof(); query.next())
        times.push_back(
            double(DateTime::toQDateTime(query.fieldAsDouble("SIGNAL_TIME")).toMSecsSinceEpoch()));
    return times;
}

// Tester 1 records from its instrument while tester 2 saves and reports a large file: every line
// the instrument sent is in tester 1's file, stamped within 100 ms of its sending. A line is
// stamped on the serial reader's thread as it arrives, so neither the commands nor a busy window
// may push a stamp past the bound, before the commands or during them.
TEST_F(LongCommands, ARunOnAnotherPageRecordsEveryLineInTime) {
    makeLargeDataFile(dataPath("large.fdb"), 300000);
    const QString sendLog = dir.filePath("sent.log");
    Simulator sim(LAMPSIM_PATH, {"--line", kLine, "--rate", "20", "--paused", "--send-times", sendLog});
    ASSERT_FALSE(sim.ptyPath().isEmpty());
    {
        QFile config(dir.filePath("Config.ini"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(
            QString("[Ports]\nCOM1=%1\n[Setup1]\nPort=1\n[Setup2]\nPort=2\n").arg(sim.ptyPath()).toUtf8());
    }
    makeWindow();
    prompts.textAnswers.push_back(QString("recorded"));
    window->newAction()->trigger();
    TesterPage* recording = window->activeTester();
    // The large file is shown on tester 2 before the run starts: opening it is not this test's
    // concern.
    window->addTester();
    openOnActivePage(dataPath("large.fdb"));
    ASSERT_EQ(window->tabBar()->currentIndex(), 1);
    ASSERT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();

    recording->startButton()->click();
    ASSERT_TRUE(recording->session().isRunning());
    sim.toggle();
    QTest::qWait(3000);
    const double commandsStart = double(QDateTime::currentMSecsSinceEpoch());
    QElapsedTimer busy;
    busy.start();
    saveAs(*window, prompts, dir.filePath("XLS/copy.xlsx"));
    templateReport(*window, prompts, dir.filePath("XLS/report.xlsx"));
    const qint64 busyMs = busy.elapsed();
    ASSERT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
    ASSERT_TRUE(QFile::exists(dir.filePath("XLS/copy.xlsx")) &&
                QFile::exists(dir.filePath("XLS/report.xlsx")));
    ASSERT_GT(busyMs, 2000) << "the commands ended too soon to show anything";
    QTest::qWait(500);
    sim.toggle();
    QTest::qWait(500);
    recording->startButton()->click();
    window->close();
    window.reset();

    const std::vector<double> sent = sendTimes(sendLog);
    const std::vector<double> stored = storedTimes(dataPath("recorded.fdb"));
    ASSERT_GT(sent.size(), 40u);
    ASSERT_EQ(stored.size(), sent.size()) << "every line sent is recorded";
    double worstBefore = 0;
    double worst = 0;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const double delay = stored[i] - sent[i];
        // Early only by the stored time's rounding to whole milliseconds.
        EXPECT_GE(delay, -2.0) << "reading " << i;
        double& worstOfPhase = sent[i] < commandsStart ? worstBefore : worst;
        worstOfPhase = std::max(worstOfPhase, delay);
    }
    RecordProperty("worst_delay_before_commands_ms", int(worstBefore));
    RecordProperty("worst_delay_ms", int(worst));
    EXPECT_LE(worstBefore, 100.0) << "a reading was stamped too late before the commands ran";
    EXPECT_LE(worst, 100.0) << "a reading was stamped too late while the commands ran";
}

// Which of the window's controls take input, as the operator would find them on opening the
// menus: the commands, and each page's Start and lists.
std::map<std::string, bool> controlStates(MainWindow& window) {
    window.updateFileMenu();
    window.updateToolsMenu();
    std::map<std::string, bool> states;
    for (QAction* command :
         {window.newAction(), window.openAction(), window.saveAsAction(), window.exportAction(),
          window.exportTemplateAction(), window.communicationAction()})
        states[command->objectName().toStdString()] = command->isEnabled();
    for (int n = 1; n <= window.testerCount(); ++n) {
        TesterPage* page = window.tester(n);
        const std::string name = "tester" + std::to_string(n);
        states[name + " start"] = page->startButton()->isEnabled();
        states[name + " view window"] = page->viewWindowList()->isEnabled();
        states[name + " step"] = page->stepList()->isEnabled();
        states[name + " scroll"] = page->scrollList()->isEnabled();
    }
    return states;
}

// Tester 1 records into a new file of its own; tester 2, shown, has a new file and is stopped.
class CommandsBesideARun : public LongCommands {
protected:
    void SetUp() override {
        makeWindow();
        prompts.textAnswers.push_back(QString("recording"));
        window->newAction()->trigger();
        window->tester(1)->session().beginRecording();
        window->addTester();
        prompts.textAnswers.push_back(QString("stopped"));
        window->newAction()->trigger();
        ASSERT_EQ(window->activeTester(), window->tester(2));
        ASSERT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
    }
};

// While a long command works, nothing that would run inside it or beside it can be reached, on
// any page: no command, no Start, no list. The running page can still be stopped, and once the
// command has ended every control is as what runs then makes it.
TEST_F(CommandsBesideARun, WhileACommandWorksNothingCompetesAndTheStatesComeBackFromWhatRuns) {
    makeLargeDataFile(dataPath("large.fdb"), 600000);
    const std::map<std::string, bool> before = controlStates(*window);
    ASSERT_TRUE(before.at("newAction") && before.at("tester2 start") && before.at("tester1 start"));

    std::map<std::string, bool> during;
    Qt::CursorShape cursorDuring = Qt::ArrowCursor;
    std::size_t dialogsDuring = 0;
    bool startedDuring = true;
    {
        CancelWhenShown look([&] {
            during = controlStates(*window);
            cursorDuring = QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape()
                                                             : Qt::ArrowCursor;
            dialogsDuring = prompts.fileDialogs.size();
            // What the shortcuts and a click would reach.
            window->saveAsAction()->trigger();
            window->exportTemplateAction()->trigger();
            window->tester(2)->startButton()->click();
            startedDuring = window->tester(2)->session().isRunning();
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<WorkProgressDialog*>(widget); dialog && dialog->isVisible())
                    dialog->cancelButton()->click();
        });
        exportLarge(*window, prompts, dataPath("large.fdb"), false);
        ASSERT_TRUE(look.pressed) << "the export ended before the progress dialog showed";
    }
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
    std::map<std::string, bool> expected = before;
    for (auto& [name, enabled] : expected)
        enabled = name == "tester1 start"; // Stop
    EXPECT_EQ(during, expected);
    EXPECT_EQ(cursorDuring, Qt::WaitCursor) << "the hourglass while the work runs";
    EXPECT_EQ(prompts.fileDialogs.size(), dialogsDuring) << "no command started inside the export";
    EXPECT_FALSE(startedDuring) << "no run started during the export";

    EXPECT_EQ(controlStates(*window), before);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Tester 1 stops, and what the commands and lists then are follows from that.
    window->tester(1)->startButton()->click();
    window->tabBar()->setCurrentIndex(0);
    for (const auto& [name, enabled] : controlStates(*window))
        EXPECT_TRUE(enabled) << name;
}

// The report's save dialog comes before anything of the command runs: Cancel there leaves every
// control as it was, as it was during the dialog too.
TEST_F(CommandsBesideARun, TheReportsSaveDialogLeavesTheControlsAlone) {
    const std::map<std::string, bool> before = controlStates(*window);
    std::map<std::string, bool> during;
    prompts.onFileDialog = [&](const FileDialogSpec&) { during = controlStates(*window); };
    prompts.fileAnswers.push_back(std::nullopt);
    window->exportTemplateAction()->trigger();
    prompts.onFileDialog = nullptr;
    ASSERT_FALSE(during.empty()) << "the report asked for its target";
    EXPECT_EQ(during, before);
    EXPECT_EQ(controlStates(*window), before);
}

// File > Exit while a command works: the command stops, and the window closes as Exit closes it,
// Config.ini written. A later close by the close box writes the side panel's layout as usual.
TEST_F(LongCommands, ExitDuringACommandStopsItAndCloses) {
    makeLargeDataFile(dataPath("large.fdb"), 600000);
    makeWindow();
    window->show();
    openOnActivePage(dataPath("large.fdb"));
    const QString target = dir.filePath("XLS/copy.xlsx");
    {
        CancelWhenShown exitInstead([&] { window->exitAction()->trigger(); });
        saveAs(*window, prompts, target);
        ASSERT_TRUE(exitInstead.pressed) << "the work ended before the progress dialog showed";
    }
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
    EXPECT_FALSE(window->isVisible()) << "Exit closed the window";
    EXPECT_FALSE(window->longCommandRunning());
    EXPECT_EQ(entriesOf(dir.filePath("XLS")), QStringList{}) << "nothing written under or beside the target";
    EXPECT_FALSE(window->activeTester()->session().connection()->isConnected()) << "the files were let go";
    const auto panelSections = [&] {
        return IniFile(dir.filePath("Config.ini")).sectionNames().filter("PANEL", Qt::CaseInsensitive);
    };
    {
        const IniFile config(dir.filePath("Config.ini"));
        EXPECT_EQ(config.readInteger("TestUnit", "Count", 0), 1);
        EXPECT_TRUE(config.sectionNames().contains("Setup1", Qt::CaseInsensitive));
    }
    EXPECT_TRUE(panelSections().isEmpty()) << "Exit leaves the side panel's layout unsaved";

    window->show();
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(panelSections().isEmpty()) << "the close box saves the side panel's layout";
}

} // namespace
