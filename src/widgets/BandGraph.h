#pragma once

#include <limits>
#include <qcustomplot.h>

// A lamp's line. With draw-all set every point counts (the library's adaptive sampling keeps
// every extreme of a pixel column); cleared, of consecutive points that fall on the same pixel
// column only the first is drawn. Either way the line breaks where consecutive readings are
// further apart than the gap (LineBreaks). The data itself is never thinned.
class BandGraph : public QCPGraph {
    Q_OBJECT
public:
    BandGraph(QCPAxis* keyAxis, QCPAxis* valueAxis);

    void setDrawAllPoints(bool drawAll) { m_drawAll = drawAll; }
    bool drawAllPoints() const { return m_drawAll; }
    // In seconds; infinity joins every reading.
    void setGap(double seconds) { m_gapSeconds = seconds; }
    double gap() const { return m_gapSeconds; }

    // The points drawn between begin and end, as the line is built from them.
    QVector<QCPGraphData> drawnPoints(const QCPGraphDataContainer::const_iterator& begin,
                                      const QCPGraphDataContainer::const_iterator& end) const;

protected:
    void getOptimizedLineData(QVector<QCPGraphData>* lineData,
                              const QCPGraphDataContainer::const_iterator& begin,
                              const QCPGraphDataContainer::const_iterator& end) const override;

private:
    // The line of one stretch without a break.
    void stretchLine(QVector<QCPGraphData>* lineData, const QCPGraphDataContainer::const_iterator& begin,
                     const QCPGraphDataContainer::const_iterator& end) const;
    void columnFirstPoints(QVector<QCPGraphData>* lineData,
                           const QCPGraphDataContainer::const_iterator& begin,
                           const QCPGraphDataContainer::const_iterator& end) const;
    // The key axis' days per pixel column; 0 when the axis cannot say.
    double daysPerColumn() const;

    bool m_drawAll = true;
    double m_gapSeconds = std::numeric_limits<double>::infinity();
};
