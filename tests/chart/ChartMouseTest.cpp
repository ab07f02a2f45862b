/*
 * Tests the mouse on the band chart through the ChartPage fixture, which opens on a one-hour time
 * window. A left-drag rectangle gives all five lamp axes one value span and gives the time axis
 * the drag's time span. A drag ending left of its start undoes back to the ranges before the first
 * zoom of a sequence. Small drags and the wheel change nothing. A right drag pans only the time
 * axis, and a drag on the time-axis area scrolls it without remembering ranges. The helpers turn
 * values and width fractions into pixel positions, so each drag can be aimed at known values.
 */
#include "ChartPageFixture.h"

#include "widgets/ChartMouse.h"

#include <QSignalSpy>
#include <QWheelEvent>

namespace {

class ChartMouseZoom : public ChartPage {
protected:
    ChartMouseZoom() {
        session.setTimeWindow(at(10, 0), at(11, 0));
        chart().setTimeRange(session.timeStart(), session.timeEnd());
        chart().setValueRange(5, 100, 2000);
        // Repainted now, so axis pixel mappings and band rectangles are valid before any helper
        // uses them.
        chart().repaintNow();
    }

    int rowOf(int lamp, double value) { return qRound(chart().lampAxis(lamp)->coordToPixel(value)); }
    // For example, a fraction of 0.25 in a band 400 px wide starting at x=50 gives column 150.
    int columnAt(double fraction) {
        const QRect band = chart().band(1)->rect();
        return band.left() + qRound(fraction * band.width());
    }
    // Value change one pixel row makes on a lamp's axis.
    double rowStep(int lamp) {
        return chart().lampAxis(lamp)->range().size() / chart().band(lamp)->rect().height();
    }

    // Moving through the midpoint gives the chart motion events between the press and the release.
    void drag(Qt::MouseButton button, QPoint from, QPoint to) {
        QTest::mousePress(&chart(), button, {}, from);
        QTest::mouseMove(&chart(), (from + to) / 2);
        QTest::mouseMove(&chart(), to);
        QTest::mouseRelease(&chart(), button, {}, to);
    }

    struct Ranges {
        QCPRange time;
        std::array<QCPRange, 5> lamps;
    };
    Ranges ranges() {
        Ranges r{chart().timeRange(), {}};
        for (int lamp = 1; lamp <= 5; ++lamp)
            r.lamps[lamp - 1] = chart().lampAxis(lamp)->range();
        return r;
    }
    void expectRanges(const Ranges& expected) {
        const Ranges now = ranges();
        EXPECT_EQ(now.time, expected.time);
        for (int lamp = 1; lamp <= 5; ++lamp)
            EXPECT_EQ(now.lamps[lamp - 1], expected.lamps[lamp - 1]) << "lamp " << lamp;
    }
    // All five ranges must equal lamp 1's exactly, and lamp 1's range must match lo and hi within
    // the tolerance.
    void expectAllLampsShow(double lo, double hi, double tolerance) {
        for (int lamp = 1; lamp <= 5; ++lamp) {
            EXPECT_EQ(chart().lampAxis(lamp)->range(), chart().lampAxis(1)->range()) << "lamp " << lamp;
            EXPECT_NEAR(chart().lampAxis(lamp)->range().lower, lo, tolerance) << "lamp " << lamp;
            EXPECT_NEAR(chart().lampAxis(lamp)->range().upper, hi, tolerance) << "lamp " << lamp;
        }
    }
    void expectUndone(const Ranges& beforeZoom) {
        for (int lamp = 1; lamp <= 4; ++lamp)
            EXPECT_EQ(chart().lampAxis(lamp)->range(), QCPRange(0, 2100)) << "lamp " << lamp;
        EXPECT_EQ(chart().lampAxis(5)->range(), beforeZoom.lamps[4]);
        EXPECT_EQ(chart().timeRange(), beforeZoom.time);
    }
};

} // namespace

TEST_F(ChartMouseZoom, RectangleInLamp2sBandGivesAllFiveLampsItsValueSpanAndTheTimeAxisItsTimeSpan) {
    const QPoint from(columnAt(0.25), rowOf(2, 1500));
    const QPoint to(columnAt(0.5), rowOf(2, 500));
    // The expected time span is read from the same pixels the drag uses, so the only error allowed
    // is one column.
    const double timeFrom = chart().timeAxis()->pixelToCoord(from.x());
    const double timeTo = chart().timeAxis()->pixelToCoord(to.x());
    const double oneRow = rowStep(2);
    const double oneColumn = chart().timeRange().size() / chart().band(5)->rect().width();
    QSignalSpy zooms(&chart(), &BandChart::zoomed);

    drag(Qt::LeftButton, from, to);

    ASSERT_EQ(zooms.count(), 1);
    EXPECT_EQ(zooms[0][0].toInt(), from.y());
    EXPECT_EQ(zooms[0][1].toInt(), to.y());
    expectAllLampsShow(500, 1500, oneRow);
    EXPECT_NEAR(chart().timeRange().lower, timeFrom, oneColumn);
    EXPECT_NEAR(chart().timeRange().upper, timeTo, oneColumn);
    // The session's time window stays the same, so the zoom changes only what the chart shows.
    EXPECT_DOUBLE_EQ(session.timeStart(), at(10, 0));
    EXPECT_DOUBLE_EQ(session.timeEnd(), at(11, 0));
}

TEST_F(ChartMouseZoom, TopEdgeOutsideTheBandsOfLamps1To4TakesTheRangeTheChartGaveLamp5) {
    const Ranges before = ranges();
    const QCPAxis* lamp5 = chart().lampAxis(5);
    // The midpoint between band 1's bottom and band 2's top, which lies outside every band.
    const int gapRow = (chart().band(1)->rect().bottom() + chart().band(2)->rect().top()) / 2;
    const std::pair<const char*, std::pair<int, int>> cases[] = {
        {"lamp 5 band", {rowOf(5, 1800), rowOf(5, 900)}},
        {"gap between lamps 1 and 2", {gapRow, rowOf(3, 1000)}},
    };
    for (const auto& [where, rows] : cases) {
        // Both cases compute their expectation through lamp 5's axis. A start in the gap is
        // therefore read on lamp 5's scale, even when the drag ends in lamp 3's band.
        const double expectedHi = lamp5->pixelToCoord(rows.first);
        const double expectedLo = lamp5->pixelToCoord(rows.second);
        const double oneRow = rowStep(5);
        drag(Qt::LeftButton, {columnAt(0.2), rows.first}, {columnAt(0.6), rows.second});
        SCOPED_TRACE(where);
        expectAllLampsShow(expectedLo, expectedHi, oneRow);
        // The reverse drag ends left of its start and undoes the zoom, so the next case starts
        // from the same ranges.
        drag(Qt::LeftButton, {columnAt(0.6), rows.second}, {columnAt(0.2), rows.first});
        expectUndone(before);
    }
}

TEST_F(ChartMouseZoom, UndoReturnsToTheRangesBeforeTheFirstZoomOfASequence) {
    const Ranges before = ranges();
    QSignalSpy undos(&chart(), &BandChart::zoomUndone);
    drag(Qt::LeftButton, {columnAt(0.1), rowOf(3, 2000)}, {columnAt(0.7), rowOf(3, 200)});
    const Ranges afterFirst = ranges();
    drag(Qt::LeftButton, {columnAt(0.3), rowOf(3, 1500)}, {columnAt(0.5), rowOf(3, 1000)});
    // Guards against the second zoom silently doing nothing, which would let the undo check pass
    // too easily.
    ASSERT_NE(ranges().time, afterFirst.time);

    // This drag ends left of its start, which undoes the zoom. A single undo must go back past
    // both zooms to the ranges before the first.
    drag(Qt::LeftButton, {columnAt(0.5), rowOf(1, 1000)}, {columnAt(0.3), rowOf(1, 500)});

    EXPECT_EQ(undos.count(), 1);
    expectUndone(before);
    EXPECT_FALSE(chart().mouse().holdsRememberedRanges());
}

TEST_F(ChartMouseZoom, DragsOfSixteenPixelsOrLessAndTheWheelChangeNothing) {
    const Ranges before = ranges();
    QSignalSpy zooms(&chart(), &BandChart::zoomed);
    QSignalSpy undos(&chart(), &BandChart::zoomUndone);
    const QPoint from(columnAt(0.5), rowOf(2, 1500));
    // Each offset moves exactly 16 px along one axis and 100 along the other, so a drag that is
    // too short in either direction alone is ignored.
    for (const QPoint& offset : {QPoint(16, 100), QPoint(100, 16), QPoint(-16, 100), QPoint(-100, -16)})
        drag(Qt::LeftButton, from, from + offset);
    // An angle delta of 120 is one standard wheel notch.
    QWheelEvent wheel(QPointF(from), chart().mapToGlobal(QPointF(from)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&chart(), &wheel);

    EXPECT_EQ(zooms.count(), 0);
    EXPECT_EQ(undos.count(), 0);
    expectRanges(before);
}

TEST_F(ChartMouseZoom, RightDragPansOnlyTheTimeAxisAndAnUndoTakesThePanBack) {
    const Ranges before = ranges();
    const int width = chart().band(5)->rect().width();
    const int shift = width / 4;
    drag(Qt::RightButton, {columnAt(0.6), rowOf(2, 1000)}, {columnAt(0.6) - shift, rowOf(4, 300)});

    // Dragging left by a quarter of the band width moves the window later by a quarter of its
    // span. For a one-hour span that is 15 minutes.
    EXPECT_NEAR(chart().timeRange().lower, before.time.lower + before.time.size() * shift / width, 1e-9);
    EXPECT_DOUBLE_EQ(chart().timeRange().size(), before.time.size());
    for (int lamp = 1; lamp <= 5; ++lamp)
        EXPECT_EQ(chart().lampAxis(lamp)->range(), before.lamps[lamp - 1]);
    EXPECT_DOUBLE_EQ(session.timeStart(), at(10, 0));

    // A zoom followed by an undo returns to the ranges from before the pan, so the undo takes the
    // pan back too.
    drag(Qt::LeftButton, {columnAt(0.3), rowOf(2, 1500)}, {columnAt(0.5), rowOf(2, 500)});
    drag(Qt::LeftButton, {columnAt(0.5), rowOf(2, 1500)}, {columnAt(0.3), rowOf(2, 500)});
    expectUndone(before);
}

TEST_F(ChartMouseZoom, DraggingTheTimeAxisScrollsItWithoutRememberingRanges) {
    const Ranges before = ranges();
    const QRect axis = chart().timeAxisArea();
    const int row = axis.top() + axis.height() / 4;
    const int width = chart().band(5)->rect().width();
    const int shift = width / 2;
    // The drag rises 30 px as well, but only the horizontal shift matters. Half the band width to
    // the right moves the time window earlier by half its span.
    drag(Qt::LeftButton, {columnAt(0.2), row}, {columnAt(0.2) + shift, row + 30});

    EXPECT_NEAR(chart().timeRange().lower, before.time.lower - before.time.size() * shift / width, 1e-9);
    EXPECT_FALSE(chart().mouse().holdsRememberedRanges());
    EXPECT_DOUBLE_EQ(session.timeEnd(), at(11, 0));
    for (int lamp = 1; lamp <= 5; ++lamp)
        EXPECT_EQ(chart().lampAxis(lamp)->range(), before.lamps[lamp - 1]);
}

TEST_F(ChartMouseZoom, DuringARunTheNextScrollStepResetsTheTimeAxisButKeepsTheVerticalZoom) {
    // The time unit is days, so 0.5 / 24 below is half an hour.
    choose(page.viewWindowList(), "OneHour");
    choose(page.scrollList(), "ThirtySeconds");
    startRun(at(10, 0));
    readingAt(at(10, 30));
    drag(Qt::LeftButton, {columnAt(0.25), rowOf(2, 1500)}, {columnAt(0.5), rowOf(2, 500)});
    const QCPRange zoomedValues = chart().lampAxis(3)->range();
    ASSERT_LT(chart().timeRange().size(), 0.5 / 24);

    readingAt(at(10, 45));
    EXPECT_LT(chart().timeRange().size(), 0.5 / 24);
    // The reading at 11:00:01 passes the window's end, so the chart scrolls by one thirty-second
    // step. It shows the full hour from 10:00:30 to 11:00:30, dropping the time zoom while keeping
    // the value zoom.
    readingAt(at(11, 0, 1));
    EXPECT_DOUBLE_EQ(chart().timeRange().lower, at(10, 0, 30));
    EXPECT_DOUBLE_EQ(chart().timeRange().upper, at(11, 0, 30));
    for (int lamp = 1; lamp <= 5; ++lamp)
        EXPECT_EQ(chart().lampAxis(lamp)->range(), zoomedValues) << "lamp " << lamp;
}

TEST_F(ChartMouseZoom, WhileDraggingTheRectangleIsOutlinedInRed) {
    const QPoint from(columnAt(0.2), rowOf(3, 1800));
    const QPoint to(columnAt(0.4), rowOf(3, 600));
    QTest::mousePress(&chart(), Qt::LeftButton, {}, from);
    QTest::mouseMove(&chart(), to);
    // Grabbed while the button is still held, so the outline is in the image. After the release,
    // the start pixel must no longer be red.
    const QImage shown = chart().grab().toImage();
    QTest::mouseRelease(&chart(), Qt::LeftButton, {}, to);

    for (const QPoint& corner : {from, to, QPoint(from.x(), to.y()), QPoint(to.x(), from.y())})
        EXPECT_EQ(shown.pixelColor(corner), QColor(Qt::red)) << corner.x() << "," << corner.y();
    EXPECT_NE(chart().grab().toImage().pixelColor(from), QColor(Qt::red));
}
