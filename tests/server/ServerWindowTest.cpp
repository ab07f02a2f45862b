#include "Isql.h"
#include "ScriptedPrompts.h"
#include "ServerFixture.h"
#include "Simulator.h"
#include "WaitUntil.h"

#include "app/LifeWindow.h"
#include "app/MainWindow.h"
#include "app/ServerFileDialog.h"
#include "app/TesterPage.h"
#include "datafile/DataFileName.h"
#include "datafile/DbTableModel.h"
#include "session/JournalingRecorder.h"
#include "session/TesterSession.h"
#include "widgets/BandChart.h"
#include "widgets/HtmlStatusBar.h"
#include "widgets/StatusLight.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// The window in a program folder of its own, tester 1 on "COM1" wired to a simulated instrument
// sending 20 lines a second once resumed, with files on a server of the test's own.
class ServerWindow : public ServerTest {
protected:
    ServerWindow() : m_sim(LAMPSIM_PATH, {"--rate", "20", "--paused"}) {
        qputenv("XDG_DATA_HOME", m_dir.filePath("xdg").toLocal8Bit());
        QFile config(configPath());
        config.open(QIODevice::WriteOnly);
        config.write(QString("[Ports]\nCOM1=%1\n[Setup1]\nPort=1\n").arg(m_sim.ptyPath()).toUtf8());
    }
    void openWindow() {
        m_window = std::make_unique<MainWindow>(m_dir.filePath("kandelo"), QStringList{}, &m_prompts);
        m_window->show();
    }
    void closeWindow() {
        m_window->close();
        m_window.reset();
    }
    QString configPath() const { return m_dir.filePath("Config.ini"); }
    QString journalFolder() const { return m_dir.filePath("Data"); }
    QStringList journals() const { return QDir(journalFolder()).entryList({"*.journal"}, QDir::Files); }
    // The server question answered with name.
    void answerServer(const QString& name) {
        m_prompts.dialogAnswers.push_back([name](QDialog& dialog) {
            auto& server = dynamic_cast<ServerFileDialog&>(dialog);
            server.nameBox()->setEditText(name);
            return int(QDialog::Accepted);
        });
    }
    // SIGNAL_TIME of every row in the file's own order, read by isql-fb.
    QList<double> recordedTimes(const QString& file) {
        QList<double> times;
        for (const QString& line :
             isql(file, "SELECT 'ROW', SIGNAL_TIME FROM SIGNALS;", kServerCredentials.password))
            if (line.startsWith("ROW"))
                times.append(line.mid(3).trimmed().toDouble());
        return times;
    }
    static int waitingIn(const QString& text) {
        const auto match = QRegularExpression("server unreachable, (\\d+) readings waiting").match(text);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }

    QTemporaryDir m_dir;
    Simulator m_sim;
    ScriptedPrompts m_prompts;
    std::unique_ptr<MainWindow> m_window;
};

} // namespace

// A run on a server file goes on through an outage: the page says how many readings wait, and
// once the server is back every reading is in the file, in order, and the journal is gone.
TEST_F(ServerWindow, aRunOutlivesAServerOutageAndLosesNoReading) {
    openWindow();
    const QString file = serverFile("run.fdb");
    m_prompts.textButtonPresses = {true};
    answerServer(file);
    m_window->newDataFile();
    ASSERT_TRUE(m_prompts.errors.isEmpty()) << m_prompts.errors.join('\n').toStdString();
    TesterPage* page = m_window->activeTester();
    EXPECT_EQ(page->chart()->titleText(), DataFileName::displayForm(file));

    page->startButton()->click();
    ASSERT_TRUE(m_prompts.errors.isEmpty()) << m_prompts.errors.join('\n').toStdString();
    m_sim.toggle();
    ASSERT_TRUE(waitUntil([&] { return page->session().chartReadings().count(1) >= 10; }, 10000));

    m_server.stop();
    QString statusSeen;
    ASSERT_TRUE(waitUntil(
        [&] {
            statusSeen = m_window->statusBar()->alarmText();
            return waitingIn(statusSeen) > 0;
        },
        20000));
    EXPECT_TRUE(statusSeen.startsWith("Test Unit 1: server unreachable, ")) << statusSeen.toStdString();
    EXPECT_TRUE(page->statusLight()->alarm());
    const int firstCount = waitingIn(statusSeen);
    // The count follows the readings while the server is away.
    ASSERT_TRUE(
        waitUntil([&] { return waitingIn(m_window->statusBar()->alarmText()) >= firstCount + 20; }, 10000));
    EXPECT_FALSE(journals().isEmpty());

    ASSERT_TRUE(m_server.start()) << m_server.problem().toStdString();
    ASSERT_TRUE(waitUntil(
        [&] { return !page->session().alarms().isActive(PageAlarms::Kind::ServerUnreachable); }, 30000))
        << m_window->statusBar()->alarmText().toStdString();
    EXPECT_FALSE(page->statusLight()->alarm());
    ASSERT_TRUE(
        waitUntil([&] { return page->session().chartReadings().count(1) >= firstCount + 40; }, 10000));
    page->startButton()->click();
    m_sim.toggle();
    const int readings = page->session().chartReadings().count(1);

    // Every reading plotted during the run is a row, once and in the order read (two lines read
    // within one millisecond share their time), also in the side grid.
    const QList<double> times = recordedTimes(file);
    EXPECT_EQ(times.size(), readings);
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    EXPECT_TRUE(waitUntil([&] { return page->gridModel()->rowCount() == readings; }, 5000))
        << page->gridModel()->rowCount() << " rows in the grid";
    EXPECT_TRUE(journals().isEmpty()) << journals().join(' ').toStdString();

    // The connection string is remembered; the login never shows up anywhere.
    QFile config(configPath());
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    const QString configText = QString::fromUtf8(config.readAll());
    EXPECT_TRUE(configText.contains("[Servers]\nServer1=" + file)) << configText.toStdString();
    for (const QString& shown : {configText, page->chart()->titleText(), statusSeen})
        EXPECT_FALSE(shown.contains(kServerCredentials.password)) << shown.toStdString();

    // The page's own attachment did not live through the outage; the next run starts all the same.
    page->startButton()->click();
    EXPECT_TRUE(m_prompts.errors.isEmpty()) << m_prompts.errors.join('\n').toStdString();
    EXPECT_TRUE(page->session().isRunning());
    page->startButton()->click();
    closeWindow();
    EXPECT_EQ(isql(file, "SELECT COUNT(*) FROM LAMPS;", kServerCredentials.password), QStringList{"10"});
}

// File > Open and File > New reach a server through the Server... choice, which offers the files
// chosen last, newest first; a file that is there already is refused as a local one is.
TEST_F(ServerWindow, serverChoiceOpensCreatesAndRemembers) {
    const QString existing = newDataFile("old.fdb");
    openWindow();
    FileDialogAnswer serverButton;
    serverButton.extraButtonChosen = true;
    m_prompts.fileAnswers = {serverButton};
    answerServer(existing);
    m_window->openDataFile();
    ASSERT_TRUE(m_prompts.errors.isEmpty()) << m_prompts.errors.join('\n').toStdString();
    EXPECT_EQ(m_prompts.fileDialogs.back().extraButton, "Server...");
    EXPECT_EQ(m_window->activeTester()->session().connection()->database(), existing);
    // Tools > Lamp Life reads the page's server file and names it as the operator knows it.
    isql(existing,
         "INSERT INTO LAMPS (CHANNEL, SN, TYPE) VALUES (1, 'S1', 'Hg'); "
         "INSERT INTO SIGNALS VALUES (46000, 1500, 1500, 1500, 1500, 1500); COMMIT;",
         kServerCredentials.password);
    m_window->lifeAction()->trigger();
    auto* life = m_window->findChild<LifeWindow*>();
    ASSERT_NE(life, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !life->reading(); }, 30000));
    ASSERT_TRUE(m_prompts.errors.isEmpty()) << m_prompts.errors.join('\n').toStdString();
    ASSERT_GE(life->table()->rowCount(), 1);
    EXPECT_EQ(life->table()->item(0, 0)->text(), DataFileName::displayForm(existing));
    life->close();

    const QString fresh = serverFile("fresh.fdb");
    QStringList offered;
    m_prompts.textButtonPresses = {true, true};
    m_prompts.dialogAnswers.push_back([&](QDialog& dialog) {
        auto& server = dynamic_cast<ServerFileDialog&>(dialog);
        for (int i = 0; i < server.nameBox()->count(); ++i)
            offered << server.nameBox()->itemText(i);
        server.nameBox()->setEditText(existing);
        return int(QDialog::Accepted);
    });
    answerServer("no server here");
    answerServer(fresh);
    m_window->newDataFile();
    EXPECT_EQ(offered, QStringList{existing});
    ASSERT_EQ(m_prompts.errors.size(), 2) << m_prompts.errors.join('\n').toStdString();
    EXPECT_EQ(m_prompts.errors[0], "The filename: " + DataFileName::displayForm(existing) +
                                       " Exists\n\rPlease specify a new filename");
    EXPECT_TRUE(m_prompts.errors[1].contains("names no file on a server"))
        << m_prompts.errors[1].toStdString();
    EXPECT_EQ(m_window->activeTester()->session().connection()->database(), fresh);
    EXPECT_TRUE(m_window->activeTester()->startButton()->isEnabled());
    closeWindow();
    EXPECT_EQ(
        isql(fresh, "SELECT COUNT(*) FROM SIGNALS; SELECT COUNT(*) FROM LAMPS;", kServerCredentials.password),
        (QStringList{"0", "0"}));

    // A server that cannot be reached: a clear message, nothing attached.
    const QString nowhere = "127.0.0.1/1:/srv/later.fdb";
    openWindow();
    m_prompts.errors.clear();
    m_prompts.textButtonPresses = {true};
    answerServer(nowhere);
    m_window->newAction()->trigger();
    ASSERT_EQ(m_prompts.errors.size(), 1);
    EXPECT_TRUE(m_prompts.errors[0].startsWith("The file /srv/later.fdb on 127.0.0.1:1 could not be created"))
        << m_prompts.errors[0].toStdString();
    EXPECT_TRUE(m_window->activeTester()->session().connection()->database().isEmpty());
    closeWindow();
    const QString config = [&] {
        QFile text(configPath());
        text.open(QIODevice::ReadOnly);
        return QString::fromUtf8(text.readAll());
    }();
    EXPECT_TRUE(config.contains(QString("Server1=%1\nServer2=%2\nServer3=%3").arg(nowhere, fresh, existing)))
        << config.toStdString();
}

// Readings a killed recorder left in its journal while the server was away are found at the next
// start, named, and written once the server answers.
TEST_F(ServerWindow, aJournalLeftByAKilledRecorderIsFoundAndWritten) {
    const QString file = newDataFile("killed.fdb");
    m_server.stop();
    QDir().mkpath(journalFolder());
    QProcess child;
    child.start(JOURNAL_CHILD, {file, JournalingRecorder::journalPath(journalFolder(), file), "1", "25"});
    ASSERT_TRUE(child.waitForReadyRead(30000));
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    child.waitForFinished(5000);

    openWindow();
    ASSERT_EQ(m_prompts.errors.size(), 1);
    EXPECT_TRUE(m_prompts.errors[0].contains(DataFileName::displayForm(file) + ": 25 readings"))
        << m_prompts.errors[0].toStdString();
    // The server is still away; the window goes on and the journal waits.
    QTest::qWait(1500);
    EXPECT_EQ(journals().size(), 1);

    ASSERT_TRUE(m_server.start()) << m_server.problem().toStdString();
    EXPECT_TRUE(waitUntil([&] { return journals().isEmpty(); }, 30000));
    EXPECT_EQ(recordedTimes(file).size(), 25);
    closeWindow();
}
