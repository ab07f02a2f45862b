/*
 * Exercises the window's Open command and the paths around it, on data files built directly with
 * the database engine. The tests cover which readings and serial numbers reach a page, how the
 * shown time range is set, what is reported for files that cannot be read or cannot take a run,
 * exporting the template report, and cancelling a read that runs on its own thread. The fixture
 * owns one window and follows its active page. open() queues the file dialog's answer, triggers
 * Open and waits until the page's file view stops reading, so the checks after it see the final
 * state. Tests that need a page mid-read trigger Open themselves and poll instead.
 */
#include "DataFiles.h"
#include "FakeClock.h"
#include "LineBreakKeys.h"
#include "ScriptedPrompts.h"

#include "app/MainWindow.h"
#include "app/RecordedFileView.h"
#include "app/TesterPage.h"
#include "datafile/DbConnection.h"
#include "session/TesterSession.h"
#include "util/DateTime.h"
#include "widgets/BandChart.h"
#include "widgets/BandGraph.h"
#include "widgets/FileViewStrip.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// The members are declared so that the window is destroyed before the prompts and the clock it
// points to, and before the temporary folder that holds its files.
class OpenCommand : public ::testing::Test {
protected:
    OpenCommand() {
        qputenv("XDG_DATA_HOME", dir.filePath("xdg").toLocal8Bit());
        // The window is built after XDG_DATA_HOME is set, so its desktop registration lands inside
        // the test folder.
        window = std::make_unique<MainWindow>(dir.filePath("kandelo"), QStringList{}, &prompts, &clock);
        // page is the page that was active at construction; a test that replaces the window must
        // reset it.
        page = window->activeTester();
    }
    // A data file made with the engine directly, holding what the statements insert.
    QString makeFile(const QString& name, const QStringList& statements, bool withLamps = true) {
        // Files go into the window's Data folder, which is also where Open's dialog starts, as the
        // first test checks.
        const QString path = dir.filePath("Data/" + name + ".fdb");
        const std::unique_ptr<DbConnection> connection = createAttachedDataFile(path);
        // Without LAMPS the file holds readings only, which is the no-serial-numbers case.
        if (!withLamps)
            connection->executeDirect("DROP TABLE LAMPS");
        for (const QString& statement : statements)
            connection->executeDirect(statement);
        return path;
    }
    // Open, and wait until its reading thread has handed every reading to the page.
    void open(const QString& path) {
        // The queued answer is taken by the next file dialog, so the dialog never waits for input.
        prompts.fileAnswers.push_back(FileDialogAnswer{path, 0});
        window->openAction()->trigger();
        // The wait is capped at twenty seconds; reaching the cap fails the test instead of letting
        // it hang.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page->fileView()->isReading(); }, 20000));
    }
    // Returns a lamp's series as (time, value) pairs, in the series' own key order, after forcing
    // a repaint.
    QList<QPointF> points(int lamp) const {
        QList<QPointF> result;
        page->chart()->repaintNow();
        for (auto it = page->chart()->series(lamp)->data()->constBegin();
             it != page->chart()->series(lamp)->data()->constEnd(); ++it)
            result.append({it->key, it->value});
        return result;
    }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
    FakeClock clock;
    std::unique_ptr<MainWindow> window;
    TesterPage* page = nullptr;
};

} // namespace

// Only the last LAMPS row per channel counts, so channel 1 ends with B1 rather than A1. Channels 7
// and NULL match no edit and are ignored, and channels 3 and 4, with no rows, keep OLD. Readings
// appear in time order whatever the row order.
TEST_F(OpenCommand, ShowsEveryReadingAndTheLastSerialNumberOfEachChannel) {
    for (int lamp = 1; lamp <= 5; ++lamp)
        page->serialNumberEdit(lamp)->setText("OLD");
    const QString path = makeFile("two-runs", {"INSERT INTO LAMPS VALUES (1, 'A1', 'Hg', 45000)",
                                               "INSERT INTO LAMPS VALUES (2, 'A2', 'Hg', 45000)",
                                               "INSERT INTO LAMPS VALUES (1, 'B1', 'Hg', 45001)",
                                               "INSERT INTO LAMPS VALUES (7, 'SEVEN', 'Hg', 45001)",
                                               "INSERT INTO LAMPS VALUES (NULL, 'NONE', 'Hg', 45001)",
                                               "INSERT INTO LAMPS VALUES (5, 'B5', 'Hg', 45001)",
                                               "INSERT INTO SIGNALS VALUES (45000.5, 1, 2, 3, NULL, 5)",
                                               "INSERT INTO SIGNALS VALUES (45000.25, 10, 20, 30, 40, 50)"});
    open(path);
    ASSERT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
    // The dialog opened on the Data folder.
    EXPECT_EQ(prompts.fileDialogs.at(0).directory, dir.filePath("Data"));
    EXPECT_EQ(window->currentFile(), path);
    EXPECT_FALSE(page->startButton()->isEnabled()) << "an opened file is for viewing";
    EXPECT_EQ(page->chart()->titleText(), path);
    QStringList serials;
    for (int lamp = 1; lamp <= 5; ++lamp)
        serials.append(page->serialNumberEdit(lamp)->text());
    EXPECT_EQ(serials, (QStringList{"B1", "A2", "OLD", "OLD", "B5"}));
    // The 45000.5 row was inserted first but is shown second, and its NULL for lamp 4 shows as 0.
    EXPECT_EQ(points(4), (QList<QPointF>{{45000.25, 40}, {45000.5, 0}}));
    EXPECT_EQ(points(1).size(), 2);
    // The window starts at the earliest reading, not at the first row.
    EXPECT_DOUBLE_EQ(page->session().timeStart(), 45000.25);
    // The window spans one view window from the earliest reading.
    EXPECT_DOUBLE_EQ(page->session().timeEnd(), 45000.25 + page->session().viewWindowSpan());
    EXPECT_DOUBLE_EQ(page->chart()->timeRange().lower, 45000.25);

    // New on the same page attaches a fresh file and enables Start again.
    prompts.textAnswers.push_back(QString("fresh"));
    window->newDataFile();
    EXPECT_TRUE(page->startButton()->isEnabled());
}

// With no readings the range starts at 0 and spans one view window. With no LAMPS table, the
// serial number typed on the page stays.
TEST_F(OpenCommand, AnEmptyFileAndAFileWithoutLampsAreFine) {
    page->serialNumberEdit(2)->setText("KEEP");
    open(makeFile("empty", {}, false));
    ASSERT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
    EXPECT_EQ(page->session().chartReadings().count(1), 0);
    EXPECT_EQ(page->serialNumberEdit(2)->text(), "KEEP");
    EXPECT_DOUBLE_EQ(page->session().timeStart(), 0.0);
    EXPECT_DOUBLE_EQ(page->chart()->timeRange().upper, page->session().viewWindowSpan());
}

TEST_F(OpenCommand, WholeTestShowsTheFileFromItsFirstToItsLastReading) {
    page->viewWindowList()->setCurrentText("WholeTest");
    // setCurrentText alone does not emit activated, so the signal is raised by hand to run the
    // page's handler as a user's choice would.
    emit page->viewWindowList()->activated(page->viewWindowList()->currentIndex());
    // Rows out of time order: the earliest comes last.
    open(makeFile("days", {"INSERT INTO SIGNALS VALUES (45001.5, 1, 2, 3, 4, 5)",
                           "INSERT INTO SIGNALS VALUES (45003.75, 1, 2, 3, 4, 5)",
                           "INSERT INTO SIGNALS VALUES (45000.25, 1, 2, 3, 4, 5)"}));
    ASSERT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
    const TesterSession& session = page->session();
    // The start is the earliest reading, 45000.25. The end lies at or after the last reading,
    // 45003.75, by less than one scroll span, and the chart's range follows both.
    EXPECT_DOUBLE_EQ(session.timeStart(), 45000.25);
    EXPECT_GE(session.timeEnd(), 45003.75);
    EXPECT_LT(session.timeEnd(), 45003.75 + session.scrollSpan());
    EXPECT_DOUBLE_EQ(page->chart()->timeRange().lower, 45000.25);
    EXPECT_DOUBLE_EQ(page->chart()->timeRange().upper, session.timeEnd());
    EXPECT_EQ(points(1).size(), 3);
}

// A nullopt answer is a cancelled dialog: the current file, its reading and its connection all
// stay.
TEST_F(OpenCommand, CancelChangesNothing) {
    open(makeFile("first", {"INSERT INTO SIGNALS VALUES (45000.5, 1, 2, 3, 4, 5)"}));
    prompts.fileAnswers.push_back(std::nullopt);
    window->openDataFile();
    EXPECT_EQ(window->currentFile(), dir.filePath("Data/first.fdb"));
    EXPECT_EQ(page->session().chartReadings().count(1), 1);
    EXPECT_TRUE(page->session().connection()->isConnected());
}

// A file that is not a database is reported once. The page keeps showing the good file's reading
// and keeps its name as the current file, though the old connection is closed. A file without
// SIGNALS then gives a second error with the stated text and leaves Start off.
TEST_F(OpenCommand, FilesThatCannotBeShownReportTheEnginesMessage) {
    const QString good = makeFile("good", {"INSERT INTO SIGNALS VALUES (45000.5, 1, 2, 3, 4, 5)"});
    open(good);
    const QString noDatabase = dir.filePath("Data/text.fdb");
    QFile file(noDatabase);
    file.open(QIODevice::WriteOnly);
    file.write("not a database");
    file.close();
    open(noDatabase);
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_FALSE(page->session().connection()->isConnected()) << "the previous file was let go";
    EXPECT_EQ(window->currentFile(), good);
    EXPECT_EQ(page->session().chartReadings().count(1), 1);

    // Built through makeFile, so it is a real database with only SIGNALS missing.
    const QString noSignals = makeFile("nosignals", {"DROP TABLE SIGNALS"});
    open(noSignals);
    ASSERT_EQ(prompts.errors.size(), 2);
    EXPECT_TRUE(prompts.errors[1].startsWith("This is not a Kandelo data file: table SIGNALS is missing."))
        << prompts.errors[1].toStdString();
    EXPECT_EQ(window->currentFile(), good);
    EXPECT_FALSE(page->startButton()->isEnabled()) << "no run into a file that failed to open";
}

// A file whose readings' pages were overwritten attaches and fails only while it is read: the
// message names the file before the engine's account.
TEST_F(OpenCommand, ADamagedFileIsNamedInPlainWords) {
    // A hundred thousand rows, one second apart (46000.5 + i / 86400), make a file with many pages
    // beyond the system tables.
    const QString damaged = makeFile(
        "damaged", {"EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 100000) DO BEGIN INSERT INTO "
                    "SIGNALS VALUES (46000.5 + :i / 86400e0, 200, 200, 200, 200, 200); i = i + 1; END END"});
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The file is taken as 16384-byte pages. Inside this block, this local page hides the
        // fixture's page pointer.
        const qint64 page = 16384;
        const qint64 pages = file.size() / page;
        ASSERT_GT(pages, 100);
        // The header, page inventory and system tables come first and stay, so the file attaches.
        for (qint64 index = pages / 2; index < pages - 2; ++index) {
            // With 200 pages, for example, the loop overwrites indexes 100 through 197 and leaves
            // the last two pages intact.
            ASSERT_TRUE(file.seek(index * page));
            file.write(QByteArray(page, char(0x5a)));
        }
    }
    open(damaged);
    // The file attaches, so the failure comes during the read. It is reported once, and the
    // message names the file first.
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(
        prompts.errors[0].startsWith(QString("The data file %1 could not be read to the end.\n\nThe data "
                                             "file is damaged")
                                         .arg(damaged)))
        << prompts.errors[0].toStdString();
}

// A file named on the command line that cannot take a run's rows is attached for viewing: Start
// stays off and the operator reads what is wrong with it.
TEST_F(OpenCommand, ACommandLineFileThatCannotTakeARunIsForViewingOnly) {
    struct Case {
        const char* name;
        QStringList statements;
        QString problem;
        bool viewOnly; // attached for viewing, rather than failing to open
    };
    // The first two files can still be shown, so they open for viewing with the problem stated in
    // the message. The file without SIGNALS fails to open outright. The intact file opens with
    // Start on and no message.
    const Case cases[] = {
        {"nosignal3", {"ALTER TABLE SIGNALS DROP SIGNAL_3"}, "Table SIGNALS has no column SIGNAL_3.", true},
        {"textlamps",
         {"ALTER TABLE LAMPS DROP CHANNEL", "ALTER TABLE LAMPS ADD CHANNEL DATE"},
         "Column CHANNEL of table LAMPS is DATE, where Kandelo writes INTEGER.",
         true},
        {"nosignals",
         {"DROP TABLE SIGNALS"},
         "This is not a Kandelo data file: table SIGNALS is missing.",
         false},
        {"fine", {}, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = makeFile(c.name, c.statements);
        // Errors left from the previous case are dropped, so each case counts only its own.
        prompts.errors.clear();
        // Passing the path as the only parameter is what opens the file here; no Open command is
        // triggered, and the checks run after show().
        MainWindow started(dir.filePath("kandelo"), QStringList{path}, &prompts, &clock);
        started.show();
        TesterPage* first = started.tester(1);
        // Start is on exactly when the case lists no problem.
        EXPECT_EQ(first->startButton()->isEnabled(), c.problem.isEmpty());
        if (c.problem.isEmpty()) {
            EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
            continue;
        }
        ASSERT_EQ(prompts.errors.size(), 1);
        EXPECT_TRUE(prompts.errors[0].contains(c.problem)) << prompts.errors[0].toStdString();
        if (c.viewOnly) {
            EXPECT_TRUE(prompts.errors[0].startsWith("This data file is open for viewing only"))
                << prompts.errors[0].toStdString();
        }
    }
}

// Export needs the templates beside the program, whose folder here is the test folder. Each of the
// two targets is chosen through a queued dialog answer and written by a long command.
TEST_F(OpenCommand, TheTemplateReportOfTheShownFileIsWritten) {
    open(makeFile("report", {"INSERT INTO LAMPS VALUES (1, 'A1', 'Hg', 45000)",
                             "INSERT INTO SIGNALS VALUES (45000.5, 1, 2, 3, 4, 5)"}));
    // The build puts the templates beside the program; this program folder is the test's own.
    for (const QString name : {"Chart.template.xlsx", "Chart.template.xls"})
        ASSERT_TRUE(QFile::copy(KANDELO_PROGRAM_DIR "/" + name, dir.filePath(name)));
    for (const QString name : {"report.xlsx", "report.xls"}) {
        const QString target = dir.filePath("XLS/" + name);
        prompts.fileAnswers.push_back(FileDialogAnswer{target, 0});
        window->exportTemplateAction()->trigger();
        // The export is awaited for up to a minute, until longCommandRunning turns false.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->longCommandRunning(); }, 60000));
        EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
        EXPECT_TRUE(QFile::exists(target)) << name.toStdString();
    }
}

// The rows are read on a thread of their own: the page shows the first of them, with the
// progress, while the rest are still being read, and Cancel gives the page back what it showed.
TEST_F(OpenCommand, CancelDuringTheReadGivesThePageBackItsFile) {
    // Three hundred thousand readings, one second apart, make the read last long enough to be
    // caught and cancelled midway.
    const QString big =
        makeFile("big", {"EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 300000) DO "
                         "BEGIN INSERT INTO SIGNALS VALUES (46000 + :i / 86400.0, 1, 2, 3, 4, "
                         "5); i = i + 1; END END",
                         "INSERT INTO LAMPS VALUES (1, 'BIG', 'Hg', 45000)"});
    const QString small = makeFile("small", {"INSERT INTO SIGNALS VALUES (45000.5, 1, 2, 3, 4, 5)",
                                             "INSERT INTO LAMPS VALUES (1, 'A1', 'Hg', 45000)"});
    // First from a page that showed a file, then from a fresh page that had none.
    for (const bool hadFile : {true, false}) {
        SCOPED_TRACE(hadFile ? "a file before" : "no file before");
        if (hadFile) {
            open(small);
        } else {
            window = std::make_unique<MainWindow>(dir.filePath("kandelo"), QStringList{}, &prompts, &clock);
            page = window->activeTester();
            page->serialNumberEdit(1)->setText("TYPED");
        }
        const QString serialBefore = page->serialNumberEdit(1)->text();
        prompts.fileAnswers.push_back(FileDialogAnswer{big, 0});
        window->openAction()->trigger();
        // Polling for lamp 1's first reading catches the page while the thread is still going; the
        // next assertion fails if the whole file was read first.
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->session().chartReadings().count(1) > 0; }, 20000));
        ASSERT_TRUE(page->fileView()->isReading()) << "the page is shown before the last row is read";
        EXPECT_TRUE(page->fileStrip()->isVisibleTo(page));
        EXPECT_LT(page->fileStrip()->progressBar()->value(), 100);
        // The progress text ends with a count of readings.
        EXPECT_TRUE(page->fileStrip()->progressBar()->format().endsWith(" readings)"))
            << page->fileStrip()->progressBar()->format().toStdString();

        // Cancel restores the serial numbers, the connection, the current file and the readings
        // the page had: the small file's single reading, or none on a fresh page. Start stays off
        // and the strip is hidden.
        page->fileStrip()->cancelButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page->fileView()->isReading(); }, 20000));
        EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
        EXPECT_EQ(page->serialNumberEdit(1)->text(), serialBefore);
        EXPECT_EQ(page->session().connection()->isConnected(), hadFile);
        EXPECT_EQ(window->currentFile(), hadFile ? small : QString());
        EXPECT_EQ(page->session().chartReadings().count(1), hadFile ? 1 : 0);
        EXPECT_FALSE(page->startButton()->isEnabled());
        EXPECT_FALSE(page->fileStrip()->isVisibleTo(page));
    }

    // Read to the end, every reading is shown and the strip goes.
    open(big);
    // The last lamp's count equals the row count, so no row was lost.
    EXPECT_EQ(page->session().chartReadings().count(5), 300000);
    EXPECT_EQ(page->serialNumberEdit(1)->text(), "BIG");
    EXPECT_FALSE(page->fileStrip()->isVisibleTo(page));
}

// The operator typed the next lamps' numbers on a page whose run has ended, and another page's
// Open set the report's caption: a cancelled Open keeps both, the file and Start.
TEST_F(OpenCommand, CancelKeepsTheTypedSerialNumbersAndTheCaption) {
    const QString big =
        makeFile("big", {"EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 300000) DO "
                         "BEGIN INSERT INTO SIGNALS VALUES (46000 + :i / 86400.0, 1, 2, 3, 4, "
                         "5); i = i + 1; END END",
                         "INSERT INTO LAMPS VALUES (1, 'BIG', 'Hg', 45000)"});
    const QString other = makeFile("other", {"INSERT INTO SIGNALS VALUES (45000.5, 1, 2, 3, 4, 5)"});
    // newDataFile attaches run1 to the first page. Its LAMPS rows are then inserted through that
    // page's own connection, and Start being on means a run can begin in that file.
    prompts.textAnswers.push_back(QString("run1"));
    window->newDataFile();
    const QString run = dir.filePath("Data/run1.fdb");
    for (int lamp = 1; lamp <= 5; ++lamp)
        page->session().connection()->executeDirect(
            QString("INSERT INTO LAMPS VALUES (%1, 'RUN%1', 'Hg', 45000)").arg(lamp));
    ASSERT_TRUE(page->startButton()->isEnabled());

    // The new page becomes active, so the Open below lands on it and sets the window's current
    // file to other.
    window->addTester();
    TesterPage* second = window->activeTester();
    prompts.fileAnswers.push_back(FileDialogAnswer{other, 0});
    window->openAction()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !second->fileView()->isReading(); }, 20000));
    // Back on the first page, the current file is still other, which the second page set.
    window->tabBar()->setCurrentIndex(0);
    ASSERT_EQ(window->activeTester(), page);
    ASSERT_EQ(window->currentFile(), other);

    QStringList typed;
    for (int lamp = 1; lamp <= 5; ++lamp) {
        typed.append(QString("NEXT-%1").arg(lamp));
        page->serialNumberEdit(lamp)->setText(typed.last());
    }
    const QString title = page->chart()->titleText();
    prompts.fileAnswers.push_back(FileDialogAnswer{big, 0});
    window->openAction()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->session().chartReadings().count(1) > 0; }, 20000));
    ASSERT_TRUE(page->fileView()->isReading());
    // The big file's serial number has already replaced the typed one; that is what the cancel
    // must undo.
    ASSERT_EQ(page->serialNumberEdit(1)->text(), "BIG");
    page->fileStrip()->cancelButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->fileView()->isReading(); }, 20000));

    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
    QStringList shown;
    for (int lamp = 1; lamp <= 5; ++lamp)
        shown.append(page->serialNumberEdit(lamp)->text());
    // After the cancel the edits and the session's serial numbers are both the typed ones, and the
    // page is attached to run1 again with its old title and Start on.
    EXPECT_EQ(shown, typed);
    for (int lamp = 1; lamp <= 5; ++lamp)
        EXPECT_EQ(page->session().serialNumber(lamp), typed[lamp - 1]) << "what the next Start stores";
    EXPECT_EQ(window->currentFile(), other) << "the report's caption";
    EXPECT_EQ(page->session().connection()->database(), run);
    EXPECT_EQ(page->chart()->titleText(), title);
    EXPECT_TRUE(page->startButton()->isEnabled());
}

namespace {

// Two runs of lamps warming up, 2026-03-02 from 09:00, with a pause of 25 minutes between them.
constexpr double kSecond = 1.0 / 86400;
// Ninety readings ten seconds apart make each run last 89 × 10 = 890 seconds.
constexpr int kReadingsPerRun = 90;
constexpr int kStepSeconds = 10;
// The pause is 1500 seconds.
constexpr int kPauseSeconds = 25 * 60;

// DateTime values are in days, which is why kSecond is 1 / 86400.
const double kFirstRun = DateTime::fromQDateTime(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
// The second run starts 890 + 1500 = 2390 seconds after the first: the first run's last reading
// plus the pause.
const double kSecondRun = kFirstRun + ((kReadingsPerRun - 1) * kStepSeconds + kPauseSeconds) * kSecond;

// Lamps warming up after each start, each at its own level.
QString readingRow(double time, int i) {
    // For lamp 1 at i = 0, the value is 250 + 0 + 10·sin(1) ≈ 258.4, rounded to 258. Each lamp
    // rises by up to 150 as i grows, so lamp 1 stays between 240 and 410.
    QStringList values;
    for (int lamp = 1; lamp <= 5; ++lamp)
        values.append(QString::number(
            std::round(250.0 * lamp + 150 * (1 - std::exp(-i / 15.0)) + 10 * std::sin(i / 3.0 + lamp))));
    // Ten decimals keep the time finer than a second, which is about 0.0000116 of a day.
    return QStringLiteral("INSERT INTO SIGNALS VALUES (%1, %2)").arg(time, 0, 'f', 10).arg(values.join(", "));
}

} // namespace

// A file of two runs with a pause between them: the lamps' lines break across the pause. The
// page's chart is kept as chart-gap.png in the build's artifacts folder for the user guide.
TEST_F(OpenCommand, TheLinesBreakAcrossThePauseBetweenTwoRunsAndNowhereElse) {
    // Each lamp gets a LAMPS row at the first run's start, then both runs' readings follow.
    QStringList rows;
    for (int lamp = 1; lamp <= 5; ++lamp)
        rows.append(QStringLiteral("INSERT INTO LAMPS VALUES (%1, 'L%1', 'Hg', %2)")
                        .arg(lamp)
                        .arg(kFirstRun, 0, 'f', 6));
    for (double start : {kFirstRun, kSecondRun})
        for (int i = 0; i < kReadingsPerRun; ++i)
            rows.append(readingRow(start + i * kStepSeconds * kSecond, i));
    // A fixed size and a wait for exposure give the grabbed chart real pixels to check and a
    // stable picture.
    window->resize(1400, 860);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    open(makeFile("two-runs", rows));
    ASSERT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
    // Both runs across the chart, with a little room on either side.
    const double lastOfFirst = kFirstRun + (kReadingsPerRun - 1) * kStepSeconds * kSecond;
    // The range runs from 120 s before the first run to 120 s after the second run's last reading,
    // since both runs last the same 890 s.
    page->chart()->setTimeRange(kFirstRun - 120 * kSecond,
                                kSecondRun + (lastOfFirst - kFirstRun) + 120 * kSecond);
    auto breaks = [&](int lamp) { return lineBreakKeys(*page->chart(), lamp); };
    for (bool drawAll : {false, true}) {
        page->drawAllCheck()->setChecked(drawAll);
        for (int lamp = 1; lamp <= 5; ++lamp) {
            const QList<double> keys = breaks(lamp);
            // There must be exactly one break per lamp, inside the pause, with drawAll both off
            // and on.
            ASSERT_EQ(keys.size(), 1) << "lamp " << lamp << (drawAll ? " drawing all" : "");
            EXPECT_GT(keys[0], lastOfFirst);
            EXPECT_LT(keys[0], kSecondRun);
        }
    }

    // On screen: nothing of lamp 1's red between the values its readings take over the middle of
    // the pause, while its line crosses that stretch of the band within either run.
    page->chart()->repaintNow();
    const QImage shown = page->chart()->grab().toImage();
    const QCPAxis* time = page->chart()->band(1)->axis(QCPAxis::atBottom);
    const QCPAxis* value = page->chart()->lampAxis(1);
    // Counts the strongly red pixels in one column between the lamp axis's 600 and 150 marks,
    // which bracket lamp 1's values of 240 to 410. A pixel counts when its red exceeds both its
    // green and its blue by more than 60.
    auto redIn = [&](double key) {
        const int x = static_cast<int>(std::lround(time->coordToPixel(key)));
        int red = 0;
        // Pixel y grows downward, so 600 gives the smaller y and the loop runs from top to bottom.
        for (int y = static_cast<int>(value->coordToPixel(600)); y <= value->coordToPixel(150); ++y) {
            const QColor pixel = shown.pixelColor(x, y);
            red += pixel.red() > pixel.green() + 60 && pixel.red() > pixel.blue() + 60 ? 1 : 0;
        }
        return red;
    };
    // The midpoint lies 750 s into the 1500-s pause. The two other columns lie 400 s into a run,
    // well inside its 890 s.
    EXPECT_EQ(redIn((lastOfFirst + kSecondRun) / 2), 0) << "no line across the pause";
    EXPECT_GT(redIn(kFirstRun + 400 * kSecond), 0) << "the first run's line";
    EXPECT_GT(redIn(kSecondRun + 400 * kSecond), 0) << "the second run's line";

    // The artifacts folder comes from the build, and mkpath creates it if it is missing.
    const QString artifacts = QStringLiteral(KANDELO_ARTIFACTS_DIR);
    QDir().mkpath(artifacts);
    EXPECT_TRUE(shown.save(QDir(artifacts).filePath(QStringLiteral("chart-gap.png"))));
}
