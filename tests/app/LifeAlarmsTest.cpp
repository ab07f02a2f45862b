#include "ScriptedPrompts.h"
#include "Simulator.h"
#include "WaitUntil.h"

#include "app/MainWindow.h"
#include "app/RecordedFileView.h"
#include "app/TesterPage.h"
#include "life/LampStateText.h"
#include "session/TesterSession.h"
#include "util/Clock.h"
#include "util/DateTime.h"
#include "util/IniFile.h"
#include "widgets/HtmlStatusBar.h"
#include "widgets/StatusLight.h"

#include <QAction>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

double wallClockNow() {
    return DateTime::fromQDateTime(QDateTime::currentDateTime());
}

// The main window on the real clock (the simulator's lamps fail and fall silent in real time),
// tester 1 on "COM1" wired to a simulator started with the given options, and a [LampLife]
// section that makes a failure count after one second.
class LifeAlarms : public ::testing::Test {
protected:
    // The simulator's clock starts when it is launched, so it is launched just before the run.
    void startWindow(const QStringList& simulatorOptions) {
        qputenv("XDG_DATA_HOME", dir.filePath("xdg").toLocal8Bit());
        QFile config(dir.filePath("Config.ini"));
        config.open(QIODevice::WriteOnly);
        config.write("[Setup1]\nPort=1\n[LampLife]\nThreshold=100\nSettle=1\nGap=60\nSilence=1\n");
        config.close();
        window = std::make_unique<MainWindow>(dir.filePath("kandelo"), QStringList{}, &prompts, &clock);
        prompts.textAnswers.push_back("life");
        window->newAction()->trigger();
        page = window->activeTester();
        for (int lamp = 1; lamp <= TesterPage::kLamps; ++lamp)
            page->serialNumberEdit(lamp)->setText(QString("A%1").arg(lamp));
        launchedAfter = wallClockNow();
        sim = std::make_unique<Simulator>(LAMPSIM_PATH, simulatorOptions);
        launchedBefore = wallClockNow();
        ASSERT_FALSE(sim->ptyPath().isEmpty());
        IniFile(dir.filePath("Config.ini")).writeString("Ports", "COM1", sim->ptyPath());
        page->startButton()->click();
        ASSERT_TRUE(page->session().isRunning()) << prompts.errors.join('\n').toStdString();
    }
    QString alarmText() const { return window->statusBar()->alarmText(); }

    QTemporaryDir dir;
    std::unique_ptr<Simulator> sim;
    double launchedAfter = 0;
    double launchedBefore = 0;
    ScriptedPrompts prompts;
    SystemClock clock;
    std::unique_ptr<MainWindow> window;
    TesterPage* page = nullptr;
};

} // namespace

TEST_F(LifeAlarms, AFailingLampIsShownWithItsTimeAndAlarmsUntilTheLightIsClicked) {
    startWindow({"--rate", "200", "--fail-lamp", "4", "--fail-after", "3"});
    ASSERT_TRUE(waitUntil([&] { return page->statusLight()->alarm(); }, 15000));
    const LampLife lamp = page->session().lampLife(4);
    ASSERT_EQ(lamp.state, LampState::Failed);
    // The first reading below the threshold came just after the simulator's third second (the
    // simulator and the page share a loaded machine: a second's leeway).
    EXPECT_GE(*lamp.failedAt, launchedAfter + 2.9 * DateTime::kSecond);
    EXPECT_LE(*lamp.failedAt, launchedBefore + 4 * DateTime::kSecond)
        << (*lamp.failedAt - launchedBefore) / DateTime::kSecond << " s after the launch";
    EXPECT_NEAR(*lamp.lifeSeconds, (*lamp.failedAt - page->session().timeStart()) / DateTime::kSecond, 1.0);

    EXPECT_EQ(page->lifeLabel(4)->text(), LampStateText::stateLine(lamp));
    EXPECT_TRUE(page->lifeLabel(4)->text().startsWith(
        "FAILED " + DateTime::formatTime(*lamp.failedAt, "yyyy-MM-dd hh:mm")));
    EXPECT_EQ(page->lifeLabel(4)->accessibleDescription(), page->lifeLabel(4)->text());
    EXPECT_TRUE(page->ledBlock(4)->styleSheet().contains("rgb(230, 20, 20)"));
    for (int lamp : {1, 2, 3, 5}) {
        EXPECT_TRUE(page->lifeLabel(lamp)->text().startsWith("burning ")) << lamp;
        EXPECT_FALSE(page->ledBlock(lamp)->styleSheet().contains("rgb(230, 20, 20)")) << lamp;
    }
    // The alarm and the light both say how the alarm ends.
    EXPECT_EQ(alarmText(), "Test Unit 1: " + LampStateText::failureAlarm(4, "A4", lamp) +
                               " (click the red light to acknowledge)");
    EXPECT_FALSE(window->tabBar()->tabIcon(0).isNull());
    EXPECT_TRUE(page->statusLight()->toolTip().contains("click the red light"))
        << page->statusLight()->toolTip().toStdString();
    EXPECT_EQ(page->statusLight()->accessibleDescription(), StatusLight::kAlarmToAcknowledge);

    // It stays while the lamp stays out, until the operator has seen it.
    QTest::qWait(600);
    EXPECT_TRUE(page->statusLight()->alarm());
    QTest::mouseClick(page->statusLight(), Qt::LeftButton);
    EXPECT_FALSE(page->statusLight()->alarm());
    EXPECT_TRUE(alarmText().isEmpty());
    EXPECT_TRUE(window->tabBar()->tabIcon(0).isNull());
    EXPECT_FALSE(page->statusLight()->toolTip().contains("click"))
        << page->statusLight()->toolTip().toStdString();
    QTest::qWait(600);
    EXPECT_FALSE(page->statusLight()->alarm()) << "an acknowledged failure does not come back";

    // The recorded file tells the same story after File > Open on a second page.
    page->startButton()->click();
    window->newTesterAction()->trigger();
    TesterPage* viewer = window->activeTester();
    ASSERT_NE(viewer, page);
    prompts.fileAnswers.push_back(FileDialogAnswer{dir.filePath("Data/life.fdb")});
    window->openAction()->trigger();
    ASSERT_TRUE(waitUntil([&] { return !viewer->fileView()->isReading(); }, 20000));
    ASSERT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
    for (int lamp = 1; lamp <= TesterPage::kLamps; ++lamp)
        EXPECT_EQ(viewer->lifeLabel(lamp)->text(), page->lifeLabel(lamp)->text()) << lamp;
    EXPECT_TRUE(viewer->ledBlock(4)->styleSheet().contains("rgb(230, 20, 20)"));
    EXPECT_FALSE(viewer->statusLight()->alarm()) << "a failure in a file that is only viewed is no alarm";
}

// Every line sent is recorded, so the silence shows only once the page has caught up: the rate is
// one a page recording into its file keeps up with on a loaded machine.
TEST_F(LifeAlarms, ASilentInstrumentRaisesItsAlarmUntilLinesComeAgainAndANewRunClearsAFailure) {
    startWindow({"--rate", "20", "--silent-after", "4", "--silent-for", "3", "--fail-after", "2"});
    ASSERT_TRUE(waitUntil([&] { return alarmText().contains("failed at"); }, 15000));
    ASSERT_TRUE(waitUntil([&] { return alarmText().contains("instrument silent for more than 1 s"); }, 15000))
        << alarmText().toStdString();
    EXPECT_TRUE(alarmText().startsWith("Test Unit 1: ")) << alarmText().toStdString();
    EXPECT_TRUE(page->statusLight()->alarm());
    ASSERT_TRUE(waitUntil([&] { return !alarmText().contains("silent"); }, 15000));
    EXPECT_TRUE(alarmText().contains("Lamp 4 (SN A4) failed at")) << "the failure waits for the operator";

    // Stopping ends a silence; a new run acknowledges the failure of the one before.
    page->startButton()->click();
    page->startButton()->click();
    ASSERT_TRUE(page->session().isRunning());
    EXPECT_TRUE(alarmText().isEmpty()) << alarmText().toStdString();
    EXPECT_FALSE(page->statusLight()->alarm());
    page->startButton()->click();
}
