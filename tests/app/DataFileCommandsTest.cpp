/*
 * Drives the main window's data file commands and test runs end to end against simulated
 * instruments on pseudo-terminals, then checks the files from outside. Each test gets a fresh
 * temporary folder whose Config.ini maps COM1 to the simulator, a fake clock and scripted prompts
 * that answer dialogs and collect error messages. Tests create a file through New, press Start and
 * Stop, and resume the simulator so lines flow. They then count rows over a second connection or
 * close the window so the isql helper can read the file. Because the simulator starts paused,
 * readings arrive only after toggle().
 */
#include "FakeClock.h"
#include "FullDataFolder.h"
#include "Isql.h"
#include "ScriptedPrompts.h"
#include "Simulator.h"
#include "WaitUntil.h"

#include "app/MainWindow.h"
#include "app/TesterPage.h"
#include "datafile/DbConnection.h"
#include "datafile/DbCredentials.h"
#include "datafile/DbQuery.h"
#include "session/TesterSession.h"
#include "util/DateTime.h"
#include "util/IniFile.h"
#include "widgets/BandChart.h"
#include "widgets/HtmlStatusBar.h"
#include "widgets/LedNumber.h"
#include "widgets/StatusLight.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Collapses each line's runs of whitespace to single spaces and trims the ends, so isql output can
// be compared whatever its column widths.
QStringList simplified(const QStringList& lines) {
    QStringList result;
    for (const QString& line : lines)
        result.append(line.simplified());
    return result;
}

// One instrument line sent over and over, so every recorded reading holds the same values and
// SIGNALS can be checked with SELECT DISTINCT.
const QString kLine = "0834,0000,ABCD,0abc,1000";

// The main window in a program folder of its own, tester 1 on "COM1" wired to a simulated
// instrument that sends kLine at 20 lines a second once resumed.
class DataFileCommands : public ::testing::Test {
protected:
    // The simulator is a member built before the body runs, so its pseudo-terminal path can be
    // written into Config.ini before the window is created. Only COM1 is mapped, so tests that
    // start tester 2 write COM2 themselves.
    DataFileCommands() : sim(LAMPSIM_PATH, {"--line", kLine, "--rate", "20", "--paused"}) {
        // Points per-user data into the temporary folder, so nothing written during the test
        // outlives it.
        qputenv("XDG_DATA_HOME", dir.filePath("xdg").toLocal8Bit());
        QFile config(dir.filePath("Config.ini"));
        config.open(QIODevice::WriteOnly);
        config.write(
            QString("[Ports]\nCOM1=%1\n[Setup1]\nPort=1\n[Setup2]\nPort=2\n").arg(sim.ptyPath()).toUtf8());
        config.close();
        // A fixed clock lets the run's start time and the chart's range be compared exactly.
        clock.nowDays = DateTime::fromQDateTime(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        window = std::make_unique<MainWindow>(dir.filePath("kandelo"), QStringList{}, &prompts, &clock);
    }
    // Where New puts a file of the given name: the Data folder, with .fdb appended.
    QString dataPath(const QString& name) const { return dir.filePath("Data/" + name + ".fdb"); }
    // The answer is queued before the trigger because New asks for the name while the action runs.
    void newFile(const QString& name) {
        prompts.textAnswers.push_back(name);
        window->newAction()->trigger();
    }
    // A second attachment of our own, as another part of the program would make.
    qint64 count(const QString& path, const QString& table) {
        // A fresh connection per call, dropped on return, so counts can be taken repeatedly while
        // the window still has the file attached.
        DbConnection look;
        look.setDatabase(path);
        look.setCredentials(DbCredentials{"ORVANE", "quillbrow"});
        look.connectDatabase();
        DbQuery query(&look);
        query.setSql("SELECT COUNT(*) AS N FROM " + table);
        query.open();
        return query.fieldAsInteger("N");
    }
    // Closes the window (which detaches every file) so another process may look.
    void closeWindow() {
        window->close();
        // The reset destroys the window; later tests build a new MainWindow in the same pointer.
        window.reset();
    }

    QTemporaryDir dir;
    Simulator sim;
    ScriptedPrompts prompts;
    FakeClock clock;
    std::unique_ptr<MainWindow> window;
};

} // namespace

// New both creates the file and attaches it to the active tester, making it current, titling the
// chart and enabling Start.
TEST_F(DataFileCommands, NewCreatesAttachesAndEnablesStart) {
    newFile("run1");
    TesterPage* page = window->activeTester();
    EXPECT_TRUE(QFile::exists(dataPath("run1")));
    EXPECT_EQ(window->currentFile(), dataPath("run1"));
    EXPECT_EQ(page->chart()->titleText(), dataPath("run1"));
    EXPECT_TRUE(page->startButton()->isEnabled());
    EXPECT_EQ(prompts.textCaptions, QStringList{"New File"});
    // isql runs as another process, so the window must let the file go first.
    closeWindow();
    EXPECT_EQ(isql(dataPath("run1"), "SELECT COUNT(*) FROM SIGNALS; SELECT COUNT(*) FROM LAMPS;"),
              (QStringList{"0", "0"}));
}

// The repeated name is refused with an error and asked again, then cancelled, giving three
// captions in all; the unchanged modification time shows the file was not recreated.
TEST_F(DataFileCommands, NewRefusesAnExistingNameAndAsksAgain) {
    newFile("run1");
    const QDateTime written = QFileInfo(dataPath("run1")).lastModified();
    prompts.textAnswers = {QString("run1"), std::nullopt};
    window->newDataFile();
    EXPECT_EQ(prompts.errors,
              QStringList{"The filename: " + dataPath("run1") + " Exists\n\rPlease specify a new filename"});
    EXPECT_EQ(prompts.textCaptions.size(), 3);
    EXPECT_EQ(QFileInfo(dataPath("run1")).lastModified(), written);
    EXPECT_EQ(window->currentFile(), dataPath("run1"));

    // An empty name or a cancel changes nothing.
    prompts.textAnswers = {QString()};
    window->newDataFile();
    window->newDataFile();
    EXPECT_EQ(window->currentFile(), dataPath("run1"));
}

// The extension check ignores case and looks only at the end: "RUN8.FDB" is kept as typed, while
// "run9.fdb.bak" gets .fdb appended. A case-sensitive name sort puts the upper-case entry first.
TEST_F(DataFileCommands, NewAddsTheExtensionOnlyWhenTheNameLacksIt) {
    for (const QString& typed : {"run7.fdb", "RUN8.FDB", "run9.fdb.bak"}) {
        newFile(typed);
        ASSERT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
    }
    EXPECT_EQ(QDir(dir.filePath("Data")).entryList(QDir::Files, QDir::Name),
              (QStringList{"RUN8.FDB", "run7.fdb", "run9.fdb.bak.fdb"}));
    EXPECT_EQ(window->currentFile(), dir.filePath("Data/run9.fdb.bak.fdb"));
}

// An apostrophe in the name must survive creation, and a second New must detach the first file, as
// the isql check shows.
TEST_F(DataFileCommands, NewWithAnApostropheAndNewWhileAnotherFileIsAttached) {
    newFile("o'brien");
    ASSERT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
    newFile("run2");
    EXPECT_EQ(window->activeTester()->session().connection()->database(), dataPath("run2"));
    // The first file was let go: another process may open it now.
    EXPECT_EQ(isql(dataPath("o'brien"), "SELECT COUNT(*) FROM LAMPS;"), QStringList{"0"});
}

// Start stamps the session with the clock's time and widens the chart to an hour ahead; every
// reading plotted for lamp 1 must also be a SIGNALS row.
TEST_F(DataFileCommands, StartStopStartRecordsLampsAndEveryReading) {
    newFile("run1");
    TesterPage* page = window->activeTester();
    page->serialNumberEdit(1)->setText("o'hara");
    page->startButton()->click();
    ASSERT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
    EXPECT_EQ(page->startButton()->text(), "&Stop");
    EXPECT_TRUE(page->session().isRunning());
    EXPECT_DOUBLE_EQ(page->session().timeStart(), clock.nowDays);
    // One hour in days.
    EXPECT_DOUBLE_EQ(page->chart()->timeRange().upper, clock.nowDays + 1.0 / 24);

    // Resumes the paused simulator so lines begin arriving.
    sim.toggle();
    ASSERT_TRUE(waitUntil([&] { return page->session().chartReadings().count(1) >= 5; }, 5000));
    page->startButton()->click();
    EXPECT_EQ(page->startButton()->text(), "&Start");
    // Stop leaves the port open so the displays keep updating.
    EXPECT_TRUE(page->session().port()->isOpen());
    const int plotted = page->session().chartReadings().count(1);
    EXPECT_EQ(count(dataPath("run1"), "SIGNALS"), plotted);

    // Stopped: the displays go on, nothing more is recorded.
    page->led(1)->setText("x");
    ASSERT_TRUE(waitUntil([&] { return page->led(1)->text() == "2100"; }, 5000));
    EXPECT_EQ(count(dataPath("run1"), "SIGNALS"), plotted);

    // Each start writes five lamp rows, so the two starts here give the ten counted below.
    page->startButton()->click();
    EXPECT_EQ(page->session().chartReadings().count(1), 0) << "a new run starts a new chart";
    page->startButton()->click();
    EXPECT_EQ(count(dataPath("run1"), "LAMPS"), 10);
    closeWindow();
    sim.toggle();
    // ROWS 5 takes the first start's rows; the serial number is stored upper-cased, and lamps
    // without one show only channel and type.
    EXPECT_EQ(simplified(isql(dataPath("run1"), "SELECT CHANNEL, SN, TYPE FROM LAMPS ROWS 5;")),
              (QStringList{"1 O'HARA Hg", "2 Hg", "3 Hg", "4 Hg", "5 Hg"}));
    EXPECT_EQ(
        simplified(isql(dataPath("run1"),
                        "SELECT DISTINCT SIGNAL_1, SIGNAL_2, SIGNAL_3, SIGNAL_4, SIGNAL_5 FROM SIGNALS;")),
        QStringList{"2100.0 0.0 43980.0 2748.0 4096.0"});
    // 10:00 is 46369.4166...; the start time is kept to a hundredth of a day.
    const QStringList dates = isql(dataPath("run1"), "SELECT DISTINCT MANUFACTURE_DATE FROM LAMPS;");
    ASSERT_EQ(dates.size(), 1);
    EXPECT_DOUBLE_EQ(dates[0].toDouble(), 46369.42);
}

// Under a German locale the LED shows a decimal comma, yet the start must still write five lamp
// rows and every plotted reading without an error.
TEST_F(DataFileCommands, ADecimalCommaLocaleStillStartsAndRecords) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    newFile("komma");
    TesterPage* page = window->activeTester();
    page->startButton()->click();
    sim.toggle();
    EXPECT_TRUE(waitUntil([&] { return page->session().chartReadings().count(1) >= 2; }, 5000));
    EXPECT_EQ(page->led(3)->text(), "4,398E4");
    page->startButton()->click();
    // No ASSERT precedes this line, so the default locale is restored for later tests even when an
    // earlier check fails.
    QLocale::setDefault(QLocale::c());
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
    EXPECT_EQ(count(dataPath("komma"), "LAMPS"), 5);
    EXPECT_EQ(count(dataPath("komma"), "SIGNALS"), page->session().chartReadings().count(1));
}

// While a tester runs, the window-wide commands and that page's view-window list go off, but the
// draw-all box and serial number boxes stay on; updateFileMenu keeps Save As off.
TEST_F(DataFileCommands, RunsSwitchTheSharedCommandsAndTheirOwnListsOnly) {
    newFile("one");
    TesterPage* one = window->activeTester();
    one->startButton()->click();
    const QList<QAction*> commands{window->communicationAction(), window->newAction(),
                                   window->openAction(),          window->saveAsAction(),
                                   window->exportAction(),        window->exportTemplateAction()};
    for (QAction* command : commands)
        EXPECT_FALSE(command->isEnabled()) << command->objectName().toStdString();
    EXPECT_FALSE(one->viewWindowList()->isEnabled());
    EXPECT_TRUE(one->drawAllCheck()->isEnabled());
    EXPECT_TRUE(one->serialNumberEdit(1)->isEnabled());
    window->updateFileMenu();
    EXPECT_FALSE(window->saveAsAction()->isEnabled());

    // The new tester becomes active, on tab index 1.
    window->addTester();
    TesterPage* two = window->activeTester();
    window->tabBar()->setCurrentIndex(1);
    window->updateFileMenu();
    EXPECT_FALSE(window->saveAsAction()->isEnabled()) << "no data file on tester 2";
    // Tester 2 has an instrument of its own and gets a file while the menu commands are off.
    Simulator second(LAMPSIM_PATH, {"--line", kLine, "--rate", "20"});
    IniFile(dir.filePath("Config.ini")).writeString("Ports", "COM2", second.ptyPath());
    // Called directly because New is off while tester 1 runs.
    window->createDataFile(dataPath("two"));
    window->attachDataFile(dataPath("two"), true);
    two->startButton()->click();
    ASSERT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
    EXPECT_TRUE(two->session().isRunning());
    two->startButton()->click();
    // With tester 2 stopped the shared commands come back although tester 1 still runs, while
    // tester 1's own list stays off.
    for (QAction* command : commands)
        EXPECT_TRUE(command->isEnabled()) << "tester 2 is stopped: " << command->objectName().toStdString();
    EXPECT_FALSE(one->viewWindowList()->isEnabled());
    EXPECT_TRUE(one->session().isRunning());
}

// A run on one tester keeps New, Open and Communication away from its page, however the
// command is reached, while the other tester's page takes them.
TEST_F(DataFileCommands, FileAndPortCommandsLeaveARunningPageAlone) {
    newFile("one");
    TesterPage* one = window->activeTester();
    one->startButton()->click();
    // Resumes tester 1's simulator so its run keeps receiving readings throughout.
    sim.toggle();
    window->addTester();
    TesterPage* two = window->activeTester();
    Simulator second(LAMPSIM_PATH, {"--line", kLine, "--rate", "20"});
    IniFile(dir.filePath("Config.ini")).writeString("Ports", "COM2", second.ptyPath());
    window->createDataFile(dataPath("two"));
    window->attachDataFile(dataPath("two"), true);
    two->startButton()->click();
    two->startButton()->click();
    ASSERT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
    // With tester 2 active and stopped, these three are on.
    const QList<QAction*> pageCommands{window->newAction(), window->openAction(),
                                       window->communicationAction()};
    for (QAction* command : pageCommands)
        EXPECT_TRUE(command->isEnabled()) << command->objectName().toStdString();

    window->show();
    // Showing the running tester's page turns them off.
    window->tabBar()->setCurrentIndex(0);
    for (QAction* command : pageCommands)
        EXPECT_FALSE(command->isEnabled()) << command->objectName().toStdString();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The shortcuts go to disabled actions; the check after the triggers expects no dialog from
    // them either.
    for (int key : {Qt::Key_N, Qt::Key_O, Qt::Key_C})
        QTest::keyClick(window.get(), static_cast<Qt::Key>(key), Qt::ControlModifier);
    // Reached without the menu, as a click queued before the start would be.
    int portDialogs = 0;
    // Counts any port dialog that opens.
    prompts.dialogAnswers.push_back([&](QDialog&) { return ++portDialogs, 0; });
    prompts.textAnswers.push_back(QString("hijack"));
    for (QAction* command : pageCommands) {
        // Re-enabling and triggering each action runs its handler while the running page is
        // active, as a queued click would.
        command->setEnabled(true);
        command->trigger();
    }
    // Only New asked for a name, and even its answer was not applied to tester 1, whose file, run
    // and port are unchanged below.
    EXPECT_TRUE(prompts.textCaptions.size() == 1 && prompts.fileDialogs.empty() && portDialogs == 0)
        << "only the first New asked";
    // Drops any answer left over so the later New gets "three".
    prompts.textAnswers.clear();
    EXPECT_EQ(one->session().connection()->database(), dataPath("one"));
    EXPECT_TRUE(one->session().isRunning());
    EXPECT_EQ(one->startButton()->text(), "&Stop");
    EXPECT_TRUE(one->session().port()->isOpen());
    const int before = one->session().chartReadings().count(1);
    // Readings keep arriving, so the run was not disturbed.
    ASSERT_TRUE(waitUntil([&] { return one->session().chartReadings().count(1) > before + 2; }, 5000));

    window->tabBar()->setCurrentIndex(1);
    for (QAction* command : pageCommands)
        EXPECT_TRUE(command->isEnabled()) << command->objectName().toStdString();
    // On tester 2's page New attaches the new file to tester 2.
    newFile("three");
    EXPECT_EQ(two->session().connection()->database(), dataPath("three"));
    one->startButton()->click();
    sim.toggle();
    // Every reading of tester 1's run, before and after the commands, was recorded.
    EXPECT_EQ(count(dataPath("one"), "SIGNALS"), one->session().chartReadings().count(1));
}

// Dropping LAMPS makes the lamp rows fail at start; the error names the table and the page is left
// stopped with every list and command on.
TEST_F(DataFileCommands, AFailingLampRowLeavesThePageStoppedAsItWas) {
    newFile("broken");
    TesterPage* page = window->activeTester();
    page->session().connection()->executeDirect("DROP TABLE LAMPS");
    page->startButton()->click();
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors[0].contains("LAMPS")) << prompts.errors[0].toStdString();
    // The port is compared with its state before the press, since a failed start must leave it as
    // it was.
    const auto expectStopped = [&](const QString& caption, bool portOpen) {
        EXPECT_EQ(page->startButton()->text(), caption);
        EXPECT_FALSE(page->session().isRunning());
        EXPECT_TRUE(page->stepList()->isEnabled() && page->viewWindowList()->isEnabled() &&
                    page->scrollList()->isEnabled());
        for (QAction* command : {window->newAction(), window->openAction(), window->communicationAction(),
                                 window->exportAction(), window->saveAsAction()})
            EXPECT_TRUE(command->isEnabled()) << command->objectName().toStdString();
        EXPECT_EQ(page->session().port()->isOpen(), portOpen);
    };
    expectStopped("&Start !", false);

    // A port that was open before the press stays open, and the next press fails the same way.
    page->session().port()->open();
    page->startButton()->click();
    EXPECT_EQ(prompts.errors.size(), 2);
    expectStopped("&Start !", true);
}

// The SN box counts characters, the column bytes: the start names the lamp whose number does not
// fit, and writes no lamps row at all, also for the lamps before it.
TEST_F(DataFileCommands, ASerialNumberTooLongForTheFileIsNamedBeforeAnythingIsWritten) {
    newFile("umlaut");
    TesterPage* page = window->activeTester();
    page->serialNumberEdit(1)->setText("LAMPE1");
    // Ü is one character but two bytes, so these ten characters take eleven bytes; lamp 1's valid
    // number shows that nothing is written before the check fails.
    page->serialNumberEdit(4)->setText("GLÜHLAMPE1");
    ASSERT_EQ(page->session().serialNumber(4).size(), 10);
    page->startButton()->click();
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors[0].startsWith("The serial number of lamp 4, \"GLÜHLAMPE1\", is too long"))
        << prompts.errors[0].toStdString();
    EXPECT_FALSE(page->session().isRunning());
    EXPECT_EQ(count(dataPath("umlaut"), "LAMPS"), 0);

    // Ten bytes fit, whatever they spell.
    page->serialNumberEdit(4)->setText("GLÜHLAMP1");
    page->startButton()->click();
    // Still one error: the second start raises nothing new.
    ASSERT_EQ(prompts.errors.size(), 1) << prompts.errors.join('\n').toStdString();
    EXPECT_TRUE(page->session().isRunning());
    page->startButton()->click();
    EXPECT_EQ(count(dataPath("umlaut"), "LAMPS"), 5);
    DbConnection look;
    look.setDatabase(dataPath("umlaut"));
    look.setCredentials(DbCredentials{"ORVANE", "quillbrow"});
    look.connectDatabase();
    DbQuery stored(&look);
    stored.setSql("SELECT SN FROM LAMPS WHERE CHANNEL IN (1, 4) ORDER BY CHANNEL");
    stored.open();
    EXPECT_EQ(stored.fieldAsText("SN"), "LAMPE1") << "without the blanks the column pads it with";
    stored.next();
    EXPECT_EQ(stored.fieldAsText("SN"), "GLÜHLAMP1");
}

// A port number above the board's four needs its entry in Config.ini, and the message says which.
TEST_F(DataFileCommands, AMissingPortLeavesEverythingAsItWas) {
    newFile("noport");
    TesterPage* page = window->activeTester();
    for (const quint16 number : {3, 9}) {
        // Cleared on each pass so each number is seen to raise exactly one error.
        prompts.errors.clear();
        page->session().port()->setComNumber(number);
        page->startButton()->click();
        ASSERT_EQ(prompts.errors.size(), 1);
        if (number == 9)
            EXPECT_TRUE(prompts.errors[0].startsWith("COM9 has no device: " + dir.filePath("Config.ini") +
                                                     " has no entry COM9 in its section [Ports]"))
                << prompts.errors[0].toStdString();
        EXPECT_EQ(page->startButton()->text(), "&Start !");
        EXPECT_FALSE(page->session().isRunning());
        EXPECT_TRUE(window->newAction()->isEnabled());
    }
    // Neither failed start wrote a lamps row.
    EXPECT_EQ(count(dataPath("noport"), "LAMPS"), 0);
}

// A file given at construction is attached to tester 1 when the window is shown, without becoming
// the menus' current file; a file that does not exist gives one error and the window stays up.
TEST_F(DataFileCommands, AFileOnTheCommandLineIsAttachedToTesterOneWhenShown) {
    newFile("cmd");
    closeWindow();
    window =
        std::make_unique<MainWindow>(dir.filePath("kandelo"), QStringList{dataPath("cmd")}, &prompts, &clock);
    window->show();
    ASSERT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
    TesterPage* page = window->tester(1);
    EXPECT_TRUE(page->session().connection()->isConnected());
    EXPECT_TRUE(page->startButton()->isEnabled());
    EXPECT_EQ(page->chart()->titleText(), dataPath("cmd"));
    EXPECT_TRUE(window->currentFile().isEmpty());

    closeWindow();
    window = std::make_unique<MainWindow>(dir.filePath("kandelo"), QStringList{dir.filePath("nothing.fdb")},
                                          &prompts, &clock);
    window->show();
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_FALSE(window->tester(1)->session().connection()->isConnected());
    EXPECT_TRUE(window->isVisible());
}

// The simulator sends a fixed number of lines with faults mixed in; its recordable() count of good
// lines is what SIGNALS must hold.
TEST_F(DataFileCommands, ARunRecordsEveryGoodLineOfAFaultyInstrumentAndNoBadOne) {
    Simulator faulty(LAMPSIM_PATH, {"--rate", "0", "--count", "400", "--paused", "--faults",
                                    "short,long,nonhex,extra,garbage,burst", "--fault-every", "4"});
    IniFile(dir.filePath("Config.ini")).writeString("Ports", "COM1", faulty.ptyPath());
    newFile("faulty");
    TesterPage* page = window->activeTester();
    page->startButton()->click();
    ASSERT_TRUE(page->session().isRunning());
    faulty.toggle();
    ASSERT_TRUE(faulty.waitForEnd(60000));
    // Makes sure some lines were bad, so the equal count below shows bad lines were dropped.
    ASSERT_LT(faulty.recordable(), faulty.sent());
    // The instrument's line goes away when the simulator ends: the page stops its run as if the
    // adapter had been pulled out, after every line that arrived was recorded.
    EXPECT_TRUE(waitUntil([&] { return !page->session().isRunning(); }, 10000));
    EXPECT_EQ(count(dataPath("faulty"), "SIGNALS"), faulty.recordable());
    EXPECT_EQ(prompts.errors, QStringList{"Instrument disconnectded: please check USB Cable"});
    EXPECT_FALSE(page->session().port()->isOpen());
    // The display is cleared once the instrument is gone.
    EXPECT_EQ(page->led(1)->text(), "");
}

// Rows that cannot be written are dropped one by one, but a run that loses row after row says so
// on its light, its tab and the status bar, until rows are recorded again.
TEST_F(DataFileCommands, ARunThatCannotRecordRaisesAnAlarmUntilRowsAreRecordedAgain) {
    // The Data folder is filled after the start so lamp rows are written but readings fail; a fast
    // simulator makes failed rows pile up quickly.
    FullDataFolder data(dir.filePath("Data"));
    Simulator fast(LAMPSIM_PATH, {"--line", kLine, "--rate", "200", "--paused"});
    IniFile(dir.filePath("Config.ini")).writeString("Ports", "COM1", fast.ptyPath());
    newFile("full");
    TesterPage* page = window->activeTester();
    page->startButton()->click();
    ASSERT_TRUE(page->session().isRunning());
    data.fill();
    fast.toggle();
    const auto alarmed = [&] { return page->statusLight()->alarm(); };
    ASSERT_TRUE(waitUntil(alarmed, 60000)) << "mounted: " << data.mounted();
    const QString alarm = window->statusBar()->alarmText();
    // The alarm names the test unit and counts lost readings; the tab carries an icon with the
    // same text as its tooltip.
    EXPECT_TRUE(alarm.startsWith("Test Unit 1: ")) << alarm.toStdString();
    EXPECT_TRUE(alarm.contains(" readings not recorded: ")) << alarm.toStdString();
    EXPECT_FALSE(window->tabBar()->tabIcon(0).isNull());
    EXPECT_EQ(window->tabBar()->tabToolTip(0), alarm);
    EXPECT_TRUE(prompts.errors.isEmpty()) << "no box interrupts the run";
    page->led(1)->setText("x");
    EXPECT_TRUE(waitUntil([&] { return page->led(1)->text() == "2100"; }, 5000)) << "the displays go on";

    // Once space is freed and rows are recorded again, the alarm clears from the light, the status
    // bar and the tab.
    data.release();
    EXPECT_TRUE(waitUntil([&] { return !alarmed(); }, 30000));
    EXPECT_TRUE(window->statusBar()->alarmText().isEmpty());
    EXPECT_TRUE(window->tabBar()->tabIcon(0).isNull());
    page->startButton()->click();
    fast.toggle();
    const int plotted = page->session().chartReadings().count(1);
    closeWindow();
    const qint64 recorded = count(dataPath("full"), "SIGNALS");
    EXPECT_GT(recorded, 0);
    // Rows dropped while the folder was full stay lost, so fewer rows are recorded than readings
    // plotted.
    EXPECT_LT(recorded, plotted) << "readings were lost while the folder was full";
}
