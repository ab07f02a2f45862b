#include "life/WeibullPaper.h"
#include "life/WeibullPaperLayout.h"

#include <QStringList>

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct RankCase {
    std::string name;
    std::vector<LifeObservation> observations;
    std::vector<double> adjustedRanks;
};

} // namespace

// Johnson's adjusted ranks, worked by hand: rank(j) = rank(j-1) + (n + 1 - rank(j-1)) / (1 +
// reverse rank), the reverse rank counting the units at or after the failure.
TEST(WeibullPaper, AdjustedRanksShareTheSuspensionsPlaces) {
    const RankCase cases[] = {
        {"complete data keeps the plain ranks", {{30, true}, {10, true}, {20, true}}, {1, 2, 3}},
        {"a suspension between failures",
         {{10, true}, {20, false}, {30, true}, {40, true}},
         {1, 7.0 / 3, 11.0 / 3}},
        {"suspensions before every failure", {{5, false}, {6, false}, {10, true}}, {2}},
        {"a tie puts the failure first", {{10, false}, {10, true}, {20, true}}, {1, 2.5}},
        {"suspensions only", {{10, false}, {20, false}}, {}},
        {"times not above zero are left out", {{0, true}, {-1, false}, {10, true}}, {1}},
    };
    for (const RankCase& c : cases) {
        const auto points = WeibullPaper::failurePoints(c.observations);
        ASSERT_EQ(points.size(), c.adjustedRanks.size()) << c.name;
        for (std::size_t i = 0; i < points.size(); ++i)
            EXPECT_NEAR(points[i].adjustedRank, c.adjustedRanks[i], 1e-12) << c.name << " " << i;
    }
}

TEST(WeibullPaper, PointsLieOnWeibullPaperWithBenardsMedianRanks) {
    const auto points = WeibullPaper::failurePoints({{10, true}, {20, false}, {30, true}, {40, true}});
    ASSERT_EQ(points.size(), 3u);
    // (rank - 0.3) / (n + 0.4)
    EXPECT_NEAR(points[0].medianRank, 0.7 / 4.4, 1e-12);
    EXPECT_NEAR(points[2].medianRank, (11.0 / 3 - 0.3) / 4.4, 1e-12);
    EXPECT_NEAR(points[1].x, std::log(30.0), 1e-12);
    EXPECT_NEAR(points[1].y, std::log(-std::log(1 - (7.0 / 3 - 0.3) / 4.4)), 1e-12);
    // 63.2 % fail by the scale: the fitted line crosses zero there, with the shape as its slope.
    EXPECT_NEAR(WeibullPaper::paperY(1 - std::exp(-1.0)), 0, 1e-12);
    WeibullEstimate fit;
    fit.shape = 2;
    fit.scale = 100;
    EXPECT_NEAR(WeibullPaper::fittedY(fit, std::log(100.0)), 0, 1e-12);
    EXPECT_NEAR(WeibullPaper::fittedY(fit, std::log(100.0) + 1), 2, 1e-12);
}

namespace {

struct TickCase {
    std::string name;
    double lowHours;
    double highHours;
    QStringList labels;
};

QStringList labelsOf(const std::vector<WeibullPaper::Tick>& ticks) {
    QStringList labels;
    for (const WeibullPaper::Tick& tick : ticks)
        labels.append(tick.label);
    return labels;
}

} // namespace

TEST(WeibullPaperLayout, HoursAreMarkedAtRoundValuesOnALogScale) {
    const TickCase cases[] = {
        {"three decades", 0.9, 1100, {"1", "2", "5", "10", "20", "50", "100", "200", "500", "1000"}},
        {"minutes", 0.04, 0.6, {"0.05", "0.1", "0.2", "0.5"}},
        {"only the decades beyond four", 0.5, 2e5, {"1", "10", "100", "1000", "10000", "100000"}},
        {"a narrow range gets the other digits", 21, 39, {"30"}},
        {"the ends count", 10, 20, {"10", "20"}},
        {"no range", 0, 10, {}},
    };
    for (const TickCase& c : cases) {
        const auto ticks = WeibullPaper::timeTicks(c.lowHours, c.highHours);
        EXPECT_EQ(labelsOf(ticks), c.labels) << c.name;
        for (const WeibullPaper::Tick& tick : ticks)
            EXPECT_NEAR(tick.position, std::log(tick.label.toDouble()), 1e-12) << c.name;
    }
    const auto percent = WeibullPaper::percentTicks();
    EXPECT_EQ(labelsOf(percent), (QStringList{"1", "2", "5", "10", "20", "50", "63.2", "90", "99"}));
    for (const WeibullPaper::Tick& tick : percent)
        EXPECT_NEAR(tick.position, WeibullPaper::paperY(tick.label.toDouble() / 100), 1e-12)
            << tick.label.toStdString();
}

// B10 and B50 sit on the fitted line at 10 % and 50 % failed, their bars reach from the lower to
// the upper bound, and the ranges hold the points, the line from 1 % to 99 % and the bars.
TEST(WeibullPaperLayout, TheFitItsLivesAndTheirBoundsLieOnThePaper) {
    WeibullEstimate fit;
    fit.shape = 2;
    fit.scale = 100;
    fit.b10 = weibullQuantile(2, 100, 0.10);
    fit.b10Bounds = {5, 60};
    fit.b50 = weibullQuantile(2, 100, 0.50);
    fit.b50Bounds = {50, 400};
    const auto points = WeibullPaper::failurePoints({{40, true}, {90, true}, {120, false}, {150, true}});
    const WeibullPaper::Layout paper = WeibullPaper::layout(points, fit);

    ASSERT_EQ(paper.marks.size(), 2u);
    const struct {
        QString label;
        double fraction;
        double life;
        std::pair<double, double> bounds;
    } expected[] = {{"B10", 0.10, fit.b10, fit.b10Bounds}, {"B50", 0.50, fit.b50, fit.b50Bounds}};
    for (std::size_t index = 0; index < 2; ++index) {
        const WeibullPaper::LifeMark& mark = paper.marks[index];
        EXPECT_EQ(mark.label, expected[index].label);
        EXPECT_NEAR(mark.x, std::log(expected[index].life), 1e-12);
        EXPECT_NEAR(mark.y, WeibullPaper::paperY(expected[index].fraction), 1e-12);
        EXPECT_NEAR(WeibullPaper::fittedY(fit, mark.x), mark.y, 1e-12) << "on the fitted line";
        EXPECT_NEAR(mark.lowX, std::log(expected[index].bounds.first), 1e-12);
        EXPECT_NEAR(mark.highX, std::log(expected[index].bounds.second), 1e-12);
    }

    ASSERT_EQ(paper.line.size(), 2u);
    EXPECT_NEAR(paper.line[0].second, WeibullPaper::paperY(0.01), 1e-12);
    EXPECT_NEAR(paper.line[1].second, WeibullPaper::paperY(0.99), 1e-12);
    for (const auto& [x, y] : paper.line)
        EXPECT_NEAR(WeibullPaper::fittedY(fit, x), y, 1e-12);

    const auto inside = [](double value, const std::pair<double, double>& range) {
        return value > range.first && value < range.second;
    };
    EXPECT_TRUE(inside(std::log(5.0), paper.xRange)) << "the lower bound of B10, left of the line's 1 %";
    EXPECT_TRUE(inside(std::log(400.0), paper.xRange));
    for (const auto& [x, y] : paper.line)
        EXPECT_TRUE(inside(x, paper.xRange) && inside(y, paper.yRange));
    for (const WeibullPaper::Point& point : points)
        EXPECT_TRUE(inside(point.x, paper.xRange) && inside(point.y, paper.yRange));
    EXPECT_EQ(labelsOf(paper.timeTicks).front(), "5");
    EXPECT_EQ(labelsOf(paper.timeTicks).back(), "500");
}

TEST(WeibullPaperLayout, WithoutAFitThePaperStillSpansOneToNinetyNinePercent) {
    // A hundred units: the first failure lies below 1 %, and the paper reaches down to it.
    std::vector<LifeObservation> units(100, {1000, false});
    units[0] = {3, true};
    const auto points = WeibullPaper::failurePoints(units);
    const WeibullPaper::Layout paper = WeibullPaper::layout(points, std::nullopt);
    EXPECT_TRUE(paper.line.empty());
    EXPECT_TRUE(paper.marks.empty());
    EXPECT_LT(paper.yRange.first, points[0].y);
    EXPECT_GT(paper.yRange.second, WeibullPaper::paperY(0.99));
    EXPECT_EQ(labelsOf(paper.timeTicks), (QStringList{"2", "3", "4"})) << "a lone failure at 3 h";

    const WeibullPaper::Layout empty = WeibullPaper::layout({}, std::nullopt);
    EXPECT_EQ(labelsOf(empty.timeTicks).front(), "1");
    EXPECT_EQ(labelsOf(empty.timeTicks).back(), "1000");
}
