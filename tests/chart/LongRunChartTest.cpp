#include "session/ChartReadings.h"
#include "widgets/BandChart.h"

#include <QFile>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <random>

namespace {

constexpr double kSecond = 1.0 / 86400;
constexpr int kRecentReadings = 2000;

// A chart on screen whose readings fold early, so that a run of some ten thousand readings
// already goes through the summary, its cache and merged buckets.
class LongRunChart : public ::testing::Test {
protected:
    LongRunChart() {
        ReadingSummary::Limits limits;
        limits.buckets = 128;
        limits.bucketReadings = 16;
        limits.exactReadings = 20000;
        shown.setLimits(kRecentReadings, limits);
        chart.showReadings(&shown);
        chart.resize(1400, 800);
        chart.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&chart));
    }

    // Lamp 1 takes readings one at a time, as during a run; lamp 2 the same readings in batches,
    // as when a file is opened.
    void record(int count) {
        std::uniform_real_distribution<double> gap(0.05 * kSecond, 0.15 * kSecond);
        std::uniform_int_distribution<int> tenths(0, 21000);
        QVector<double> xs, ys;
        for (int i = 0; i < count; ++i) {
            m_time += gap(m_random);
            const double value = tenths(m_random) / 10.0;
            readings.push_back({m_time, value});
            shown.add(1, m_time, value);
            xs.append(m_time);
            ys.append(value);
        }
        for (qsizetype at = 0; at < xs.size(); at += 5000)
            shown.append(2, xs.mid(at, 5000), ys.mid(at, 5000));
    }

    std::vector<ReadingPoint> drawn(int lamp) const {
        std::vector<ReadingPoint> points;
        for (const QCPGraphData& p : *chart.series(lamp)->data())
            points.push_back({p.key, p.value});
        return points;
    }

    // Each pixel column's lowest and highest value, as the line's key axis places them.
    std::map<int, std::pair<double, double>> columnExtremes(const std::vector<ReadingPoint>& points) const {
        const QCPAxis* time = chart.series(1)->keyAxis();
        std::map<int, std::pair<double, double>> columns;
        for (const ReadingPoint& p : points) {
            if (p.key < time->range().lower || p.key > time->range().upper)
                continue;
            const int column = static_cast<int>(std::floor(time->coordToPixel(p.key)));
            auto [it, fresh] = columns.try_emplace(column, p.value, p.value);
            it->second.first = std::min(it->second.first, p.value);
            it->second.second = std::max(it->second.second, p.value);
        }
        return columns;
    }

    ChartReadings shown;
    BandChart chart;
    std::vector<ReadingPoint> readings;
    std::mt19937 m_random{17};
    double m_time = 46083.0;
};

} // namespace

TEST_F(LongRunChart, FullViewKeepsEveryColumnsExtremesAndZoomShowsEveryReading) {
    record(60000);
    ASSERT_EQ(shown.count(1), 60000);
    ASSERT_EQ(shown.count(2), 60000);
    for (int width : {1400, 500}) {
        chart.resize(width, 800);
        chart.setTimeRange(shown.minX(1), shown.maxX(1));
        chart.repaintNow();
        const auto expected = columnExtremes(readings);
        for (int lamp : {1, 2}) {
            EXPECT_EQ(columnExtremes(drawn(lamp)), expected)
                << "lamp " << lamp << " at " << width << " pixels";
            EXPECT_LT(chart.series(lamp)->dataCount(), 60000 / 4);
        }
    }

    // Ten minutes in the middle of the run, then the last minute, which the newest readings hold.
    for (double lower : {readings[20000].key, readings.back().key - 60 * kSecond}) {
        const double upper = std::min(lower + 600 * kSecond, readings.back().key);
        chart.setTimeRange(lower, upper);
        chart.repaintNow();
        std::vector<ReadingPoint> expected;
        for (const ReadingPoint& p : readings)
            if (p.key >= lower && p.key <= upper)
                expected.push_back(p);
        for (int lamp : {1, 2}) {
            std::vector<ReadingPoint> inView;
            for (const ReadingPoint& p : drawn(lamp))
                if (p.key >= lower && p.key <= upper)
                    inView.push_back(p);
            ASSERT_EQ(inView.size(), expected.size()) << "lamp " << lamp;
            for (size_t i = 0; i < inView.size(); ++i)
                ASSERT_TRUE(inView[i].key == expected[i].key && inView[i].value == expected[i].value);
        }
    }
}

TEST_F(LongRunChart, HeldPointsStopGrowingAndClearingRemovesTheCache) {
    chart.setTimeRange(46083.0, 46083.0 + 1.0 / 24);
    qint64 most = 0;
    for (int round = 0; round < 9; ++round) {
        record(20000);
        chart.repaintNow();
        // From the second round on, the hour in view holds more folded readings than are drawn
        // one by one.
        if (round > 0)
            most = std::max(most, chart.heldPoints(1));
    }
    EXPECT_EQ(shown.count(1), 180000);
    // Recent readings twice over (kept and on the line), a full set of buckets, and the view.
    EXPECT_LE(most, 2 * kRecentReadings + 4 * 128 + 2 * (4 * 1400 + 2));

    const QString cache = shown.cacheFileName(1);
    ASSERT_TRUE(QFile::exists(cache));
    shown.clear(1);
    chart.repaintNow();
    EXPECT_FALSE(QFile::exists(cache));
    EXPECT_EQ(shown.count(1), 0);
    EXPECT_EQ(chart.series(1)->dataCount(), 0);
}
