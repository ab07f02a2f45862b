// The window after a run ended without Stop: the next start goes on with it into the same file,
// or leaves the tester stopped as Config.ini asks or as the machine allows.
#include "FakeClock.h"
#include "Isql.h"
#include "ScriptedPrompts.h"
#include "Simulator.h"
#include "app/MainWindow.h"
#include "app/TesterPage.h"
#include "datafile/DbConnection.h"
#include "session/Lab.h"
#include "session/RunRecord.h"
#include "session/TesterSession.h"
#include "util/DateTime.h"
#include "util/IniFile.h"
#include "widgets/HtmlStatusBar.h"

#include <QFile>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>

namespace {

// One field per lamp, with the same value for all five. The line below differs from it only in
// lamp 3's field.
const QString kBurning = "0834,0834,0834,0834,0834";
// Lamp 3 dark, the others burning.
const QString kLampThreeDark = "0834,0834,0000,0834,0834";

class RunResumeWindow : public ::testing::Test {
protected:
    // The paused simulator provides the pseudo-terminal that Config.ini names as COM1. The tests
    // feed readings to the session themselves through reading().
    RunResumeWindow() : sim(LAMPSIM_PATH, {"--line", kBurning, "--rate", "20", "--paused"}) {
        qputenv("XDG_DATA_HOME", dir.filePath("xdg").toLocal8Bit());
        // Starts from a config without extras and a clock at 10:00, so the gap times in the resume
        // message can be predicted.
        writeConfig(QString());
        clock.nowDays = DateTime::fromQDateTime(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    }
    // Truncate makes each call replace the previous config. COM1 points at the simulator unless a
    // device is given, and the extra text is appended after [Setup1].
    void writeConfig(const QString& extra, const QString& device = {}) {
        QFile config(dir.filePath("Config.ini"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write(QString("[Ports]\nCOM1=%1\n[Setup1]\nPort=1\n%2")
                         .arg(device.isEmpty() ? sim.ptyPath() : device, extra)
                         .toUtf8());
    }
    std::unique_ptr<MainWindow> openWindow() {
        auto window = std::make_unique<MainWindow>(dir.filePath("kandelo"), QStringList{}, &prompts, &clock);
        // Connected before the window is shown, so events raised while the run is resumed at
        // start-up are captured too.
        QObject::connect(&window->lab().session(1), &TesterSession::eventRaised,
                         [this](const TesterEvent& event) { events.push_back(event); });
        return window;
    }
    void reading(TesterSession& session, const QString& line) {
        // The clock moves one second before each reading, so 120 readings span 119 s of burn time.
        clock.nowDays = clock.nowDays + DateTime::kSecond;
        session.processReading(line);
    }
    // A run into a new file: lamp 3 burns a while and then fails; the window then closes without
    // Stop, as at a shutdown.
    void runUntilClosed() {
        auto window = openWindow();
        window->show();
        prompts.textAnswers.push_back("run1");
        window->newAction()->trigger();
        window->toggleRun(window->tester(1));
        ASSERT_TRUE(window->tester(1)->session().isRunning());
        TesterSession& session = window->tester(1)->session();
        for (int n = 0; n < 30; ++n)
            reading(session, kBurning);
        for (int n = 0; n < 90; ++n)
            reading(session, kLampThreeDark);
        session.checkLife();
        ASSERT_EQ(session.lampLife(3).state, LampState::Failed);
        window->close();
    }
    QString recordPath() const { return dir.filePath("Runs/tester-1.json"); }
    QString dataFile() const { return dir.filePath("Data/run1.fdb"); }

    QTemporaryDir dir;
    Simulator sim;
    ScriptedPrompts prompts;
    FakeClock clock;
    std::vector<TesterEvent> events;
};

} // namespace

TEST_F(RunResumeWindow, ARunClosedWithoutStopGoesOnIntoItsFileWithItsLampsAndTheirLife) {
    runUntilClosed();
    ASSERT_TRUE(RunRecord::read(recordPath()).has_value());
    const double closedAt = clock.nowDays;
    // Reopens one hour later, counted in days. The last reading came at 10:02:00, 120 s after
    // 10:00, so the reported gap runs from 10:02:00 to 11:02:00.
    clock.nowDays = closedAt + 1.0 / 24;

    // Only what the new start says: no run started, only the one interrupted and resumed.
    events.clear();
    auto window = openWindow();
    window->show();
    TesterSession& session = window->tester(1)->session();
    ASSERT_TRUE(session.isRunning()) << qPrintable(window->statusBar()->panelText());
    EXPECT_EQ(session.connection()->database(), dataFile());
    const QString said =
        HtmlStatusBar::plainMarkup("Test Unit 1: recording into " + dataFile() +
                                   " resumed; nothing was recorded from 2026-12-13 10:02:00 to "
                                   "2026-12-13 11:02:00");
    EXPECT_EQ(window->statusBar()->panelText(), said);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, TesterEvent::Kind::RunInterrupted);
    EXPECT_TRUE(
        events[0].text.endsWith("nothing was recorded from 2026-12-13 10:02:00 to 2026-12-13 11:02:00"))
        << qPrintable(events[0].text);
    EXPECT_EQ(events[1].kind, TesterEvent::Kind::RunResumed);

    // The lamp that failed before stays failed, and the hour without readings burnt nothing.
    EXPECT_EQ(session.lampLife(3).state, LampState::Failed);
    const double burnBefore = session.lampLife(1).burnSeconds;
    // Lamp 1 burned through 120 readings one second apart, which gives about 119 s.
    EXPECT_NEAR(burnBefore, 119, 1);
    for (int n = 0; n < 10; ++n)
        reading(session, kBurning);
    // The hour-long gap before the first of these readings adds no burn time, so ten readings a
    // second apart add about nine seconds.
    EXPECT_NEAR(session.lampLife(1).burnSeconds, burnBefore + 9, 0.5);
    EXPECT_EQ(session.lampLife(3).state, LampState::Failed);

    // Stop ends the run for good: nothing is resumed at the next start.
    window->toggleRun(window->tester(1));
    EXPECT_FALSE(QFile::exists(recordPath()));
    window->close();
    window.reset();
    // Five lamp rows, and 130 signal rows: 120 readings before the close plus 10 after the resume.
    EXPECT_EQ(isql(dataFile(), "SELECT COUNT(*) FROM LAMPS; SELECT COUNT(*) FROM SIGNALS;"),
              (QStringList{"5", "130"}));
}

TEST_F(RunResumeWindow, TheTesterStaysStoppedWhenConfigIniOrTheOperatorSaysSoOrThePortIsGone) {
    struct Case {
        QString config;
        QString device;
        std::deque<bool> answers;
        QString said;
        bool recordKept;
    } cases[] = {
        {"[Resume]\nRuns=Never\n", {}, {}, "[Resume] Runs=Never in Config.ini", false},
        {"[Resume]\nRuns=Ask\n", {}, {false}, "not resumed at the operator's choice", false},
        {"", "/nonexistent/tty", {}, "port COM1 has no device", true},
    };
    runUntilClosed();
    // Keeps the record's bytes, because each case below may delete the file and the next case
    // needs it restored.
    const QByteArray record = [&] {
        QFile file(recordPath());
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    for (const Case& c : cases) {
        QFile file(recordPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(record);
        file.close();
        writeConfig(c.config, c.device);
        // Only the Ask case scripts an answer. The other cases must finish without any question,
        // which the count check below confirms.
        prompts.confirmAnswers = c.answers;
        prompts.confirmations.clear();
        auto window = openWindow();
        window->show();
        EXPECT_FALSE(window->tester(1)->session().isRunning()) << qPrintable(c.config);
        EXPECT_EQ(window->statusBar()->panelText(),
                  HtmlStatusBar::plainMarkup(
                      "Test Unit 1: the run that ended without Stop was not resumed: " + c.said));
        EXPECT_EQ(prompts.confirmations.size(), c.answers.size());
        if (!c.answers.empty())
            EXPECT_TRUE(prompts.confirmations.first().contains("Test Unit 1: " + dataFile()));
        EXPECT_EQ(QFile::exists(recordPath()), c.recordKept) << qPrintable(c.config);
        window->close();
    }
    // Still five lamp rows, so none of the cases added lamps to the file.
    EXPECT_EQ(isql(dataFile(), "SELECT COUNT(*) FROM LAMPS;"), QStringList{"5"});
}

TEST_F(RunResumeWindow, AShutdownWhileTheQuestionWaitsKeepsTheRunsForTheNextStart) {
    runUntilClosed();
    writeConfig("[Resume]\nRuns=Ask\n");
    MainWindow* shown = nullptr;
    // SIGTERM reaches the window as closeWhenFree, which answers an open question as cancelled.
    prompts.onConfirm = [&](const QString&) { shown->closeWhenFree(); };
    prompts.confirmAnswers = {false};
    auto window = openWindow();
    shown = window.get();
    window->show();
    EXPECT_EQ(prompts.confirmations.size(), 1);
    EXPECT_FALSE(window->tester(1)->session().isRunning());
    // The run stays stopped, but its record survives for the next start.
    EXPECT_TRUE(RunRecord::read(recordPath()).has_value());
    window->close();
}
