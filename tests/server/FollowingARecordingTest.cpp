// The window viewing a file on the server while the test records into it as another program
// would: the page shows the recording's state (newest values, time since the run began, a failing
// lamp, a silent instrument) with the page's alarms, and sends no notification of its own.
#include "ScriptedPrompts.h"
#include "ServerFixture.h"
#include "WaitUntil.h"

#include "app/MainWindow.h"
#include "app/RecordedFileView.h"
#include "app/TesterPage.h"
#include "datafile/DataFileFormat.h"
#include "datafile/RecordingClaim.h"
#include "session/TesterSession.h"
#include "util/Clock.h"
#include "util/DateTime.h"
#include "widgets/BandChart.h"
#include "widgets/HtmlStatusBar.h"
#include "widgets/LedNumber.h"
#include "widgets/StatusLight.h"

#include <QFile>
#include <QLabel>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <gtest/gtest.h>

namespace {

using Values = std::array<int, TesterSession::kLamps>;

// Day numbers of the readings: two runs two hours apart, the second still going on.
constexpr double kFirstRun = 46000.25;
constexpr double kSecondRun = kFirstRun + 2.0 / 24;

class FollowingARecording : public ServerTest {
protected:
    // Lamp failures count after 1 s, a silence after 2 s; every event goes to a command that writes
    // its name into a file, so that whatever reaches the notifications is seen.
    void writeConfig() {
        qputenv("XDG_DATA_HOME", m_dir.filePath("xdg").toLocal8Bit());
        QFile config(m_dir.filePath("Config.ini"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(QString("[LampLife]\nThreshold=100\nSettle=1\nGap=60\nSilence=2\n"
                             "[Notify]\nCommand=/bin/sh -c \"echo $KANDELO_EVENT >> %1\"\n")
                         .arg(eventsFile())
                         .toUtf8());
    }
    QString eventsFile() const { return m_dir.filePath("events.txt"); }
    QString eventsSent() const {
        QFile events(eventsFile());
        return events.open(QIODevice::ReadOnly) ? QString::fromUtf8(events.readAll()).trimmed() : QString();
    }
    static void record(DbConnection& writer, double time, const Values& values) {
        QString row = QString::number(time, 'f', 10);
        for (int value : values)
            row += ',' + QString::number(value);
        writer.executeDirect(QString("INSERT INTO SIGNALS VALUES (%1)").arg(row));
    }
    QString alarmText() const { return m_window->statusBar()->alarmText(); }
    QStringList ledTexts() const {
        QStringList texts;
        for (int lamp = 1; lamp <= TesterPage::kLamps; ++lamp)
            texts << m_page->led(lamp)->text();
        return texts;
    }

    QTemporaryDir m_dir;
    ScriptedPrompts m_prompts;
    SystemClock m_clock;
    std::unique_ptr<MainWindow> m_window;
    TesterPage* m_page = nullptr;
};

} // namespace

TEST_F(FollowingARecording, theViewerShowsTheRecordingsStateAndAlarmsWithoutNotifying) {
    writeConfig();
    const QString file = newDataFile("followed.fdb");
    const std::unique_ptr<DbConnection> writer = connectTo(file);
    DataFileFormat::insertLampRows(*writer, {"A1", "A2", "A3", "A4", "A5"}, kFirstRun);
    RecordingClaim::claim(*writer, "bench", "test recorder");
    for (int second = 0; second < 10; ++second)
        record(*writer, kFirstRun + second * DateTime::kSecond, {500, 500, 500, 500, 500});
    for (int second = 0; second < 4; ++second)
        record(*writer, kSecondRun + second * DateTime::kSecond, {510, 520, 530, 540, 550});
    record(*writer, kSecondRun + 4 * DateTime::kSecond, {1234, 20000, 7, 480, 99});

    m_window = std::make_unique<MainWindow>(m_dir.filePath("kandelo"), QStringList{"view", file}, &m_prompts,
                                            &m_clock);
    m_page = m_window->activeTester();
    int events = 0;
    QObject::connect(&m_page->session(), &TesterSession::eventRaised, [&events] { ++events; });
    m_window->show();
    ASSERT_TRUE(waitUntil([&] { return m_page->fileView()->isFollowing(); }, 30000))
        << m_prompts.errors.join('\n').toStdString();

    // The file's newest reading, and the time since its second run began.
    EXPECT_EQ(ledTexts(), QStringList({"1234", "2E4", "7", "480", "99"}));
    EXPECT_EQ(m_page->chart()->footText(), "00:00:04");
    EXPECT_FALSE(m_page->statusLight()->alarm());

    // Lamp 4 goes out for 2 s as the run goes on: the newest values, and the failure's alarm.
    for (int second = 5; second <= 7; ++second)
        record(*writer, kSecondRun + second * DateTime::kSecond, {510 + second, 520, 530, 0, 550});
    ASSERT_TRUE(waitUntil([&] { return m_page->led(1)->text() == "517"; }, 15000))
        << m_page->led(1)->text().toStdString();
    EXPECT_EQ(ledTexts(), QStringList({"517", "520", "530", "0", "550"}));
    EXPECT_EQ(m_page->chart()->footText(), "00:00:07");
    ASSERT_TRUE(waitUntil([&] { return alarmText().contains("failed at"); }, 5000))
        << alarmText().toStdString();
    EXPECT_TRUE(alarmText().startsWith("Test Unit 1: Lamp 4 (SN A4) failed at")) << alarmText().toStdString();
    EXPECT_TRUE(m_page->statusLight()->alarm());
    EXPECT_FALSE(m_window->tabBar()->tabIcon(0).isNull());
    EXPECT_TRUE(m_page->lifeLabel(4)->text().startsWith("FAILED "))
        << m_page->lifeLabel(4)->text().toStdString();

    // Nothing more comes while the run holds the file: the instrument is silent, until it sends again.
    ASSERT_TRUE(waitUntil([&] { return alarmText().contains("instrument silent for more than 2 s"); }, 10000))
        << alarmText().toStdString();
    EXPECT_TRUE(alarmText().contains("Lamp 4 (SN A4) failed at")) << "the failure waits for the operator";
    record(*writer, kSecondRun + 20 * DateTime::kSecond, {600, 600, 600, 0, 600});
    ASSERT_TRUE(waitUntil([&] { return !alarmText().contains("silent"); }, 10000))
        << alarmText().toStdString();
    EXPECT_EQ(m_page->chart()->footText(), "00:00:20");
    QTest::mouseClick(m_page->statusLight(), Qt::LeftButton);
    EXPECT_TRUE(alarmText().isEmpty()) << alarmText().toStdString();
    EXPECT_TRUE(m_window->tabBar()->tabIcon(0).isNull());

    // A file that nobody records into any more is quiet, not silent.
    RecordingClaim::release(*writer);
    QTest::qWait(4500);
    EXPECT_TRUE(alarmText().isEmpty()) << alarmText().toStdString();

    // The recorder sends the notifications; the viewer sent none, though the channel works.
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(eventsSent().isEmpty()) << eventsSent().toStdString();
    m_page->session().setAlarm(PageAlarms::Kind::ServerUnreachable, "server unreachable");
    EXPECT_TRUE(waitUntil([&] { return !eventsSent().isEmpty(); }, 20000));
    EXPECT_EQ(eventsSent().toStdString(), "server_unreachable");
    m_window->close();
}
