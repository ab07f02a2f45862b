#include "FakeClock.h"
#include "ScriptedPrompts.h"

#include "app/TfrmMain.h"
#include "platform/ToolPanelTab.h"
#include "tester/TfamLampTester.h"
#include "util/IniFile.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class PanelLayout : public ::testing::Test {
protected:
    PanelLayout() { qputenv("XDG_DATA_HOME", dir.filePath("xdg").toLocal8Bit()); }

    std::unique_ptr<TfrmMain> create() {
        return std::make_unique<TfrmMain>(dir.filePath("kandelo"), QStringList(), &prompts, &clock);
    }
    void show(TfrmMain& frm) {
        frm.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
    }
    static bool panelHidden(TfrmMain& frm, int n) {
        return frm.tester(n)->AdvToolPanelTab1->isPanelHidden(0);
    }
    IniFile config() { return IniFile(dir.filePath("Config.ini")); }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
    FakeClock clock;
};

} // namespace

TEST_F(PanelLayout, WindowCloseWritesTheSharedSectionsAndTheNextShowRestoresThem) {
    {
        auto frm = create();
        frm->NewTester1->trigger();
        show(*frm);
        frm->tester(2)->AdvToolPanelTab1->setPanelHidden(0, true);
        frm->close();
    }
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

    auto frm = create();
    ASSERT_EQ(frm->testerCount(), 2);
    EXPECT_FALSE(panelHidden(*frm, 1));
    show(*frm);
    EXPECT_TRUE(panelHidden(*frm, 1));
    EXPECT_TRUE(panelHidden(*frm, 2));
    frm->NewTester1->trigger();
    EXPECT_TRUE(panelHidden(*frm, 3));
}

TEST_F(PanelLayout, ExitWritesNoPanelSections) {
    auto frm = create();
    show(*frm);
    frm->Exit1->trigger();
    EXPECT_FALSE(frm->isVisible());
    const IniFile ini = config();
    EXPECT_TRUE(ini.sectionExists("TestUnit"));
    EXPECT_FALSE(ini.sectionExists("AdvToolPanelTab1PANELS"));
    EXPECT_FALSE(ini.sectionExists("AdvToolPanelTab1PANEL1"));
}
