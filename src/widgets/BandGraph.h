#pragma once

#include <qcustomplot.h>

// A lamp's line. With draw-all set every point counts (the library's adaptive sampling keeps
// every extreme of a pixel column); cleared, of consecutive points that fall on the same pixel
// column only the first is drawn. The data itself is never thinned.
class BandGraph : public QCPGraph {
    Q_OBJECT
public:
    BandGraph(QCPAxis* keyAxis, QCPAxis* valueAxis);

    void setDrawAllPoints(bool drawAll) { m_drawAll = drawAll; }
    bool drawAllPoints() const { return m_drawAll; }

    // The points drawn between begin and end, as the line is built from them.
    QVector<QCPGraphData> drawnPoints(const QCPGraphDataContainer::const_iterator& begin,
                                      const QCPGraphDataContainer::const_iterator& end) const;

protected:
    void getOptimizedLineData(QVector<QCPGraphData>* lineData,
                              const QCPGraphDataContainer::const_iterator& begin,
                              const QCPGraphDataContainer::const_iterator& end) const override;

private:
    bool m_drawAll = true;
};
