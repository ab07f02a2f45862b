/*
 * Builds the point list that QCustomPlot draws for one lamp's line. getOptimizedLineData splits
 * the keys into unbroken stretches with LineBreaks, draws each stretch either with the library's
 * adaptive sampling or with only the first point of each pixel column, and puts a NaN point
 * between stretches so that the line has a gap there. drawnPoints returns the same list to
 * callers. daysPerColumn reads the key axis' present range and pixel span, so the result depends
 * on the axis as laid out when it is called.
 */
#include "widgets/BandGraph.h"

#include "util/LineBreaks.h"

#include <algorithm>
#include <cmath>

BandGraph::BandGraph(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPGraph(keyAxis, valueAxis) {}

QVector<QCPGraphData> BandGraph::drawnPoints(const QCPGraphDataContainer::const_iterator& begin,
                                             const QCPGraphDataContainer::const_iterator& end) const {
    QVector<QCPGraphData> points;
    getOptimizedLineData(&points, begin, end);
    return points;
}

void BandGraph::getOptimizedLineData(QVector<QCPGraphData>* lineData,
                                     const QCPGraphDataContainer::const_iterator& begin,
                                     const QCPGraphDataContainer::const_iterator& end) const {
    // A null target is passed on to the base class unchanged rather than handled here.
    if (lineData == nullptr) {
        QCPGraph::getOptimizedLineData(lineData, begin, end);
        return;
    }
    const std::vector<QCPGraphDataContainer::const_iterator> starts =
        LineBreaks(m_gapSeconds, daysPerColumn()).stretchStarts(begin, end);
    // With at most one stretch the whole range is drawn as one line, without the copying below.
    if (starts.size() <= 1) {
        stretchLine(lineData, begin, end);
        return;
    }
    lineData->clear();
    QVector<QCPGraphData> stretch;
    for (size_t i = 0; i < starts.size(); ++i) {
        // The library leaves the line out at a point without a value.
        if (i > 0)
            lineData->append(QCPGraphData(((starts[i] - 1)->key + starts[i]->key) / 2, qQNaN()));
        stretch.clear();
        // The last stretch runs to end; each earlier one runs to the next stretch's start.
        stretchLine(&stretch, starts[i], i + 1 < starts.size() ? starts[i + 1] : end);
        lineData->append(stretch);
    }
}

void BandGraph::stretchLine(QVector<QCPGraphData>* lineData,
                            const QCPGraphDataContainer::const_iterator& begin,
                            const QCPGraphDataContainer::const_iterator& end) const {
    const QCPAxis* keyAxis = mKeyAxis.data();
    // The library's sampling is used when draw-all is set, when there is no axis, when the axis is
    // not linear, or when daysPerColumn is 0, since columnFirstPoints divides by it.
    if (m_drawAll || keyAxis == nullptr || keyAxis->scaleType() != QCPAxis::stLinear || daysPerColumn() == 0)
        QCPGraph::getOptimizedLineData(lineData, begin, end);
    else
        columnFirstPoints(lineData, begin, end);
}

double BandGraph::daysPerColumn() const {
    const QCPAxis* keyAxis = mKeyAxis.data();
    if (keyAxis == nullptr || keyAxis->scaleType() != QCPAxis::stLinear)
        return 0;
    const QCPRange range = keyAxis->range();
    const double pixels = keyAxis->coordToPixel(range.upper) - keyAxis->coordToPixel(range.lower);
    // For example, 0.5 days over 500 pixels gives 0.001 days per column. A zero pixel span gives
    // infinity or NaN, which is returned as 0. A reversed axis gives a negative value.
    const double days = range.size() / pixels;
    return std::isfinite(days) ? days : 0;
}

void BandGraph::columnFirstPoints(QVector<QCPGraphData>* lineData,
                                  const QCPGraphDataContainer::const_iterator& begin,
                                  const QCPGraphDataContainer::const_iterator& end) const {
    lineData->clear();
    const QCPAxis* keyAxis = mKeyAxis.data();
    const QCPRange range = keyAxis->range();
    const double lowerPixel = keyAxis->coordToPixel(range.lower);
    const double pixelsPerKey = 1 / daysPerColumn();
    // Keys are sorted, so the points of one pixel column lie together: keep the first and jump
    // past the column's last by a binary search rather than visiting every point.
    auto byKey = [](const QCPGraphData& point, double key) { return point.key < key; };
    // A reversed axis makes pixelsPerKey negative, so the next column lies half a pixel the other
    // way.
    const double halfColumn = pixelsPerKey > 0 ? 0.5 : -0.5;
    for (auto it = begin; it != end;) {
        lineData->append(*it);
        // For example, with lowerPixel 100, range.lower 10 and pixelsPerKey 1000, key 10.0123 lies
        // at pixel 112.3, which is column 112. The next column starts at key 10 + 12.5/1000 =
        // 10.0125, and the first point at or past that key starts a new column.
        const double column = std::round(lowerPixel + (it->key - range.lower) * pixelsPerKey);
        const double nextColumnKey = range.lower + (column + halfColumn - lowerPixel) / pixelsPerKey;
        it = std::lower_bound(it + 1, end, nextColumnKey, byKey);
    }
}
