/*
 * Drives the main window against a throwaway program folder and checks what it builds and what it
 * saves: how many tester pages Config.ini yields and how each page's settings come from it, the
 * Data and XLS folders, the command-line parameters, the desktop file-type registration, the Tools
 * menu's unhide rule, and what closing writes back. Each test builds the window through the
 * fixture. The fixture points it at a program path inside a temporary folder and hands it scripted
 * prompts and a fake clock, so the files these tests check stay in that folder.
 */
#include "FakeClock.h"
#include "ScriptedPrompts.h"

#include "acquisition/SerialPort.h"
#include "app/MainWindow.h"
#include "app/TesterPage.h"
#include "session/TesterSession.h"
#include "util/IniFile.h"
#include "widgets/BandChart.h"
#include "widgets/ToolPanelTab.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The window takes pointers to the prompts and the clock, so every window a test creates must be
// destroyed before the fixture's members are; the tests keep their windows in locals for that
// reason.
class MainWindowTest : public ::testing::Test {
protected:
    // This runs before any window is built, because constructing a window already writes the
    // registration files that the desktop test reads.
    MainWindowTest() {
        // Keep the desktop registration inside the test's folder.
        qputenv("XDG_DATA_HOME", dir.filePath("xdg").toLocal8Bit());
    }
    // Replaces Config.ini beside the program path with the given bytes. An empty array leaves an
    // empty file, which reads as all defaults.
    void writeConfig(const QByteArray& text) {
        QFile file(dir.filePath("Config.ini"));
        file.open(QIODevice::WriteOnly);
        file.write(text);
    }
    // The program path is a file name inside the temporary folder and need not exist. The window
    // derives its folders and Config.ini from it, as appDataPath shows below.
    std::unique_ptr<MainWindow> create(const QStringList& parameters = {}) {
        return std::make_unique<MainWindow>(dir.filePath("kandelo"), parameters, &prompts, &clock);
    }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
    FakeClock clock;
};

} // namespace

// Count is read as an integer, hex accepted, and held to one through four: 7 and the largest int
// give 4, 0x2 gives 2, and 0, -3 or a missing section give 1. Whatever the count, the first page
// is current and Start is off on every page.
TEST_F(MainWindowTest, CreatesTheConfiguredNumberOfPagesAndShowsTheFirst) {
    const std::pair<QByteArray, int> cases[] = {
        {"", 1},
        {"[TestUnit]\nCount=3\n", 3},
        {"[TestUnit]\nCount=7\n", 4},
        {"[TestUnit]\nCount=2147483647\n", 4},
        {"[TestUnit]\nCount=0x2\n", 2},
        {"[TestUnit]\nCount=0\n", 1},
        {"[TestUnit]\nCount=-3\n", 1},
    };
    for (const auto& [config, pages] : cases) {
        writeConfig(config);
        auto window = create();
        // This is an ASSERT so that a wrong count stops the case before the loop below indexes
        // pages that are not there.
        ASSERT_EQ(window->testerCount(), pages) << config.toStdString();
        EXPECT_EQ(window->tabBar()->count(), pages);
        EXPECT_EQ(window->pageStack()->currentIndex(), 0);
        EXPECT_EQ(window->tabBar()->currentIndex(), 0);
        // tester() counts from 1, while tab and stack indexes count from 0, hence the n - 1 below.
        EXPECT_EQ(window->activeTester(), window->tester(1));
        for (int n = 1; n <= pages; ++n) {
            EXPECT_EQ(window->tester(n)->objectName(), QString("testerPage%1").arg(n));
            EXPECT_EQ(window->tabBar()->tabText(n - 1), QString("Test Unit %1").arg(n));
            QWidget* sheet = window->pageStack()->widget(n - 1);
            EXPECT_EQ(sheet->objectName(), QString("testerSheet%1").arg(n));
            EXPECT_EQ(sheet->property("tag").toInt(), n);
            EXPECT_FALSE(window->tester(n)->session().isRunning());
            EXPECT_FALSE(window->tester(n)->startButton()->isEnabled());
        }
    }
}

// Triggering the action and calling addTester both add a page and make it current. Past four pages
// addTester adds nothing, so tester(5) is null. Selecting a tab makes its page the active tester.
TEST_F(MainWindowTest, AddNewTesterAddsAndSelectsUpToFourPages) {
    auto window = create();
    window->newTesterAction()->trigger();
    ASSERT_EQ(window->testerCount(), 2);
    EXPECT_EQ(window->activeTester()->objectName(), "testerPage2");
    EXPECT_EQ(window->tabBar()->currentIndex(), 1);
    window->addTester();
    window->addTester();
    window->addTester();
    EXPECT_EQ(window->testerCount(), 4);
    EXPECT_EQ(window->tabBar()->count(), 4);
    EXPECT_EQ(window->tester(5), nullptr);
    window->tabBar()->setCurrentIndex(1);
    EXPECT_EQ(window->activeTester(), window->tester(2));
}

// The folders are created only when Data is missing: the second window finds the Data folder left
// by the first one and does not bring back the removed XLS.
TEST_F(MainWindowTest, CreatesDataAndXlsOnlyWhenDataIsMissing) {
    { auto window = create(); }
    EXPECT_TRUE(QDir(dir.filePath("Data")).exists());
    EXPECT_TRUE(QDir(dir.filePath("XLS")).exists());
    QDir(dir.filePath("XLS")).removeRecursively();
    { auto window = create(); }
    EXPECT_FALSE(QDir(dir.filePath("XLS")).exists());
}

// Of the parameters, the absolute path becomes the file to open and the relative one is not kept;
// EXIT sets the exit request. Both data paths are the program's folder with a trailing slash, and
// nothing is open after construction.
TEST_F(MainWindowTest, KeepsTheCommandLineFileAndTheExitRequest) {
    auto window = create({"runs/rel.fdb", "/runs/a.fdb", "EXIT"});
    EXPECT_EQ(window->fileToOpen(), "/runs/a.fdb");
    EXPECT_TRUE(window->exitRequested());
    EXPECT_EQ(window->appDataPath(), dir.path() + "/");
    EXPECT_EQ(window->docDataPath(), window->appDataPath());
    EXPECT_TRUE(window->currentFile().isEmpty());
}

// Construction writes a desktop entry that runs the program with the file as %f, and a shared-mime
// package that maps *.fdb to application/x-fdbfile, both under the XDG_DATA_HOME the fixture set.
TEST_F(MainWindowTest, RegistersTheDataFileTypeWithTheDesktop) {
    auto window = create();
    QFile entry(dir.filePath("xdg/applications/kandelo-fdbfile.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(text.contains("Exec=\"" + dir.filePath("kandelo") + "\" %f")) << text.toStdString();
    EXPECT_TRUE(text.contains("MimeType=application/x-fdbfile;"));
    // The icon the build puts beside the program; the .ico of old was never there.
    EXPECT_TRUE(text.contains("Icon=" + dir.filePath("kandelo.svg")));
    QFile mime(dir.filePath("xdg/mime/packages/kandelo-fdbfile.xml"));
    ASSERT_TRUE(mime.open(QIODevice::ReadOnly));
    EXPECT_TRUE(mime.readAll().contains("<glob pattern=\"*.fdb\"/>"));
}

// The window must be active for the Ctrl+P click to reach its shortcut. updateToolsMenu sets the
// item's enabled state only when it is called, so hiding a panel afterwards leaves the item
// disabled. The shortcut unhides the panel anyway because it runs the same rule first, and once
// nothing is hidden the rule disables the item again.
TEST_F(MainWindowTest, UnhidePanelFollowsTheActivePanelAndItsShortcutRunsTheMenuRuleFirst) {
    auto window = create();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ToolPanelTab* panel = window->activeTester()->sidePanel();
    window->updateToolsMenu();
    EXPECT_FALSE(window->unhidePanelAction()->isEnabled());
    panel->setPanelHidden(0, true);
    // The item is still disabled from the last time the menu opened; the shortcut re-evaluates.
    QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_FALSE(panel->isPanelHidden(0));
    window->updateToolsMenu();
    EXPECT_FALSE(window->unhidePanelAction()->isEnabled());
}

// Section and key names match regardless of case ("setup2", "port", "onehour"). Port 70000 is kept
// modulo 65536: 70000 - 65536 = 4464. An unknown Step leaves the list with no selection, which the
// session reads as one minute, 60 / 86400 of a day. Tester 1 has no section, so it gets port 0,
// DrawAll on and a thirty-second scroll.
TEST_F(MainWindowTest, AppliesEachTestersSettingsFromConfigIni) {
    writeConfig("[TestUnit]\nCount=2\n[setup2]\nport=70000\nDrawAll=0\nViewWindow=onehour\nStep=Bogus\n");
    auto window = create();
    TesterPage* one = window->tester(1);
    EXPECT_EQ(one->session().port()->comNumber(), 0);
    EXPECT_TRUE(one->drawAllCheck()->isChecked());
    EXPECT_EQ(one->scrollList()->currentText(), "ThirtySeconds");
    TesterPage* two = window->tester(2);
    EXPECT_EQ(two->session().port()->comNumber(), 4464);
    EXPECT_FALSE(two->drawAllCheck()->isChecked());
    EXPECT_FALSE(two->chart()->drawAllPoints()) << "the check box's handler ran";
    EXPECT_TRUE(one->chart()->drawAllPoints());
    EXPECT_EQ(two->viewWindowList()->currentText(), "OneHour");
    EXPECT_EQ(two->stepList()->currentIndex(), -1);
    EXPECT_DOUBLE_EQ(two->session().stepSpan(), 60 / 86400.0) << "an unselected list counts as its default";
}

// Spans are in days: OneDay is 1, OneWeek 7, ThirtyDays 30 and SixHours 0.25. TwoWeeks is not in
// the scroll list, so that list stays unselected and the span falls back to thirty seconds, 30 /
// 86400.
TEST_F(MainWindowTest, TheLongSpansAndTheWholeTestComeBackFromConfigIni) {
    writeConfig("[TestUnit]\nCount=2\n[Setup1]\nViewWindow=WholeTest\nStep=OneDay\nScroll=OneWeek\n"
                "[Setup2]\nViewWindow=ThirtyDays\nStep=SixHours\nScroll=TwoWeeks\n");
    auto window = create();
    TesterPage* one = window->tester(1);
    EXPECT_EQ(one->viewWindowList()->currentText(), "WholeTest");
    EXPECT_TRUE(one->session().showsWholeTest());
    EXPECT_DOUBLE_EQ(one->session().stepSpan(), 1);
    EXPECT_DOUBLE_EQ(one->session().scrollSpan(), 7);
    TesterPage* two = window->tester(2);
    EXPECT_FALSE(two->session().showsWholeTest());
    EXPECT_DOUBLE_EQ(two->session().viewWindowSpan(), 30);
    EXPECT_DOUBLE_EQ(two->session().stepSpan(), 0.25);
    EXPECT_EQ(two->scrollList()->currentIndex(), -1) << "a value this program does not know";
    EXPECT_DOUBLE_EQ(two->session().scrollSpan(), 30 / 86400.0);
}

// Closing writes Count and one Setup section per page, defaults included, so DrawAll is written as
// "1". Setup3 belongs to no page once there are two, so its Port=9 is left as it was.
TEST_F(MainWindowTest, ClosingSavesTheCountAndEveryTester) {
    writeConfig("[Setup3]\nPort=9\n");
    {
        auto window = create();
        window->addTester();
        window->tester(2)->session().port()->setComNumber(5);
        window->tester(2)->viewWindowList()->setCurrentText("SixHours");
        window->tester(1)->viewWindowList()->setCurrentText("WholeTest");
        window->tester(1)->stepList()->setCurrentText("OneWeek");
        window->tester(1)->scrollList()->setCurrentText("SixHours");
        window->close();
    }
    IniFile ini(dir.filePath("Config.ini"));
    EXPECT_EQ(ini.readInteger("TestUnit", "Count", 0), 2);
    EXPECT_EQ(ini.readInteger("Setup2", "Port", 0), 5);
    EXPECT_EQ(ini.readString("Setup2", "ViewWindow", ""), "SixHours");
    EXPECT_EQ(ini.readString("Setup1", "ViewWindow", ""), "WholeTest");
    EXPECT_EQ(ini.readString("Setup1", "Step", ""), "OneWeek");
    EXPECT_EQ(ini.readString("Setup1", "Scroll", ""), "SixHours");
    EXPECT_EQ(ini.readString("Setup1", "DrawAll", ""), "1");
    EXPECT_EQ(ini.readInteger("Setup3", "Port", 0), 9);
}

// The noise before the first section the window owns is kept byte for byte. Ports -1 and 70000
// load as 65535 and 4464 after the 16-bit wrap, and both are written back as 0.
TEST_F(MainWindowTest, ClosingKeepsWhatIsNotTextAndWritesAnImpossiblePortAsNone) {
    QByteArray noise(4096, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251); // bytes of every kind, "[" and line breaks among them
    writeConfig(noise + "\n[Setup1]\nPort=-1\n[Setup2]\nPort=70000\n");
    {
        auto window = create();
        window->addTester();
        EXPECT_EQ(window->tester(1)->session().port()->comNumber(), 65535);
        EXPECT_EQ(window->tester(2)->session().port()->comNumber(), 4464);
        window->close();
    }
    QFile file(dir.filePath("Config.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    EXPECT_TRUE(written.startsWith(noise)) << "the bytes before the first section the window owns";
    IniFile ini(dir.filePath("Config.ini"));
    EXPECT_EQ(ini.readString("Setup1", "Port", ""), "0");
    EXPECT_EQ(ini.readString("Setup2", "Port", ""), "0");
}

// The window must report exactly one error naming the path, still close and hide, and leave the
// first page without a running session.
TEST_F(MainWindowTest, AConfigIniThatCannotBeWrittenIsReportedOnceAndTheWindowStillCloses) {
    // A folder where the file should be: reading gives the defaults, writing fails.
    QDir(dir.path()).mkdir("Config.ini");
    auto window = create();
    window->show();
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(prompts.errors, QStringList{"Unable to write to " + dir.filePath("Config.ini")});
    EXPECT_FALSE(window->tester(1)->session().isRunning());
}
