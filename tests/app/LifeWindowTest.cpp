#include "DataFiles.h"
#include "Isql.h"
#include "ScriptedPrompts.h"
#include "WaitUntil.h"

#include "app/LifeWindow.h"
#include "app/MainWindow.h"
#include "app/TesterPage.h"
#include "datafile/DbConnection.h"
#include "datafile/DbCredentials.h"
#include "life/WeibullFit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <qcustomplot.h>

namespace {

// 2025-12-09 12:00:00 local time.
constexpr double kStart = 46000.5;

// A data file made by the program, filled by isql-fb: a reading a minute for 40 minutes. Lamps
// 1, 2 and 3 go dark after failFirst, failFirst + 10 and failFirst + 20 minutes (when those are
// within the 40), lamp 4 burns throughout and lamp 5 never burns.
void makeFile(const QString& path, const QStringList& serialNumbers, int failFirst) {
    createAttachedDataFile(path).reset();
    QString sql;
    for (int channel = 1; channel <= 5; ++channel)
        sql += QString("INSERT INTO LAMPS VALUES (%1, '%2', 'Hg', %3);\n")
                   .arg(channel)
                   .arg(serialNumbers[channel - 1])
                   .arg(kStart, 0, 'f', 2);
    for (int minute = 0; minute <= 40; ++minute) {
        sql += QString("INSERT INTO SIGNALS VALUES (%1").arg(kStart + minute / 1440.0, 0, 'g', 17);
        for (int lamp = 1; lamp <= 3; ++lamp)
            sql += minute < failFirst + 10 * (lamp - 1) ? ", 1500" : ", 3";
        sql += ", 1500, 0);\n";
    }
    const QStringList output = isql(path, sql + "COMMIT;\n");
    ASSERT_TRUE(output.isEmpty()) << output.join('\n').toStdString();
}

class LifeWindowFiles : public ::testing::Test {
protected:
    void waitForReading() {
        ASSERT_TRUE(waitUntil([&] { return !window->reading(); }, 60000));
    }
    QString cell(int row, int column) const { return window->table()->item(row, column)->text(); }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
    QThreadPool pool;
    std::unique_ptr<LifeWindow> window;
};

} // namespace

TEST_F(LifeWindowFiles, TheLampsTheFitThePlotAndTheirTextsOverTwoFiles) {
    const QString first = dir.filePath("first.fdb");
    const QString second = dir.filePath("second.fdb");
    makeFile(first, {"A1", "B,2", "=1+2", "D4", "E5"}, 10);
    makeFile(second, {"F1", "G2", "H3", "I4", "J5"}, 35);
    window = std::make_unique<LifeWindow>(nullptr, prompts, pool, LifeSettings{},
                                          DbCredentials{"ORVANE", "quillbrow"}, dir.path() + "/");
    window->addFile(first);
    waitForReading();
    ASSERT_EQ(window->table()->rowCount(), 5);
    EXPECT_EQ(cell(0, 0), first);
    EXPECT_EQ(cell(1, 2), "B,2");
    // Lamp 1 burned ten minutes and went dark at 12:10; lamp 4 burned all forty.
    EXPECT_EQ(cell(0, 3), "failed");
    EXPECT_EQ(cell(0, 4), "0.2");
    EXPECT_EQ(cell(0, 5), "2025-12-09 12:10:00");
    EXPECT_EQ(cell(3, 3), "burning");
    EXPECT_EQ(cell(3, 4), "0.7");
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
    EXPECT_TRUE(
        window->fitLabel()->text().startsWith("Weibull fit over 3 failures and 1 suspensions: shape "))
        << window->fitLabel()->text().toStdString();
    EXPECT_EQ(window->plot()->graph(0)->dataCount(), 3);
    EXPECT_EQ(window->plot()->graph(1)->dataCount(), 2);

    // A second file through the window's own file question.
    prompts.fileAnswers.push_back(FileDialogAnswer{second});
    window->addButton()->click();
    waitForReading();
    ASSERT_EQ(window->table()->rowCount(), 10);
    EXPECT_EQ(cell(5, 0), second);
    EXPECT_EQ(window->fit()->failures, 4) << "only lamp 1 of the second file failed within its 40 minutes";
    window->addFile(first);
    waitForReading();
    EXPECT_EQ(window->table()->rowCount(), 10) << "a file shown already is not added twice";
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();

    window->copyButton()->click();
    const QStringList copied = QApplication::clipboard()->text().split('\n');
    ASSERT_GE(copied.size(), 13);
    EXPECT_EQ(copied[0], "File\tChannel\tSN\tState\tBurn hours\tFailure time");
    EXPECT_EQ(copied[1], first + "\t1\tA1\tfailed\t0.2\t2025-12-09 12:10:00");
    EXPECT_EQ(copied[3], first + "\t3\t'=1+2\tfailed\t0.5\t2025-12-09 12:30:00");
    EXPECT_EQ(copied[11], "");
    EXPECT_EQ(copied[12], "Weibull fit\tValue\tLower 90 %\tUpper 90 %");

    const QString csv = dir.filePath("life.csv");
    prompts.fileAnswers.push_back(FileDialogAnswer{csv});
    window->saveButton()->click();
    ASSERT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
    QFile saved(csv);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(saved.readAll()).split("\r\n");
    EXPECT_EQ(lines[0], "File,Channel,SN,State,Burn hours,Failure time");
    EXPECT_EQ(lines[2], first + ",2,\"B,2\",failed,0.3,2025-12-09 12:20:00");
    EXPECT_EQ(lines[6], second + ",1,F1,failed,0.6,2025-12-09 12:35:00");
    EXPECT_TRUE(lines.contains("Failures,4"));
}

TEST_F(LifeWindowFiles, OneFailureGivesNoFitAndTheBurnHoursAndAForeignFileIsRefused) {
    const QString path = dir.filePath("one.fdb");
    makeFile(path, {"A1", "A2", "A3", "A4", "A5"}, 35);
    window = std::make_unique<LifeWindow>(nullptr, prompts, pool, LifeSettings{},
                                          DbCredentials{"ORVANE", "quillbrow"}, dir.path() + "/");
    window->addFile(path);
    waitForReading();
    EXPECT_FALSE(window->fit());
    // 35 + 40 + 40 + 40 minutes.
    EXPECT_EQ(window->fitLabel()->text(), "no fit: fewer than two failures. Burn hours: 2.6");
    EXPECT_EQ(window->plot()->graph(0)->dataCount(), 1);
    EXPECT_EQ(window->plot()->graph(1)->dataCount(), 0);

    const QString foreign = dir.filePath("foreign.txt");
    QFile text(foreign);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a database");
    text.close();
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
    MainWindow main(dir.filePath("kandelo"), QStringList{}, &prompts, nullptr);
    prompts.fileAnswers.push_back(FileDialogAnswer{path});
    main.openAction()->trigger();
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
    ASSERT_TRUE(window->cancelButton()->isVisible() || !window->isVisible());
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
    EXPECT_TRUE(window->reading());
}
