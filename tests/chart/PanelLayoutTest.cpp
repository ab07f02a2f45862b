/*
 * Checks that the main window stores the side-panel layout in Config.ini when it closes, restores
 * it at the next show, copes with a COUNT larger than the sections present, and writes no panel
 * sections on Exit. Each test builds windows through create, which gives them a path inside a
 * fresh temporary directory together with the scripted prompts and the fake clock, and then reads
 * the written file back through config. A window is destroyed at the end of its block before the
 * file is read, so what is checked is what the close left on disk.
 */
#include "FakeClock.h"
#include "ScriptedPrompts.h"

#include "app/MainWindow.h"
#include "app/TesterPage.h"
#include "util/IniFile.h"
#include "widgets/BandChart.h"
#include "widgets/ToolPanelTab.h"

#include <QAction>
#include <QFile>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class PanelLayout : public ::testing::Test {
protected:
    // Pointing XDG_DATA_HOME into the temporary directory makes the standard user data location
    // resolve there, so it goes away with the fixture.
    PanelLayout() { qputenv("XDG_DATA_HOME", dir.filePath("xdg").toLocal8Bit()); }

    std::unique_ptr<MainWindow> create() {
        return std::make_unique<MainWindow>(dir.filePath("kandelo"), QStringList(), &prompts, &clock);
    }
    void show(MainWindow& window) {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    static bool panelHidden(MainWindow& window, int n) {
        return window.tester(n)->sidePanel()->isPanelHidden(0);
    }
    // Opened afresh at each call, so it sees whatever the last closed window wrote.
    IniFile config() { return IniFile(dir.filePath("Config.ini")); }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
    FakeClock clock;
};

} // namespace

TEST_F(PanelLayout, WindowCloseWritesTheSharedSectionsAndTheNextShowRestoresThem) {
    {
        auto window = create();
        window->newTesterAction()->trigger();
        show(*window);
        // Only the second tester's panel is hidden, yet one section is written and both testers
        // come back hidden, so the section is shared by all testers.
        window->tester(2)->sidePanel()->setPanelHidden(0, true);
        window->close();
    }
    // Read only after the block ends, once the window has been closed and destroyed.
    const IniFile ini = config();
    EXPECT_EQ(ini.readInteger("AdvToolPanelTab1PANELS", "COUNT", -1), 1);
    const QString section = "AdvToolPanelTab1PANEL1";
    EXPECT_EQ(ini.readString(section, "NAME", ""), "AdvToolPanel5");
    EXPECT_EQ(ini.readInteger(section, "OPENWIDTH", -1), 210);
    EXPECT_TRUE(ini.readBool(section, "HIDDEN", false));
    EXPECT_FALSE(ini.readBool(section, "VISIBLE", true));
    EXPECT_TRUE(ini.readBool(section, "LOCKED", false));
    EXPECT_TRUE(ini.readBool(section, "DOCKED", false));
    for (const char* key : {"LEFT", "TOP", "WIDTH"})
        EXPECT_GE(ini.readInteger(section, key, -1), 0) << key;

    auto window = create();
    // The second tester is back straight after construction, but the hidden state only takes hold
    // when the window is shown.
    ASSERT_EQ(window->testerCount(), 2);
    EXPECT_FALSE(panelHidden(*window, 1));
    show(*window);
    EXPECT_TRUE(panelHidden(*window, 1));
    EXPECT_TRUE(panelHidden(*window, 2));
    // A tester added after start-up takes the stored hidden state as well.
    window->newTesterAction()->trigger();
    EXPECT_TRUE(panelHidden(*window, 3));
}

// The operator drags the edge between the chart and the side panel to read more of the grid; the
// width is kept under a key of its own, so the panel sections keep their meaning (OPENWIDTH is the
// panel's own width), and it comes back at the next start.
TEST_F(PanelLayout, TheOperatorWidensTheSidePanelAndTheNextShowRestoresTheWidth) {
    int widened = 0;
    {
        auto window = create();
        window->resize(1280, 800);
        show(*window);
        TesterPage* page = window->activeTester();
        ToolPanelTab* panel = page->sidePanel();
        QSplitter* splitter = page->findChild<QSplitter*>();
        ASSERT_NE(splitter, nullptr);
        const int before = panel->width();
        const int chartBefore = page->chart()->width();
        // The panel opens at 214 pixels by default.
        EXPECT_EQ(before, 214);
        QWidget* handle = splitter->handle(1);
        const QPoint grip = handle->rect().center();
        // A 150-pixel drag to the left on the splitter handle should move 150 pixels, within 2,
        // from the chart to the panel.
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip - QPoint(150, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip - QPoint(150, 0));
        widened = panel->width();
        EXPECT_NEAR(widened, before + 150, 2);
        EXPECT_NEAR(page->chart()->width(), chartBefore - 150, 2);
        // The window's width goes to the chart, not to the panel.
        window->resize(1400, 800);
        QCoreApplication::processEvents();
        EXPECT_EQ(panel->width(), widened);
        window->close();
    }
    const IniFile ini = config();
    // TABWIDTH carries the dragged width, while OPENWIDTH and WIDTH keep the panel's own 210.
    EXPECT_EQ(ini.readInteger("AdvToolPanelTab1PANELS", "TABWIDTH", -1), widened);
    EXPECT_EQ(ini.readInteger("AdvToolPanelTab1PANEL1", "OPENWIDTH", -1), 210);
    EXPECT_EQ(ini.readInteger("AdvToolPanelTab1PANEL1", "WIDTH", -1), 210);

    auto window = create();
    window->resize(1280, 800);
    show(*window);
    EXPECT_EQ(window->activeTester()->sidePanel()->width(), widened);
    // Hidden and shown again, it keeps the operator's width.
    window->activeTester()->sidePanel()->setPanelHidden(0, true);
    window->activeTester()->sidePanel()->showAllPanels();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->activeTester()->sidePanel()->width(), widened);
}

// COUNT is the file's claim: start-up reads the panel sections that are there and goes on.
TEST_F(PanelLayout, AHugePanelCountReadsOnlyTheSectionsThatExist) {
    QFile file(dir.filePath("Config.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // COUNT claims 2147483647 sections while only PANEL1 exists; start-up still has to apply that
    // one and open.
    file.write("[AdvToolPanelTab1PANELS]\nCOUNT=2147483647\n"
               "[AdvToolPanelTab1PANEL1]\nNAME=AdvToolPanel5\nHIDDEN=1\n");
    file.close();
    auto window = create();
    show(*window);
    EXPECT_TRUE(panelHidden(*window, 1));
}

TEST_F(PanelLayout, ExitWritesNoPanelSections) {
    auto window = create();
    show(*window);
    // Exit still writes the TestUnit section but none of the panel sections.
    window->exitAction()->trigger();
    EXPECT_FALSE(window->isVisible());
    const IniFile ini = config();
    EXPECT_TRUE(ini.sectionExists("TestUnit"));
    EXPECT_FALSE(ini.sectionExists("AdvToolPanelTab1PANELS"));
    EXPECT_FALSE(ini.sectionExists("AdvToolPanelTab1PANEL1"));
}
