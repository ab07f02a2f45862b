// A recorded file of two runs with a pause between them, opened on a page: the lamps' lines break
// across the pause. The page's chart is kept as chart-gap.png in the build's artifacts folder for
// the user guide.

#include "DataFiles.h"
#include "FakeClock.h"
#include "ScriptedPrompts.h"

#include "app/MainWindow.h"
#include "app/RecordedFileView.h"
#include "app/TesterPage.h"
#include "datafile/DbConnection.h"
#include "util/DateTime.h"
#include "widgets/BandChart.h"
#include "widgets/BandGraph.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr double kSecond = 1.0 / 86400;
constexpr int kReadingsPerRun = 90;
constexpr int kStepSeconds = 10;
constexpr int kPauseSeconds = 25 * 60;

// 2026-03-02 09:00, when the first run starts; the second starts after the pause.
const double kFirstRun = DateTime::fromQDateTime(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
const double kSecondRun = kFirstRun + ((kReadingsPerRun - 1) * kStepSeconds + kPauseSeconds) * kSecond;

// Lamps warming up after each start, each at its own level.
QString readingRow(double time, int i) {
    QStringList values;
    for (int lamp = 1; lamp <= 5; ++lamp)
        values.append(QString::number(
            std::round(250.0 * lamp + 150 * (1 - std::exp(-i / 15.0)) + 10 * std::sin(i / 3.0 + lamp))));
    return QStringLiteral("INSERT INTO SIGNALS VALUES (%1, %2)").arg(time, 0, 'f', 10).arg(values.join(", "));
}

class ChartGap : public ::testing::Test {
protected:
    ChartGap() {
        qputenv("XDG_DATA_HOME", dir.filePath("xdg").toLocal8Bit());
        window = std::make_unique<MainWindow>(dir.filePath("kandelo"), QStringList{}, &prompts, &clock);
        page = window->activeTester();
        window->resize(1400, 860);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void openTwoRuns() {
        const QString path = dir.filePath("Data/two-runs.fdb");
        {
            const std::unique_ptr<DbConnection> connection = createAttachedDataFile(path);
            for (int lamp = 1; lamp <= 5; ++lamp)
                connection->executeDirect(QStringLiteral("INSERT INTO LAMPS VALUES (%1, 'L%1', 'Hg', %2)")
                                              .arg(lamp)
                                              .arg(kFirstRun, 0, 'f', 6));
            for (double start : {kFirstRun, kSecondRun})
                for (int i = 0; i < kReadingsPerRun; ++i)
                    connection->executeDirect(readingRow(start + i * kStepSeconds * kSecond, i));
        }
        prompts.fileAnswers.push_back(FileDialogAnswer{path, 0});
        window->openAction()->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page->fileView()->isReading(); }, 20000));
        ASSERT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
        // Both runs across the chart, with a little room on either side.
        const double end = kSecondRun + (kReadingsPerRun - 1) * kStepSeconds * kSecond;
        page->chart()->setTimeRange(kFirstRun - 120 * kSecond, end + 120 * kSecond);
        page->chart()->repaintNow();
    }

    // The keys where a lamp's drawn line breaks.
    QList<double> breaks(int lamp) const {
        auto* graph = qobject_cast<BandGraph*>(page->chart()->series(lamp));
        const auto data = graph->data();
        QList<double> keys;
        for (const QCPGraphData& point : graph->drawnPoints(data->constBegin(), data->constEnd()))
            if (std::isnan(point.value))
                keys.append(point.key);
        return keys;
    }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
    FakeClock clock;
    std::unique_ptr<MainWindow> window;
    TesterPage* page = nullptr;
};

} // namespace

TEST_F(ChartGap, TheLinesBreakAcrossThePauseBetweenTwoRunsAndNowhereElse) {
    openTwoRuns();
    const double lastOfFirst = kFirstRun + (kReadingsPerRun - 1) * kStepSeconds * kSecond;
    for (bool drawAll : {false, true}) {
        page->drawAllCheck()->setChecked(drawAll);
        for (int lamp = 1; lamp <= 5; ++lamp) {
            const QList<double> keys = breaks(lamp);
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
    auto redIn = [&](double key) {
        const int x = static_cast<int>(std::lround(time->coordToPixel(key)));
        int red = 0;
        for (int y = static_cast<int>(value->coordToPixel(600)); y <= value->coordToPixel(150); ++y) {
            const QColor pixel = shown.pixelColor(x, y);
            red += pixel.red() > pixel.green() + 60 && pixel.red() > pixel.blue() + 60 ? 1 : 0;
        }
        return red;
    };
    EXPECT_EQ(redIn((lastOfFirst + kSecondRun) / 2), 0) << "no line across the pause";
    EXPECT_GT(redIn(kFirstRun + 400 * kSecond), 0) << "the first run's line";
    EXPECT_GT(redIn(kSecondRun + 400 * kSecond), 0) << "the second run's line";

    const QString artifacts = QStringLiteral(KANDELO_ARTIFACTS_DIR);
    QDir().mkpath(artifacts);
    EXPECT_TRUE(shown.save(QDir(artifacts).filePath(QStringLiteral("chart-gap.png"))));
}
