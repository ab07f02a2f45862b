#include "FakeClock.h"
#include "ScriptedPrompts.h"

#include "app/TfrmMain.h"
#include "platform/BandChart.h"
#include "platform/SerialPort.h"
#include "platform/ToolPanelTab.h"
#include "tester/TfamLampTester.h"
#include "util/IniFile.h"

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

class MainWindow : public ::testing::Test {
protected:
    MainWindow() {
        // Keep the desktop registration inside the test's folder.
        qputenv("XDG_DATA_HOME", dir.filePath("xdg").toLocal8Bit());
    }
    void writeConfig(const QByteArray& text) {
        QFile file(dir.filePath("Config.ini"));
        file.open(QIODevice::WriteOnly);
        file.write(text);
    }
    std::unique_ptr<TfrmMain> create(const QStringList& parameters = {}) {
        return std::make_unique<TfrmMain>(dir.filePath("kandelo"), parameters, &prompts, &clock);
    }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
    FakeClock clock;
};

} // namespace

TEST_F(MainWindow, CreatesTheConfiguredNumberOfPagesAndShowsTheFirst) {
    const std::pair<QByteArray, int> cases[] = {
        {"", 1},
        {"[TestUnit]\nCount=3\n", 3},
        {"[TestUnit]\nCount=7\n", 4},
        {"[TestUnit]\nCount=0x2\n", 2},
        {"[TestUnit]\nCount=0\n", 1},
        {"[TestUnit]\nCount=-3\n", 1},
    };
    for (const auto& [config, pages] : cases) {
        writeConfig(config);
        auto frm = create();
        ASSERT_EQ(frm->testerCount(), pages) << config.toStdString();
        EXPECT_EQ(frm->TabSet1->count(), pages);
        EXPECT_EQ(frm->PageControl1->currentIndex(), 0);
        EXPECT_EQ(frm->TabSet1->currentIndex(), 0);
        EXPECT_EQ(frm->activeTester(), frm->tester(1));
        for (int n = 1; n <= pages; ++n) {
            EXPECT_EQ(frm->tester(n)->objectName(), QString("famLampTester%1").arg(n));
            EXPECT_EQ(frm->TabSet1->tabText(n - 1), QString("Test Unit %1").arg(n));
            QWidget* sheet = frm->PageControl1->widget(n - 1);
            EXPECT_EQ(sheet->objectName(), QString("TabSheet%1").arg(n));
            EXPECT_EQ(sheet->property("tag").toInt(), n);
            EXPECT_TRUE(frm->tester(n)->Stopped);
            EXPECT_FALSE(frm->tester(n)->btnStart->isEnabled());
        }
    }
}

TEST_F(MainWindow, AddNewTesterAddsAndSelectsUpToFourPages) {
    auto frm = create();
    frm->NewTester1->trigger();
    ASSERT_EQ(frm->testerCount(), 2);
    EXPECT_EQ(frm->activeTester()->objectName(), "famLampTester2");
    EXPECT_EQ(frm->TabSet1->currentIndex(), 1);
    frm->NewTester1Click();
    frm->NewTester1Click();
    frm->NewTester1Click();
    EXPECT_EQ(frm->testerCount(), 4);
    EXPECT_EQ(frm->TabSet1->count(), 4);
    EXPECT_EQ(frm->tester(5), nullptr);
    frm->TabSet1->setCurrentIndex(1);
    EXPECT_EQ(frm->activeTester(), frm->tester(2));
}

TEST_F(MainWindow, CreatesDataAndXlsOnlyWhenDataIsMissing) {
    { auto frm = create(); }
    EXPECT_TRUE(QDir(dir.filePath("Data")).exists());
    EXPECT_TRUE(QDir(dir.filePath("XLS")).exists());
    QDir(dir.filePath("XLS")).removeRecursively();
    { auto frm = create(); }
    EXPECT_FALSE(QDir(dir.filePath("XLS")).exists());
}

TEST_F(MainWindow, KeepsTheCommandLineFileAndTheExitRequest) {
    auto frm = create({"runs/rel.fdb", "/runs/a.fdb", "EXIT"});
    EXPECT_EQ(frm->fileToOpen(), "/runs/a.fdb");
    EXPECT_TRUE(frm->exitRequested());
    EXPECT_EQ(frm->AppDataPath(), dir.path() + "/");
    EXPECT_EQ(frm->DocDataPath(), frm->AppDataPath());
    EXPECT_TRUE(frm->currentFile().isEmpty());
}

TEST_F(MainWindow, RegistersTheDataFileTypeWithTheDesktop) {
    auto frm = create();
    QFile entry(dir.filePath("xdg/applications/kandelo-fdbfile.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(text.contains("Exec=\"" + dir.filePath("kandelo") + "\" %f")) << text.toStdString();
    EXPECT_TRUE(text.contains("MimeType=application/x-fdbfile;"));
    EXPECT_TRUE(text.contains("Icon=" + dir.filePath("fdbfileicon.ico")));
    QFile mime(dir.filePath("xdg/mime/packages/kandelo-fdbfile.xml"));
    ASSERT_TRUE(mime.open(QIODevice::ReadOnly));
    EXPECT_TRUE(mime.readAll().contains("<glob pattern=\"*.fdb\"/>"));
}

TEST_F(MainWindow, UnhidePanelFollowsTheActivePanelAndItsShortcutRunsTheMenuRuleFirst) {
    auto frm = create();
    frm->show();
    frm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    ToolPanelTab* panel = frm->activeTester()->AdvToolPanelTab1;
    frm->Tools1Click();
    EXPECT_FALSE(frm->UnhidePanel1->isEnabled());
    panel->setPanelHidden(0, true);
    // The item is still disabled from the last time the menu opened; the shortcut re-evaluates.
    QTest::keyClick(frm.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_FALSE(panel->isPanelHidden(0));
    frm->Tools1Click();
    EXPECT_FALSE(frm->UnhidePanel1->isEnabled());
}

TEST_F(MainWindow, AppliesEachTestersSettingsFromConfigIni) {
    writeConfig("[TestUnit]\nCount=2\n[setup2]\nport=70000\nDrawAll=0\nViewWindow=onehour\nStep=Bogus\n");
    auto frm = create();
    TfamLampTester* one = frm->tester(1);
    EXPECT_EQ(one->ApdComPort1->comNumber(), 0);
    EXPECT_TRUE(one->chbDrawAll->isChecked());
    EXPECT_EQ(one->cbxScroll->currentText(), "ThirtySeconds");
    TfamLampTester* two = frm->tester(2);
    EXPECT_EQ(two->ApdComPort1->comNumber(), 4464);
    EXPECT_FALSE(two->chbDrawAll->isChecked());
    EXPECT_FALSE(two->Chart1->drawAllPoints()) << "the check box's handler ran";
    EXPECT_TRUE(one->Chart1->drawAllPoints());
    EXPECT_EQ(two->cbxViewWindow->currentText(), "OneHour");
    EXPECT_EQ(two->cbxStep->currentIndex(), -1);
    EXPECT_DOUBLE_EQ(two->Step, 60 / 86400.0) << "an unselected list counts as its default";
}

TEST_F(MainWindow, ClosingSavesTheCountAndEveryTester) {
    writeConfig("[Setup3]\nPort=9\n");
    {
        auto frm = create();
        frm->NewTester1Click();
        frm->tester(2)->ApdComPort1->setComNumber(5);
        frm->tester(2)->cbxViewWindow->setCurrentText("SixHours");
        frm->close();
    }
    IniFile ini(dir.filePath("Config.ini"));
    EXPECT_EQ(ini.readInteger("TestUnit", "Count", 0), 2);
    EXPECT_EQ(ini.readInteger("Setup2", "Port", 0), 5);
    EXPECT_EQ(ini.readString("Setup2", "ViewWindow", ""), "SixHours");
    EXPECT_EQ(ini.readString("Setup1", "DrawAll", ""), "1");
    EXPECT_EQ(ini.readInteger("Setup3", "Port", 0), 9);
}

TEST_F(MainWindow, AConfigIniThatCannotBeWrittenIsReportedOnceAndTheWindowStillCloses) {
    // A folder where the file should be: reading gives the defaults, writing fails.
    QDir(dir.path()).mkdir("Config.ini");
    auto frm = create();
    frm->show();
    EXPECT_TRUE(frm->close());
    EXPECT_FALSE(frm->isVisible());
    EXPECT_EQ(prompts.errors, QStringList{"Unable to write to " + dir.filePath("Config.ini")});
    EXPECT_TRUE(frm->tester(1)->Stopped);
}
