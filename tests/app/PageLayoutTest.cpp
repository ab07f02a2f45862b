#include "FakeClock.h"
#include "ScriptedPrompts.h"

#include "app/MainWindow.h"
#include "app/TesterPage.h"
#include "session/TesterSession.h"
#include "util/DateTime.h"
#include "widgets/BandChart.h"
#include "widgets/LedNumber.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The main window laid out at a given size, as the operator would resize it.
class PageLayout : public ::testing::Test {
protected:
    PageLayout() {
        qputenv("XDG_DATA_HOME", dir.filePath("xdg").toLocal8Bit());
        window = std::make_unique<MainWindow>(dir.filePath("kandelo"), QStringList(), &prompts, &clock);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    TesterPage* layOut(QSize size) {
        window->resize(size);
        QCoreApplication::processEvents();
        TesterPage* page = window->activeTester();
        page->chart()->repaintNow();
        return page;
    }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
    FakeClock clock;
    std::unique_ptr<MainWindow> window;
};

// The controls of the left column that the operator sees: every visible widget without
// visible children of its own.
QList<QWidget*> leafControls(QWidget* column) {
    QList<QWidget*> leaves;
    for (QWidget* widget : column->findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->inherits("QScrollBar"))
            continue;
        bool hasVisibleChild = false;
        for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            hasVisibleChild = hasVisibleChild || child->isVisible();
        if (!hasVisibleChild)
            leaves.append(widget);
    }
    return leaves;
}

// Every lamp failed, so each display carries its longest state text and its red frame.
void failEveryLamp(TesterPage* page) {
    const double start = DateTime::fromQDateTime(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    LampLifeTracker::Values burning;
    LampLifeTracker::Values out;
    burning.fill(1000.0);
    out.fill(0.0);
    LampLifeTracker tracker(page->session().lifeSettings());
    for (int second = 0; second <= 240; second += 30)
        tracker.addReading(start + second * DateTime::kSecond, second < 120 ? burning : out);
    page->session().takeLife(tracker);
}

} // namespace

TEST_F(PageLayout, TheLeftColumnNeverOverlapsAndScrollsWhenItDoesNotFit) {
    failEveryLamp(window->activeTester());
    for (int lamp = 1; lamp <= TesterPage::kLamps; ++lamp)
        ASSERT_EQ(window->activeTester()->lifeLabel(lamp)->text(), "FAILED 2026-12-13 10:02 after 0.0 h");
    const QSize minimum = window->minimumSize();
    ASSERT_GE(minimum.width(), 640);
    ASSERT_GE(minimum.height(), 400);
    for (const QSize size : {minimum, QSize(1024, 600), QSize(1600, 900)}) {
        TesterPage* page = layOut(size);
        EXPECT_EQ(window->size(), size);
        auto* scroll = page->findChild<QScrollArea*>("controlScroll");
        ASSERT_NE(scroll, nullptr);
        QWidget* column = scroll->widget();
        const QList<QWidget*> controls = leafControls(column);
        ASSERT_GE(controls.size(), 30);
        for (int lamp = 1; lamp <= TesterPage::kLamps; ++lamp)
            EXPECT_TRUE(controls.contains(page->lifeLabel(lamp))) << lamp;
        for (int i = 0; i < controls.size(); ++i) {
            const QRect a(controls[i]->mapTo(column, QPoint(0, 0)), controls[i]->size());
            EXPECT_TRUE(column->rect().contains(a))
                << controls[i]->objectName().toStdString() << " at " << size.width() << "x" << size.height();
            for (int j = i + 1; j < controls.size(); ++j) {
                const QRect b(controls[j]->mapTo(column, QPoint(0, 0)), controls[j]->size());
                EXPECT_FALSE(a.intersects(b)) << controls[i]->metaObject()->className() << " "
                                              << controls[i]->objectName().toStdString() << " and "
                                              << controls[j]->metaObject()->className() << " "
                                              << controls[j]->objectName().toStdString() << " at "
                                              << size.width() << "x" << size.height();
            }
        }
        // Whatever does not fit can be scrolled to.
        EXPECT_GE(scroll->verticalScrollBar()->maximum() + scroll->viewport()->height(), column->height());
        // The chart keeps room beside the columns.
        EXPECT_GE(page->chart()->width(), 300) << size.width() << "x" << size.height();
    }
    TesterPage* page = layOut({800, 500});
    EXPECT_TRUE(page->findChild<QScrollArea*>("controlScroll")->verticalScrollBar()->isVisible())
        << "the column does not fit at the smallest size";
}

TEST_F(PageLayout, DisplaysGrowWithTheWindow) {
    const int small = layOut(window->minimumSize())->led(1)->digitHeight();
    TesterPage* page = layOut({1600, 900});
    for (int lamp = 1; lamp <= TesterPage::kLamps; ++lamp)
        EXPECT_GE(page->led(lamp)->digitHeight(), 40) << lamp;
    EXPECT_GT(page->led(1)->digitHeight(), small);
}

TEST_F(PageLayout, AllFiveBandsHaveTheSameHeightAndTheTimeLabelsLieBelowThem) {
    for (const QSize size : {window->minimumSize(), QSize(1024, 600), QSize(1600, 900), QSize(1920, 1200)}) {
        BandChart* chart = layOut(size)->chart();
        const int height = chart->bandRect(1).height();
        EXPECT_GT(height, 20);
        for (int lamp = 2; lamp <= BandChart::kLamps; ++lamp)
            EXPECT_NEAR(chart->bandRect(lamp).height(), height, 1)
                << "lamp " << lamp << " at " << size.width() << "x" << size.height();
        const QRect labels = chart->timeAxisArea();
        EXPECT_GE(labels.top(), chart->bandRect(BandChart::kLamps).bottom());
        EXPECT_GT(labels.height(), 20) << "room for the rotated hh:mm labels";
        EXPECT_FALSE(chart->timeAxis()->tickVectorLabels().isEmpty());
    }
}
