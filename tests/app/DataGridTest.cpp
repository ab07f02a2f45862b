#include "FakeClock.h"
#include "ScriptedPrompts.h"
#include "WaitUntil.h"

#include "app/MainWindow.h"
#include "app/TesterPage.h"
#include "datafile/DbTableModel.h"
#include "session/TesterSession.h"
#include "util/DateTime.h"
#include "widgets/ReadingGrid.h"

#include <QAction>
#include <QHeaderView>
#include <QLocale>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A page recording into a new file, its side grid on screen, readings arriving on a fake clock.
class DataGrid : public ::testing::Test {
protected:
    void startRun(const QLocale& locale) {
        QLocale::setDefault(locale);
        qputenv("XDG_DATA_HOME", dir.filePath("xdg").toLocal8Bit());
        window = std::make_unique<MainWindow>(dir.filePath("kandelo"), QStringList(), &prompts, &clock);
        window->resize(1280, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        prompts.textAnswers.push_back("grid" + locale.name());
        window->newAction()->trigger();
        ASSERT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
        page = window->activeTester();
        grid = page->grid();
        page->session().beginRecording();
    }
    ~DataGrid() override { QLocale::setDefault(QLocale::c()); }

    // count readings a tenth of a second apart from `first`; returns once the grid has them all.
    void readings(int count) {
        const int before = grid->model()->rowCount();
        for (int i = 0; i < count; ++i) {
            clock.nowDays = start + (before + i) * DateTime::kSecond / 10;
            page->session().processReading("0834,0000,0ABC,0abc,1000");
        }
        ASSERT_TRUE(waitUntil([&] { return grid->model()->rowCount() == before + count; }, 5000))
            << grid->model()->rowCount() << " rows of " << before + count;
        QCoreApplication::processEvents();
    }
    QString shown(int row, int column) const { return grid->model()->index(row, column).data().toString(); }
    bool lastRowInView() const {
        const QModelIndex last = grid->model()->index(grid->model()->rowCount() - 1, 0);
        const QRect row = grid->visualRect(last);
        return row.top() >= 0 && row.bottom() < grid->viewport()->height();
    }

    // Not a static: the day count's epoch is a static of its own, set up in no known order.
    const double start = DateTime::fromQDateTime(QDateTime(QDate(2026, 12, 13), QTime(14, 5, 7, 300)));
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    FakeClock clock;
    std::unique_ptr<MainWindow> window;
    TesterPage* page = nullptr;
    ReadingGrid* grid = nullptr;
};

} // namespace

// The stored day number means nothing to an operator: the grid shows a date and time in the
// locale's short form, to the second, and keeps the number in the tooltip. Every column is wide
// enough for its title and its values.
TEST_F(DataGrid, TimesReadAsLocalDatesAndTimesAndEveryColumnFitsItsValues) {
    const std::pair<QLocale, QString> cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "12/13/26 2:05:07 PM"},
        {QLocale(QLocale::German, QLocale::Germany), "13.12.26 14:05:07"},
    };
    for (const auto& [locale, expected] : cases) {
        startRun(locale);
        readings(3);
        ASSERT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "SIGNAL_TIME");
        EXPECT_EQ(shown(0, 0).toStdString(), expected.toStdString()) << locale.name().toStdString();
        const QString stored = grid->model()->index(0, 0).data(Qt::ToolTipRole).toString();
        EXPECT_EQ(stored.toStdString(), page->gridModel()->index(0, 0).data().toString().toStdString());
        EXPECT_NEAR(stored.toDouble(), start, DateTime::kSecond / 1000);
        EXPECT_EQ(shown(2, 1), "2100");
        for (int column = 0; column < grid->model()->columnCount(); ++column) {
            const int width = grid->columnWidth(column);
            EXPECT_GE(width, grid->horizontalHeader()->sectionSizeHint(column)) << column;
            EXPECT_GT(width, grid->fontMetrics().horizontalAdvance(shown(2, column))) << column;
            EXPECT_GT(width, grid->fontMetrics().horizontalAdvance("2100.5")) << column;
        }
        window.reset();
    }
}

// During a run the newest row stays in view while the operator stays at the bottom; scrolled
// up, the grid stays where the operator put it; scrolled back down, it follows again.
TEST_F(DataGrid, FollowsTheNewestRowUnlessTheOperatorScrolledAway) {
    startRun(QLocale::c());
    readings(100);
    EXPECT_TRUE(lastRowInView());
    readings(50);
    EXPECT_TRUE(lastRowInView());

    QScrollBar* bar = grid->verticalScrollBar();
    bar->setValue(20);
    const int topRow = grid->rowAt(0);
    readings(50);
    EXPECT_FALSE(lastRowInView());
    EXPECT_EQ(bar->value(), 20);
    EXPECT_EQ(grid->rowAt(0), topRow);

    bar->setValue(bar->maximum());
    readings(50);
    EXPECT_TRUE(lastRowInView());
}
