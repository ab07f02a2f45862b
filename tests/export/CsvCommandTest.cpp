// File > Export to CSV... on the main window: its question, its save dialog, and the file it
// writes for each choice, from a real data file shown on the active page.
#include "DataFiles.h"
#include "ScriptedPrompts.h"

#include "app/CsvExportDialog.h"
#include "app/MainWindow.h"
#include "app/RecordedFileView.h"
#include "app/TesterPage.h"
#include "datafile/DbConnection.h"
#include "session/TesterSession.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// 2026-03-29 12:00:00 as a day number; the test file holds a reading a second from then on.
constexpr double kNoon = 46110.5;
// At one reading a second, 600 readings span ten minutes from kNoon.
constexpr int kReadings = 600;

// A day number counts days, so each second adds 1/86400.
double secondsAfterNoon(double seconds) {
    return kNoon + seconds / 86400;
}

void makeDataFile(const QString& path) {
    const std::unique_ptr<DbConnection> connection = createAttachedDataFile(path);
    // SIGNAL_1 runs through 0 to 6 by MOD(i, 7), SIGNAL_5 is NULL in every row, the other lamps
    // stay constant.
    connection->executeDirect(
        QString("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
                "INSERT INTO SIGNALS VALUES (%2 + CAST(:i AS DOUBLE PRECISION) / 86400, MOD(:i, 7), 1, 2, 3, "
                "NULL); i = i + 1; END END")
            .arg(kReadings)
            .arg(kNoon));
    // The file is closed before the window opens it.
    connection->disconnectDatabase();
}

// The lines of a written file, without their CR LF ends; none when there is no file.
QStringList linesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The last line's CR LF leaves an empty piece after the split, removed here.
    QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n");
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

class CsvCommand : public testing::Test {
protected:
    // Makes the window with scripted prompts, opens Data/run.fdb through the Open action by
    // queueing the file dialog's answer before triggering it, and waits up to a minute for the
    // file view to finish reading.
    CsvCommand() {
        // XDG_DATA_HOME points at one temporary folder kept for the whole test process, set before
        // any window is made.
        static const QTemporaryDir xdgHome;
        qputenv("XDG_DATA_HOME", xdgHome.path().toLocal8Bit());
        QDir(dir.path()).mkpath("Data");
        // XLS is where the save dialog is expected to start.
        QDir(dir.path()).mkpath("XLS");
        window = std::make_unique<MainWindow>(dir.filePath("kandelo"), QStringList{}, &prompts);
        makeDataFile(dir.filePath("Data/run.fdb"));
        prompts.fileAnswers.push_back(FileDialogAnswer{dir.filePath("Data/run.fdb"), 0});
        window->openAction()->trigger();
        TesterPage* page = window->activeTester();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page->fileView()->isReading(); }, 60000));
    }

    // Queues the answer for the question and, for a non-empty target, the save dialog's file,
    // triggers Export to CSV and waits up to a minute for the long command to end; an empty target
    // queues no file answer.
    void exportCsv(std::function<int(QDialog&)> answer, const QString& target) {
        // The menu is refreshed first so the command's enabled state is current.
        window->updateFileMenu();
        ASSERT_TRUE(window->exportCsvAction()->isEnabled());
        prompts.dialogAnswers.push_back(std::move(answer));
        if (!target.isEmpty())
            prompts.fileAnswers.push_back(FileDialogAnswer{target, 0});
        window->exportCsvAction()->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->longCommandRunning(); }, 60000));
    }
    // After an export, all three file commands must be on again and no override cursor left.
    testing::AssertionResult commandsBack() const {
        window->updateFileMenu();
        for (QAction* command : {window->exportCsvAction(), window->exportAction(), window->saveAsAction()})
            if (!command->isEnabled())
                return testing::AssertionFailure() << command->objectName().toStdString() << " is off";
        if (QGuiApplication::overrideCursor())
            return testing::AssertionFailure() << "a cursor is still overridden";
        return testing::AssertionSuccess();
    }
    QString xlsPath(const QString& name) const { return dir.filePath("XLS/" + name); }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
    std::unique_ptr<MainWindow> window;
};

TEST_F(CsvCommand, TheQuestionOffersThreeChoicesAndCancelWritesNothing) {
    ASSERT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
    struct Seen {
        QString title;
        QStringList choices;
        bool allFirst = false, minutesOffFirst = false, minutesOnWithInterval = false;
        QStringList unnamed;
        bool pictureSaved = false;
    } seen;
    // The answer records what the question shows, picks the interval to see the minutes box come
    // on, saves a picture, lists unnamed controls, then cancels.
    exportCsv(
        [&](QDialog& dialog) {
            auto& question = dynamic_cast<CsvExportDialog&>(dialog);
            seen.title = question.windowTitle();
            seen.choices = {question.allButton()->text(), question.rangeButton()->text(),
                            question.intervalButton()->text()};
            seen.allFirst = question.allButton()->isChecked();
            seen.minutesOffFirst = !question.minutesBox()->isEnabled();
            question.intervalButton()->click();
            seen.minutesOnWithInterval = question.minutesBox()->isEnabled();
            // The user guide's picture of the question, with the interval chosen.
            QDir().mkpath(QStringLiteral(KANDELO_ARTIFACTS_DIR));
            question.adjustSize();
            seen.pictureSaved = question.grab().toImage().save(
                QDir(QStringLiteral(KANDELO_ARTIFACTS_DIR)).filePath(QStringLiteral("csv-export.png")));
            // Buttons are read by their text; the minutes box has no text of its own.
            for (QAbstractButton* button : question.findChildren<QAbstractButton*>())
                if (button->text().isEmpty() && button->accessibleName().isEmpty())
                    seen.unnamed << button->objectName();
            for (QSpinBox* box : question.findChildren<QSpinBox*>())
                if (box->accessibleName().isEmpty())
                    seen.unnamed << box->objectName();
            question.buttons()->button(QDialogButtonBox::Cancel)->click();
            // The dialog's result after the click stands for what exec() would return.
            return question.result();
        },
        QString());
    EXPECT_EQ(seen.title, "Export to CSV");
    EXPECT_EQ(seen.choices, (QStringList{"All readings", "The range shown", "One row every N minutes"}));
    EXPECT_TRUE(seen.allFirst);
    EXPECT_TRUE(seen.minutesOffFirst);
    EXPECT_TRUE(seen.minutesOnWithInterval);
    EXPECT_TRUE(seen.pictureSaved);
    EXPECT_EQ(seen.unnamed, QStringList{}) << "every control has a name";
    // fileDialogs counts every file dialog shown, the fixture's Open included.
    EXPECT_EQ(prompts.fileDialogs.size(), 1u) << "no save dialog after Cancel, only the fixture's Open";

    // OK, then Cancel in the save dialog.
    exportCsv(
        [](QDialog& dialog) {
            auto& question = dynamic_cast<CsvExportDialog&>(dialog);
            question.buttons()->button(QDialogButtonBox::Ok)->click();
            return question.result();
        },
        QString());
    ASSERT_EQ(prompts.fileDialogs.size(), 2u); // the Open of the fixture, then this one
    const FileDialogSpec& save = prompts.fileDialogs[1];
    EXPECT_EQ(save.caption, "Export to CSV");
    EXPECT_EQ(save.directory, dir.filePath("XLS"));
    EXPECT_EQ(save.filter, "CSV (*.csv)");
    EXPECT_EQ(save.defaultSuffix, "csv");
    EXPECT_TRUE(save.overwritePrompt);
    // With no file queued for the save dialog, the XLS folder stays empty.
    EXPECT_TRUE(QDir(dir.filePath("XLS")).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
    EXPECT_TRUE(commandsBack());
}

TEST_F(CsvCommand, EachChoiceWritesItsRows) {
    // The chart shows 12:02:00 to 12:04:00, its bounds between two readings.
    window->activeTester()->session().setTimeWindow(secondsAfterNoon(119.5), secondsAfterNoon(240.5));
    struct Case {
        const char* name;
        std::function<void(CsvExportDialog&)> choose;
        int rows;
        double firstTime;
        QString header;
    } const cases[] = {
        {"all", [](CsvExportDialog&) {}, kReadings, kNoon, "TIME,SIGNAL_TIME,SIGNAL_1"},
        {"range", [](CsvExportDialog& d) { d.rangeButton()->click(); }, 121, secondsAfterNoon(120),
         "TIME,SIGNAL_TIME,SIGNAL_1"},
        {"every_two_minutes",
         [](CsvExportDialog& d) {
             d.intervalButton()->click();
             d.minutesBox()->setValue(2);
         },
         5, kNoon, "TIME,SIGNAL_TIME,SIGNAL_1_MIN"},
    };
    // Each case answers the question its own way and writes its own file in XLS.
    for (const Case& c : cases) {
        const QString target = xlsPath(QString(c.name) + ".csv");
        exportCsv(
            [&](QDialog& dialog) {
                auto& question = dynamic_cast<CsvExportDialog&>(dialog);
                c.choose(question);
                question.buttons()->button(QDialogButtonBox::Ok)->click();
                return question.result();
            },
            target);
        EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
        const QStringList lines = linesOf(target);
        // One header line plus the case's rows: 600 for all, 121 for the range, and 600 readings
        // in 120-second intervals give 5.
        ASSERT_EQ(lines.size(), c.rows + 1) << c.name;
        EXPECT_TRUE(lines[0].startsWith(c.header)) << c.name;
        // Field 1 is SIGNAL_TIME, the first row's day number.
        EXPECT_EQ(lines[1].section(',', 1, 1).toDouble(), c.firstTime) << c.name;
        // Each interval row ends in three empty fields for SIGNAL_5, NULL throughout, then 120
        // readings.
        if (QString(c.name) == "every_two_minutes") {
            for (int row = 1; row <= c.rows; ++row)
                EXPECT_TRUE(lines[row].endsWith(",,,,120")) << lines[row].toStdString();
        }
        // The commands are checked after each case, not only the last.
        EXPECT_TRUE(commandsBack()) << c.name;
    }
}

} // namespace
