#include "ChartPageFixture.h"
#include "LineBreakKeys.h"

#include "widgets/BandGraph.h"

#include <QCheckBox>
#include <cmath>

namespace {

using DrawAll = ChartPage;

struct Point {
    int column;
    double value;
};

} // namespace

TEST_F(DrawAll, ClearedDrawsOnlyTheFirstOfConsecutivePointsOnOnePixelColumn) {
    // Ten minutes across, so that even the point far on follows within the gap and the line is
    // one stretch.
    chart().setTimeRange(0, 600.0 / 86400);
    chart().repaintNow();
    const QCPAxis* time = chart().timeAxis();
    const int left = chart().band(1)->rect().left();
    // Three points on column 10 (the middle one the highest), one on 11, two on 12, one far on.
    const Point fixture[] = {{10, 5}, {10, 900}, {10, 7}, {11, 100}, {12, 50}, {12, 2000}, {30, 400}};
    const double offsets[] = {0, 0.2, 0.4};
    int previousColumn = -1, sameColumn = 0;
    for (const Point& p : fixture) {
        sameColumn = p.column == previousColumn ? sameColumn + 1 : 0;
        previousColumn = p.column;
        for (int lamp = 1; lamp <= 5; ++lamp)
            session.chartReadings().add(lamp, time->pixelToCoord(left + p.column + offsets[sameColumn]),
                                        p.value);
    }
    chart().repaintNow();
    auto values = [&](int lamp) {
        auto* graph = qobject_cast<BandGraph*>(chart().series(lamp));
        const auto data = graph->data();
        QList<double> drawn;
        for (const QCPGraphData& point : graph->drawnPoints(data->constBegin(), data->constEnd()))
            drawn.append(point.value);
        return drawn;
    };

    // Set, every point counts: whatever the library samples, no column loses its extremes.
    auto keepsEveryExtreme = [&](int lamp) {
        const QList<double> drawn = values(lamp);
        return std::all_of(std::begin(fixture), std::end(fixture),
                           [&](const Point& p) { return p.value == 7 || drawn.contains(p.value); });
    };
    ASSERT_TRUE(page.drawAllCheck()->isChecked());
    EXPECT_TRUE(keepsEveryExtreme(3));
    page.drawAllCheck()->setChecked(false);
    for (int lamp = 1; lamp <= 5; ++lamp) {
        EXPECT_EQ(values(lamp), (QList<double>{5, 100, 50, 400})) << "lamp " << lamp;
        EXPECT_EQ(session.chartReadings().count(lamp), 7);
    }
    page.drawAllCheck()->setChecked(true);
    EXPECT_TRUE(keepsEveryExtreme(5));
}

// While recording, a pause longer than the life gap breaks every lamp's line, drawn all or thinned;
// a longer gap in the settings joins it again.
TEST_F(DrawAll, APauseInARunBreaksTheLinesAsLongAsItIsLongerThanTheGap) {
    startRun(at(10, 0));
    for (int second = 0; second < 30; ++second)
        readingAt(at(10, 0, second));
    for (int second = 0; second < 30; ++second)
        readingAt(at(10, 5, second));
    // Ten minutes across: the pause spans many pixel columns.
    chart().setTimeRange(at(10, 0), at(10, 10));
    auto breaks = [&](int lamp) { return lineBreakKeys(chart(), lamp); };
    for (bool drawAll : {true, false}) {
        page.drawAllCheck()->setChecked(drawAll);
        for (int lamp = 1; lamp <= 5; ++lamp) {
            const QList<double> keys = breaks(lamp);
            ASSERT_EQ(keys.size(), 1) << "lamp " << lamp;
            EXPECT_GT(keys[0], at(10, 0, 29));
            EXPECT_LT(keys[0], at(10, 5));
        }
    }
    LifeSettings longGap;
    longGap.gap = 600;
    session.setLifeSettings(longGap);
    EXPECT_TRUE(breaks(1).isEmpty());
}
