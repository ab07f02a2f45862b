#include "platform/BandGraph.h"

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
    if (m_drawAll || lineData == nullptr) {
        QCPGraph::getOptimizedLineData(lineData, begin, end);
        return;
    }
    QCPAxis* keyAxis = mKeyAxis.data();
    if (keyAxis == nullptr)
        return;
    lineData->clear();
    bool first = true;
    long lastColumn = 0;
    for (auto it = begin; it != end; ++it) {
        const long column = std::lround(keyAxis->coordToPixel(it->key));
        // A null point stays, so the line still breaks there.
        if (!first && column == lastColumn && !std::isnan(it->value))
            continue;
        lineData->append(*it);
        lastColumn = column;
        first = false;
    }
}
