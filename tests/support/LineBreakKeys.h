#pragma once

#include "widgets/BandChart.h"
#include "widgets/BandGraph.h"

#include <QList>
#include <cmath>

// Where a lamp's line is broken as the chart draws it now: the times of the no-value points it
// puts between two readings too far apart.
inline QList<double> lineBreakKeys(BandChart& chart, int lamp) {
    chart.repaintNow();
    auto* graph = qobject_cast<BandGraph*>(chart.series(lamp));
    QList<double> keys;
    for (const QCPGraphData& point :
         graph->drawnPoints(graph->data()->constBegin(), graph->data()->constEnd()))
        if (std::isnan(point.value))
            keys.append(point.key);
    return keys;
}
