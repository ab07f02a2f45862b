#include "widgets/BandGraph.h"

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
    const QCPAxis* keyAxis = mKeyAxis.data();
    if (m_drawAll || lineData == nullptr || keyAxis == nullptr || keyAxis->scaleType() != QCPAxis::stLinear) {
        QCPGraph::getOptimizedLineData(lineData, begin, end);
        return;
    }
    lineData->clear();
    const QCPRange range = keyAxis->range();
    const double lowerPixel = keyAxis->coordToPixel(range.lower);
    const double pixelsPerKey = (keyAxis->coordToPixel(range.upper) - lowerPixel) / range.size();
    if (!(std::isfinite(pixelsPerKey) && pixelsPerKey != 0)) {
        QCPGraph::getOptimizedLineData(lineData, begin, end);
        return;
    }
    // Keys are sorted, so the points of one pixel column lie together: keep the first and jump
    // past the column's last by a binary search rather than visiting every point.
    auto byKey = [](const QCPGraphData& point, double key) { return point.key < key; };
    const double halfColumn = pixelsPerKey > 0 ? 0.5 : -0.5;
    for (auto it = begin; it != end;) {
        lineData->append(*it);
        const double column = std::round(lowerPixel + (it->key - range.lower) * pixelsPerKey);
        const double nextColumnKey = range.lower + (column + halfColumn - lowerPixel) / pixelsPerKey;
        it = std::lower_bound(it + 1, end, nextColumnKey, byKey);
    }
}
