#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <optional>
#include <qcustomplot.h>
#include <vector>

class BandChart;
class QMouseEvent;

// The band chart's own mouse handling. A left drag larger than the threshold in both directions
// zooms into its rectangle when it goes to the right and undoes the zoom when it goes to the left;
// the rectangle is outlined in red while dragging. A right drag pans the time axis, and a left
// drag on the time axis itself scrolls it. The wheel does nothing.
//
// Before the first zoom or pan after an undo the ranges of all axes are remembered; an undo
// gives them back, so zooming inside a zoom and then undoing returns to before the first zoom.
class ChartMouse : public QObject {
    Q_OBJECT
public:
    explicit ChartMouse(BandChart& chart);
    ~ChartMouse() override;

    // The zoom and undo as a drag does them; rect is in the chart's pixels.
    void zoomTo(const QRect& rect);
    void undoZoom();
    bool holdsRememberedRanges() const { return m_remembered.has_value(); }

signals:
    // After the chart has zoomed: the rectangle's top and bottom pixel rows.
    void zoomed(int top, int bottom);
    void zoomUndone();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Outline;
    enum class Drag { None, ZoomRect, Pan, AxisScroll };
    void press(const QMouseEvent& event);
    void move(const QPoint& position);
    void release(const QMouseEvent& event);
    void dragTimeAxis(const QPoint& position);
    void rememberRanges();
    std::vector<QCPAxis*> allAxes() const;

    BandChart& m_chart;
    Outline* m_outline;
    Drag m_drag = Drag::None;
    Qt::MouseButton m_button = Qt::NoButton;
    QPoint m_from;
    QCPRange m_timeAtPress;
    bool m_moved = false;
    std::optional<std::vector<QCPRange>> m_remembered;
};
