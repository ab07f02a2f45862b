/*
 * Checks how the tester page of the main window lays out at many window sizes. The left control
 * column must keep its visible leaf widgets inside it and apart from each other, and it must
 * scroll when it is too tall. From 1024x600 up, every lamp display and its whole life text must be
 * in view, and the displays must grow with the window. The chart's five bands must share one
 * height above the time labels, and a long alarm line must be shortened on screen while its
 * tooltip and accessible description carry it whole. Each test gets a fresh window from the
 * PageLayout fixture and calls layOut before every measurement; failEveryLamp first gives every
 * display its longest text.
 */
#include "FakeClock.h"
#include "ScriptedPrompts.h"

#include "app/MainWindow.h"
#include "app/TesterPage.h"
#include "session/TesterSession.h"
#include "util/DateTime.h"
#include "widgets/BandChart.h"
#include "widgets/ElidedLabel.h"
#include "widgets/HtmlStatusBar.h"
#include "widgets/LedNumber.h"

#include <QAccessible>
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
    // XDG_DATA_HOME is pointed into the temporary directory before the window exists, so anything
    // the window keeps under that location stays inside this test's directory.
    PageLayout() {
        qputenv("XDG_DATA_HOME", dir.filePath("xdg").toLocal8Bit());
        window = std::make_unique<MainWindow>(dir.filePath("kandelo"), QStringList(), &prompts, &clock);
        window->show();
        // Later checks of size, visibility and isVisible only mean something once the window is
        // actually exposed.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // The resize only queues layout work, so processEvents runs it before anything is measured.
    // The chart is then repainted at once, so callers that read its band rectangles or axis area
    // see them at the new size.
    TesterPage* layOut(QSize size) {
        window->resize(size);
        QCoreApplication::processEvents();
        TesterPage* page = window->activeTester();
        page->chart()->repaintNow();
        return page;
    }

    // Declared first, so it is destroyed last, after the window that writes into it.
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    FakeClock clock;
    // Declared last, so it is destroyed first, while the prompts and clock it was given by pointer
    // still exist.
    std::unique_ptr<MainWindow> window;
};

// The controls of the left column that the operator sees: every visible widget without
// visible children of its own.
QList<QWidget*> leafControls(QWidget* column) {
    // Takes every descendant, because findChildren searches recursively by default. A widget
    // counts as a leaf if it is visible, is not a scroll bar, and has no visible direct child. For
    // example, a visible frame holding a visible label is left out, while the label is kept.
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
    // Readings come every 30 s from 0 to 240 s, nine in all. Those at 0, 30, 60 and 90 s carry
    // 1000 for every lamp, and those from 120 s on carry 0. The test below expects the text to put
    // each failure at 10:02, two minutes after the start.
    const double start = DateTime::fromQDateTime(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    LampLifeTracker::Values burning;
    LampLifeTracker::Values out;
    burning.fill(1000.0);
    out.fill(0.0);
    // The tracker is built from the session's own life settings, so the failure is judged as the
    // page itself would judge it. Its result is then handed to the session in one step.
    LampLifeTracker tracker(page->session().lifeSettings());
    for (int second = 0; second <= 240; second += 30)
        tracker.addReading(start + second * DateTime::kSecond, second < 120 ? burning : out);
    page->session().takeLife(tracker);
}

} // namespace

// The failed life texts are confirmed first, so the overlap checks run with the longest text every
// display can show.
TEST_F(PageLayout, TheLeftColumnNeverOverlapsAndScrollsWhenItDoesNotFit) {
    failEveryLamp(window->activeTester());
    for (int lamp = 1; lamp <= TesterPage::kLamps; ++lamp)
        ASSERT_EQ(window->activeTester()->lifeLabel(lamp)->text(), "FAILED 2026-12-13 10:02 after 2 min");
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
        // A column with fewer leaves than this would make the overlap checks prove little. Each
        // lamp's life label must also be among the leaves.
        ASSERT_GE(controls.size(), 30);
        for (int lamp = 1; lamp <= TesterPage::kLamps; ++lamp)
            EXPECT_TRUE(controls.contains(page->lifeLabel(lamp))) << lamp;
        // Every leaf must lie inside the column, and every pair must be disjoint. Each pair is
        // checked only once, because j starts after i.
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
    // At 800x500 the column is expected to overflow, so the scroll bar has to be shown.
    TesterPage* page = layOut({800, 500});
    EXPECT_TRUE(page->findChild<QScrollArea*>("controlScroll")->verticalScrollBar()->isVisible())
        << "the column does not fit at the smallest size";
}

// A lamp out of sight is a lamp nobody watches: from 1024x600 up, every display with its serial
// number box and its whole life text (a failed lamp's, the longest) is in view without scrolling.
TEST_F(PageLayout, EveryLampIsInViewWithoutScrollingFrom1024x600Up) {
    // Sizes include the window's own initial size, so the size it opens at is held to the same
    // rule.
    failEveryLamp(window->activeTester());
    const QSize initial = window->size();
    for (const QSize size : {QSize(1024, 600), initial, QSize(1024, 768), QSize(1280, 720), QSize(1280, 800),
                             QSize(1366, 768), QSize(1600, 900), QSize(1920, 1080), QSize(2560, 1440)}) {
        const std::string at = std::to_string(size.width()) + "x" + std::to_string(size.height());
        TesterPage* page = layOut(size);
        ASSERT_EQ(window->size(), size);
        auto* scroll = page->findChild<QScrollArea*>("controlScroll");
        QWidget* viewport = scroll->viewport();
        // The scroll bar must be hidden and the column unscrolled, so what is seen is the top of
        // the column without any help from scrolling.
        EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << at;
        EXPECT_EQ(scroll->verticalScrollBar()->value(), 0) << at;
        const QRect visible(viewport->mapTo(window.get(), QPoint(0, 0)), viewport->size());
        EXPECT_TRUE(window->rect().contains(visible)) << at;
        for (int lamp = 1; lamp <= TesterPage::kLamps; ++lamp) {
            QLabel* life = page->lifeLabel(lamp);
            // The casts give the initializer list a single element type, QWidget*, for four
            // different widget classes.
            for (QWidget* part :
                 {static_cast<QWidget*>(page->ledBlock(lamp)), static_cast<QWidget*>(page->led(lamp)),
                  static_cast<QWidget*>(page->serialNumberEdit(lamp)), static_cast<QWidget*>(life)}) {
                const QRect shown(part->mapTo(viewport, QPoint(0, 0)), part->size());
                EXPECT_TRUE(part->isVisible() && viewport->rect().contains(shown))
                    << part->objectName().toStdString() << " at " << at;
            }
            // Compares the pixel width of the whole life text in the label's font with the label's
            // contents width, so a text cut at its end fails here, not just one that leaves the
            // viewport.
            EXPECT_LE(life->fontMetrics().horizontalAdvance(life->text()), life->contentsRect().width())
                << "lamp " << lamp << "'s life text is cut at " << at;
            EXPECT_GE(page->led(lamp)->digitHeight(), 16) << "lamp " << lamp << " at " << at;
        }
    }
}

TEST_F(PageLayout, DisplaysGrowWithTheWindow) {
    // Lamp 1's digit height is measured at the minimum size first, so the later size can be
    // compared against it.
    const int small = layOut(window->minimumSize())->led(1)->digitHeight();
    TesterPage* page = layOut({1600, 900});
    for (int lamp = 1; lamp <= TesterPage::kLamps; ++lamp)
        EXPECT_GE(page->led(lamp)->digitHeight(), 40) << lamp;
    EXPECT_GT(page->led(1)->digitHeight(), small);
}

// At each size, band 1's height must be over 20 px. The other bands may differ from it by at most
// 1 px, allowing for the rounding left over when the chart height is split between five bands.
TEST_F(PageLayout, AllFiveBandsHaveTheSameHeightAndTheTimeLabelsLieBelowThem) {
    for (const QSize size : {window->minimumSize(), QSize(1024, 600), QSize(1600, 900), QSize(1920, 1200)}) {
        BandChart* chart = layOut(size)->chart();
        const int height = chart->bandRect(1).height();
        EXPECT_GT(height, 20);
        for (int lamp = 2; lamp <= BandChart::kLamps; ++lamp)
            EXPECT_NEAR(chart->bandRect(lamp).height(), height, 1)
                << "lamp " << lamp << " at " << size.width() << "x" << size.height();
        const QRect labels = chart->timeAxisArea();
        // The time-axis area must start at or below the last band's bottom, so the labels never
        // sit over a band.
        EXPECT_GE(labels.top(), chart->bandRect(BandChart::kLamps).bottom());
        EXPECT_GT(labels.height(), 20) << "room for the rotated hh:mm labels";
        EXPECT_FALSE(chart->timeAxis()->tickVectorLabels().isEmpty());
    }
}

// A long alarm line is shortened on screen instead of widening the window or running off its
// edge; its tooltip and assistive technology, which reads the label as "Alarms", get it whole.
// (That the change is announced is seen through the accessibility bus, which this platform
// lacks: tests/accessibility.)
TEST_F(PageLayout, ALongAlarmLineStaysInTheWindowAndIsReadWhole) {
    layOut({1024, 600});
    auto* label = window->statusBar()->findChild<QLabel*>("alarmText");
    ASSERT_NE(label, nullptr);
    // The prefix plus eight repeats is far wider than a 1024 px status bar, so the label has to
    // elide.
    const QString text = "server not answering: " + QString("the journal keeps every reading; ").repeated(8);
    window->activeTester()->session().setAlarm(PageAlarms::Kind::ServerUnreachable, text);
    QCoreApplication::processEvents();
    // The status bar puts the tester's name in front of the session's alarm text.
    const QString line = "Test Unit 1: " + text;
    ASSERT_EQ(window->statusBar()->alarmText(), line);

    // An unchanged window size shows that the label did not force the window wider.
    EXPECT_EQ(window->size(), QSize(1024, 600));
    EXPECT_TRUE(label->isVisible());
    const QRect shown(label->mapTo(window.get(), QPoint(0, 0)), label->size());
    EXPECT_TRUE(window->rect().contains(shown));
    auto* elided = qobject_cast<ElidedLabel*>(label);
    ASSERT_NE(elided, nullptr);
    // The shown text must end in the horizontal ellipsis character. With that character chopped
    // off, what remains must be a prefix of the full line.
    EXPECT_TRUE(elided->shownText().endsWith(QChar(0x2026))) << elided->shownText().toStdString();
    EXPECT_TRUE(line.startsWith(elided->shownText().chopped(1)));
    EXPECT_EQ(label->toolTip(), line);
    QAccessibleInterface* alarms = QAccessible::queryAccessibleInterface(label);
    ASSERT_NE(alarms, nullptr);
    EXPECT_EQ(alarms->text(QAccessible::Name), "Alarms");
    EXPECT_EQ(alarms->text(QAccessible::Description), line);

    // Setting an empty alarm text clears the alarm: the label is hidden and its accessible
    // description becomes empty.
    window->activeTester()->session().setAlarm(PageAlarms::Kind::ServerUnreachable, QString());
    QCoreApplication::processEvents();
    EXPECT_FALSE(label->isVisible());
    EXPECT_EQ(alarms->text(QAccessible::Description), "");
}
