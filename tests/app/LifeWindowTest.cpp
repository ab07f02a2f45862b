/*
 * Builds small data files through isql, loads them into a LifeWindow and checks the lamp table,
 * the Weibull fit, the probability plot, clipboard and CSV export, refusal of a foreign file,
 * cancelling, and opening from the main window's Tools action. LifeWindow reads on the fixture's
 * thread pool, so each test calls addFile and then waits until reading() is false before it looks
 * at the table, fit or plot. The fixture's scripted prompts answer the file questions in the order
 * the answers were pushed and collect every error, so an empty error list proves that nothing was
 * reported.
 */
#include "DataFiles.h"
#include "Isql.h"
#include "ScriptedPrompts.h"
#include "WaitUntil.h"

#include "app/LifeWindow.h"
#include "app/MainWindow.h"
#include "app/TesterPage.h"
#include "datafile/DbConnection.h"
#include "datafile/DbCredentials.h"
#include "life/LampStateText.h"
#include "life/WeibullFit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <cmath>

namespace {

// 2025-12-09 12:00:00 local time.
constexpr double kStart = 46000.5;

// One minute in the day units of the time column: 1440 minutes make a day.
constexpr double kMinute = 1 / 1440.0;

// A data file made by the program, filled by isql-fb: a reading a step (a minute unless told) for
// 40 steps. Lamps 1, 2 and 3 go dark after failFirst, failFirst + 10 and failFirst + 20 steps
// (when those are within the 40), lamp 4 burns throughout and lamp 5 never burns.
void makeFile(const QString& path, const QStringList& serialNumbers, int failFirst,
              double stepDays = kMinute) {
    // Only the created file is needed here; the returned connection is dropped at once, before
    // isql fills the file.
    createAttachedDataFile(path).reset();
    QString sql;
    // Five channels, so serialNumbers needs at least five entries, indexed by channel - 1; the
    // last column is kStart printed with two decimals.
    for (int channel = 1; channel <= 5; ++channel)
        sql += QString("INSERT INTO LAMPS VALUES (%1, '%2', 'Hg', %3);\n")
                   .arg(channel)
                   .arg(serialNumbers[channel - 1])
                   .arg(kStart, 0, 'f', 2);
    // Steps 0 to 40 inclusive give 41 rows, spanning 40 steps; 17 significant digits keep each
    // time from being rounded in the SQL text.
    for (int minute = 0; minute <= 40; ++minute) {
        sql += QString("INSERT INTO SIGNALS VALUES (%1").arg(kStart + minute * stepDays, 0, 'g', 17);
        for (int lamp = 1; lamp <= 3; ++lamp)
            sql += minute < failFirst + 10 * (lamp - 1) ? ", 1500" : ", 3";
        sql += ", 1500, 0);\n";
    }
    // The whole script goes to isql in one call and ends with COMMIT; any output at all is taken
    // as an error.
    const QStringList output = isql(path, sql + "COMMIT;\n");
    ASSERT_TRUE(output.isEmpty()) << output.join('\n').toStdString();
}

// The rows of a CSV file as Python's csv module reads them: an independent reader of what a
// spreadsheet or a script gets.
QJsonArray readCsv(const QString& path) {
    QProcess python;
    python.start("python3", {"-c",
                             "import csv, json, sys\n"
                             "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                             "    print(json.dumps(list(csv.reader(f))))\n",
                             path});
    // On a timeout or a non-zero exit the failure is recorded without stopping the test, and the
    // empty array makes the caller's size checks fail.
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        ADD_FAILURE() << "python3 could not read " << path.toStdString() << ": "
                      << python.readAllStandardError().toStdString();
        return {};
    }
    // The script prints one JSON array of rows, each row a list of strings.
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

class LifeWindowFiles : public ::testing::Test {
protected:
    // The y axis only has named percent ticks when its ticker is a text ticker; any other ticker
    // gives an empty list.
    QStringList percentLabels() const {
        const auto ticker = qSharedPointerDynamicCast<QCPAxisTickerText>(window->plot()->yAxis->ticker());
        return ticker ? ticker->ticks().values() : QStringList{};
    }
    void waitForReading() {
        ASSERT_TRUE(waitUntil([&] { return !window->reading(); }, 60000));
    }
    QString cell(int row, int column) const { return window->table()->item(row, column)->text(); }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
    // Declared before the window, so the window is destroyed first and the pool it reads on
    // outlives it.
    QThreadPool pool;
    std::unique_ptr<LifeWindow> window;
};

} // namespace

TEST_F(LifeWindowFiles, TheLampsTheFitThePlotAndTheirTextsOverTwoFiles) {
    const QString first = dir.filePath("first.fdb");
    const QString second = dir.filePath("second.fdb");
    // "B,2" tests quoting of a comma in the CSV, and "=1+2" tests a value that the copy writes
    // with a leading apostrophe.
    makeFile(first, {"A1", "B,2", "=1+2", "D4", "E5"}, 10);
    // failFirst 35 puts lamp 2 and lamp 3 at steps 45 and 55, past the 40 steps, so only lamp 1 of
    // this file fails.
    makeFile(second, {"F1", "G2", "H3", "I4", "J5"}, 35);
    window = std::make_unique<LifeWindow>(nullptr, prompts, pool, LifeSettings{},
                                          DbCredentials{"ORVANE", "quillbrow"}, dir.path() + "/");
    window->addFile(first);
    waitForReading();
    // One row per channel of the first file.
    ASSERT_EQ(window->table()->rowCount(), 5);
    EXPECT_EQ(cell(0, 0), first);
    EXPECT_EQ(cell(1, 2), "B,2");
    // Lamp 1 burned ten minutes and went dark at 12:10; lamp 4 burned all forty.
    EXPECT_EQ(cell(0, 3), "failed");
    EXPECT_EQ(cell(0, 4), "10 min");
    EXPECT_EQ(cell(0, 5), "2025-12-09 12:10:00");
    EXPECT_EQ(cell(3, 3), "burning");
    EXPECT_EQ(cell(3, 4), "40 min");
    // Lamp 5 reads 0 throughout, so it has no burn time to fit and no failure time.
    EXPECT_EQ(cell(4, 3), "not fitted");
    EXPECT_EQ(cell(4, 5), "");
    ASSERT_TRUE(window->fit());
    EXPECT_EQ(window->fit()->failures, 3);
    EXPECT_EQ(window->fit()->suspensions, 1);
    // The failed lamps count at their life, the burning one at its burn time.
    const auto expected =
        fitWeibull({{10 / 60.0, true}, {20 / 60.0, true}, {30 / 60.0, true}, {40 / 60.0, false}});
    ASSERT_TRUE(expected);
    EXPECT_NEAR(window->fit()->shape, expected->shape, 1e-9);
    EXPECT_NEAR(window->fit()->b10, expected->b10, 1e-9);
    const QString label = window->fitLabel()->text();
    EXPECT_TRUE(label.startsWith("Weibull fit over 3 failures and 1 suspensions: shape "))
        << label.toStdString();
    const auto minutes = [](double hours) { return LampStateText::durationText(hours * 3600); };
    EXPECT_TRUE(label.contains(QString("B10 %1 (90 %: %2 to %3)")
                                   .arg(minutes(expected->b10), minutes(expected->b10Bounds.first),
                                        minutes(expected->b10Bounds.second))))
        << label.toStdString();
    // Lives of minutes must be written in minutes and not rounded down to hours.
    EXPECT_FALSE(label.contains("0.0 h")) << label.toStdString();

    // On probability paper: the failures, the line, and B10 and B50 with bars to their bounds.
    EXPECT_EQ(window->plot()->graph(0)->dataCount(), 3);
    // The fitted line is drawn between two points, and graph 2 holds the two life marks, B10 and
    // B50.
    EXPECT_EQ(window->plot()->graph(1)->dataCount(), 2);
    ASSERT_EQ(window->plot()->graph(2)->dataCount(), 2);
    ASSERT_EQ(window->lifeBounds()->dataCount(), 2);
    // Plot keys are the logarithm of hours, so the B10 mark and its bar ends are compared as logs.
    const double b10 = window->plot()->graph(2)->data()->at(0)->key;
    EXPECT_NEAR(b10, std::log(expected->b10), 1e-9);
    EXPECT_NEAR(b10 - window->lifeBounds()->data()->at(0).errorMinus, std::log(expected->b10Bounds.first),
                1e-9);
    EXPECT_NEAR(b10 + window->lifeBounds()->data()->at(0).errorPlus, std::log(expected->b10Bounds.second),
                1e-9);
    EXPECT_EQ(window->plot()->xAxis->label(), "Hours");
    EXPECT_TRUE(window->plot()->accessibleDescription().contains("B50 "))
        << window->plot()->accessibleDescription().toStdString();

    // A second file through the window's own file question.
    prompts.fileAnswers.push_back(FileDialogAnswer{second});
    window->addButton()->click();
    waitForReading();
    ASSERT_EQ(window->table()->rowCount(), 10);
    EXPECT_EQ(cell(5, 0), second);
    // Three failures from the first file plus lamp 1 of the second make four.
    EXPECT_EQ(window->fit()->failures, 4) << "only lamp 1 of the second file failed within its 40 minutes";
    window->addFile(first);
    waitForReading();
    // The file count stays at two and the rows at 10.
    EXPECT_EQ(window->table()->rowCount(), 10) << "a file shown already is not added twice";
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();

    // Copy: the table, an empty line, then the fit in its own block.
    window->copyButton()->click();
    const QStringList copied = QApplication::clipboard()->text().split('\n');
    ASSERT_GE(copied.size(), 13);
    EXPECT_EQ(copied[0], "File\tChannel\tSN\tState\tBurn hours\tFailure time");
    const QStringList firstLamp = copied[1].split('\t');
    ASSERT_EQ(firstLamp.size(), 6);
    EXPECT_EQ(firstLamp.mid(0, 4), (QStringList{first, "1", "A1", "failed"}));
    EXPECT_NEAR(firstLamp[4].toDouble(), 10 / 60.0, 1e-6) << "hours as a number, to the second";
    EXPECT_EQ(firstLamp[5], "2025-12-09 12:10:00");
    // Copied row 3 is lamp 3 of the first file: channel 3, failed after 30 minutes, that is 0.5 h.
    EXPECT_TRUE(copied[3].startsWith(first + "\t3\t'=1+2\tfailed\t0.5")) << copied[3].toStdString();
    EXPECT_EQ(copied[11], "");
    EXPECT_EQ(copied[12], "Weibull fit\tValue\tLower 90 %\tUpper 90 %");

    // Save as CSV: the table alone in the chosen file, as a CSV reader takes it, and the fit beside.
    const QString csv = dir.filePath("life.csv");
    prompts.fileAnswers.push_back(FileDialogAnswer{csv});
    window->saveButton()->click();
    ASSERT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
    const QJsonArray table = readCsv(csv);
    // The CSV holds one header row and ten lamp rows; the fit goes to a separate file.
    ASSERT_EQ(table.size(), 11) << "the header and ten lamps, nothing else";
    for (const QJsonValue& row : table)
        EXPECT_EQ(row.toArray().size(), 6) << QJsonDocument(row.toArray()).toJson().toStdString();
    EXPECT_EQ(table[0].toArray()[4].toString(), "Burn hours");
    EXPECT_EQ(table[2].toArray()[2].toString(), "B,2");
    EXPECT_EQ(table[6].toArray()[0].toString(), second);
    // Row 6 is lamp 1 of the second file, failed after 35 minutes: 35 / 60 = 0.5833 h.
    EXPECT_NEAR(table[6].toArray()[4].toString().toDouble(), 35 / 60.0, 1e-6);
    // The fit file is named after the chosen one, with "-fit" before the extension, as life.csv
    // gives life-fit.csv.
    const QJsonArray fitTable = readCsv(dir.filePath("life-fit.csv"));
    ASSERT_EQ(fitTable.size(), 7);
    EXPECT_EQ(fitTable[0].toArray()[0].toString(), "Weibull fit");
    EXPECT_EQ(fitTable[1].toArray(), (QJsonArray{"Failures", "4"}));
    EXPECT_NEAR(fitTable[5].toArray()[1].toString().toDouble(), window->fit()->b10,
                1e-6 * window->fit()->b10);

    // A fit file that cannot be written is named in the error; the table is written still.
    const QString blocked = dir.filePath("blocked.csv");
    // A directory under the fit file's name keeps that file from being written, while blocked.csv
    // itself can still be written.
    ASSERT_TRUE(QDir(dir.path()).mkdir("blocked-fit.csv"));
    prompts.fileAnswers.push_back(FileDialogAnswer{blocked});
    window->saveButton()->click();
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors[0].contains("blocked-fit.csv")) << prompts.errors[0].toStdString();
    EXPECT_EQ(readCsv(blocked).size(), 11);
}

TEST_F(LifeWindowFiles, OneFailureGivesNoFitAndTheBurnHoursAndAForeignFileIsRefused) {
    const QString path = dir.filePath("one.fdb");
    // Only lamp 1 fails, at 35 minutes, which is too few failures for a fit.
    makeFile(path, {"A1", "A2", "A3", "A4", "A5"}, 35);
    window = std::make_unique<LifeWindow>(nullptr, prompts, pool, LifeSettings{},
                                          DbCredentials{"ORVANE", "quillbrow"}, dir.path() + "/");
    window->addFile(path);
    waitForReading();
    EXPECT_FALSE(window->fit());
    // 35 + 40 + 40 + 40 minutes.
    EXPECT_EQ(window->fitLabel()->text(), "no fit: fewer than two failures. Burn time: 2 h 35 min");
    // The one failure is still plotted as a point, with no line and no life marks.
    EXPECT_EQ(window->plot()->graph(0)->dataCount(), 1);
    EXPECT_EQ(window->plot()->graph(1)->dataCount(), 0);
    EXPECT_EQ(window->plot()->graph(2)->dataCount(), 0);
    window->copyTable();
    const QStringList copied = QApplication::clipboard()->text().split('\n');
    // The five lamp rows follow the header, then the empty line, the fit block and the burn hours,
    // so the text splits into ten parts.
    ASSERT_EQ(copied.size(), 10) << QApplication::clipboard()->text().toStdString();
    EXPECT_EQ(copied[6], "");
    EXPECT_EQ(copied[7], "Weibull fit\tno fit: fewer than two failures");
    EXPECT_TRUE(copied[8].startsWith("Burn hours\t")) << copied[8].toStdString();
    // 155 minutes is 155 / 60 = 2.583 h.
    EXPECT_NEAR(copied[8].section('\t', 1).toDouble(), 155 / 60.0, 1e-6);

    const QString foreign = dir.filePath("foreign.txt");
    QFile text(foreign);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a database");
    text.close();
    // A file that is not a database gives exactly one error, naming the file, and leaves the five
    // rows already shown.
    window->addFile(foreign);
    waitForReading();
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors[0].contains("foreign.txt")) << prompts.errors[0].toStdString();
    EXPECT_EQ(window->table()->rowCount(), 5);
}

TEST_F(LifeWindowFiles, ToolsLampLifeOpensOverTheActivePagesFile) {
    const QString path = dir.filePath("viewed.fdb");
    makeFile(path, {"A1", "A2", "A3", "A4", "A5"}, 10);
    qputenv("XDG_DATA_HOME", dir.filePath("xdg").toLocal8Bit());
    // No clock is passed here; only a file is opened and nothing is recorded.
    MainWindow main(dir.filePath("kandelo"), QStringList{}, &prompts, nullptr);
    prompts.fileAnswers.push_back(FileDialogAnswer{path});
    main.openAction()->trigger();
    // The life window opens as a child of the main window and reads the file of the active page,
    // the one just opened.
    main.lifeAction()->trigger();
    auto* shown = main.findChild<LifeWindow*>();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    ASSERT_TRUE(waitUntil([&] { return !shown->reading(); }, 60000));
    ASSERT_EQ(shown->table()->rowCount(), 5);
    EXPECT_EQ(shown->table()->item(0, 0)->text(), path);
    EXPECT_EQ(shown->fit()->failures, 3);
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
}

// Cancel stops the file being read and drops the files waiting: nothing of them is shown, no error
// is reported, and the window reads the next file it is given.
TEST_F(LifeWindowFiles, CancelStopsTheReadingAndTheWindowGoesOn) {
    const QString large = dir.filePath("large.fdb");
    {
        // The connection is closed when the block ends, before the window reads the file; 300000
        // rows one second apart (i / 86400 of a day) make a reading that is still running when
        // cancel is clicked.
        const std::unique_ptr<DbConnection> connection = createAttachedDataFile(large);
        connection->executeDirect(
            "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 300000) DO BEGIN "
            "INSERT INTO SIGNALS VALUES (46000 + :i / 86400.0, 1500, 1500, 1500, 1500, 0); "
            "i = i + 1; END END");
    }
    const QString small = dir.filePath("small.fdb");
    makeFile(small, {"A1", "A2", "A3", "A4", "A5"}, 10);
    window = std::make_unique<LifeWindow>(nullptr, prompts, pool, LifeSettings{},
                                          DbCredentials{"ORVANE", "quillbrow"}, dir.path() + "/");
    window->addFile(large);
    window->addFile(small);
    // The window is never shown here, so the button is visible only if the window is shown; the
    // check accepts either case.
    ASSERT_TRUE(window->cancelButton()->isVisible() || !window->isVisible());
    // The large file must still be reading when cancel is clicked, with the small file waiting
    // behind it.
    ASSERT_TRUE(window->reading());
    window->cancelButton()->click();
    waitForReading();
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
    EXPECT_EQ(window->table()->rowCount(), 0) << "neither the cancelled file nor the one waiting";
    EXPECT_TRUE(window->progress()->isHidden());

    window->addFile(small);
    waitForReading();
    ASSERT_EQ(window->table()->rowCount(), 5);
    EXPECT_EQ(window->fit()->failures, 3);
    // The cancelled file can be asked for again.
    window->addFile(large);
    // A cancelled file is not counted as shown, so asking for it again starts a new reading.
    EXPECT_TRUE(window->reading());
}

// The window over two files of lamps that failed after hours, pictured for the user guide
// (docs/lamp-life.png is copied from the artifacts).
TEST_F(LifeWindowFiles, ThePictureOfTheProbabilityPaperForTheGuide) {
    // With a step of an hour, the lamps fail at 5, 15 and 25 hours in one file and at 12, 22 and
    // 32 in the other, which makes six failures.
    const double hour = 1 / 24.0;
    makeFile(dir.filePath("march.fdb"), {"M1", "M2", "M3", "M4", "M5"}, 5, hour);
    makeFile(dir.filePath("april.fdb"), {"A1", "A2", "A3", "A4", "A5"}, 12, hour);
    LifeSettings hourly;
    hourly.gap = 3600; // a reading an hour is no pause here
    window = std::make_unique<LifeWindow>(nullptr, prompts, pool, hourly,
                                          DbCredentials{"ORVANE", "quillbrow"}, dir.path() + "/");
    window->addFile(dir.filePath("march.fdb"));
    window->addFile(dir.filePath("april.fdb"));
    waitForReading();
    ASSERT_EQ(window->fit()->failures, 6);
    window->resize(900, 760);
    window->show();
    QApplication::processEvents();
    const QImage picture = window->grab().toImage();
    const QString path = QStringLiteral(KANDELO_ARTIFACTS) + "/lamp-life.png";
    ASSERT_TRUE(QDir().mkpath(KANDELO_ARTIFACTS));
    ASSERT_TRUE(picture.save(path));
    // The picture is kept under 150 KiB.
    EXPECT_LT(QFileInfo(path).size(), 150 * 1024);
    EXPECT_EQ(percentLabels(), (QStringList{"1", "2", "5", "10", "20", "50", "63.2", "90", "99"}));
    // The plot is drawn, not an empty frame: its points, line and life marks are all there.
    const QImage plot = window->plot()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int blue = 0, red = 0, green = 0;
    for (int y = 0; y < plot.height(); ++y)
        for (int x = 0; x < plot.width(); ++x) {
            // Drawn antialiased: the colour that dominates, not the exact one.
            const QColor pixel = plot.pixelColor(x, y);
            // Each colour is counted where its channel is high and the others low, so the
            // antialiased edges of points, line and marks still count.
            blue += pixel.blue() > 150 && pixel.red() < 110 && pixel.green() < 110;
            red += pixel.red() > 150 && pixel.green() < 110 && pixel.blue() < 110;
            green += pixel.green() > 70 && pixel.red() < 60 && pixel.blue() < 60;
        }
    EXPECT_GT(blue, 20);
    EXPECT_GT(red, 100);
    EXPECT_GT(green, 50);

    // A short window leaves out the percent labels that would overlap, keeping 10 and 50.
    window->resize(900, 420);
    QApplication::processEvents();
    window->plot()->replot();
    QApplication::processEvents();
    const QStringList shortLabels = percentLabels();
    EXPECT_LT(shortLabels.size(), 9);
    EXPECT_TRUE(shortLabels.contains("10") && shortLabels.contains("50"))
        << shortLabels.join(' ').toStdString();
    const auto ticker = qSharedPointerDynamicCast<QCPAxisTickerText>(window->plot()->yAxis->ticker());
    const QList<double> positions = ticker->ticks().keys();
    // Digits: nothing below the baseline.
    const int labelHeight = QFontMetrics(window->plot()->yAxis->tickLabelFont()).ascent();
    // Adjacent ticks that remain must be at least a label's ascent apart in pixels, or their
    // digits would overlap.
    for (qsizetype index = 1; index < positions.size(); ++index)
        EXPECT_GE(std::abs(window->plot()->yAxis->coordToPixel(positions[index]) -
                           window->plot()->yAxis->coordToPixel(positions[index - 1])),
                  labelHeight)
            << shortLabels.join(' ').toStdString();
}
