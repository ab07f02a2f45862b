/*
 * Turns the chart's mouse events into zooms, undos, pans and time-axis scrolls. An event filter on
 * the chart takes its presses, moves, releases, double clicks and wheel events, so the chart's own
 * handlers never see them. press picks the kind of drag from the button and the area hit. move
 * redraws the outline or shifts the time range, measured from the range held at the press. release
 * hands the drag's size to ZoomRule, which chooses between zoom and undo. The ranges of the time
 * axis and of every lamp axis are remembered once, in allAxes order, and are put back on undo.
 */
#include "widgets/ChartMouse.h"

#include "util/ZoomRule.h"
#include "widgets/BandChart.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <utility>

// The zoom rectangle's outline, drawn over the chart without replotting it.
class ChartMouse::Outline : public QWidget {
public:
    // Mouse events pass through the outline to the chart and its filter; with no system background
    // only the red frame is painted.
    explicit Outline(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }
    void showRect(const QRect& rect) {
        setGeometry(rect);
        show();
        raise();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QPen(Qt::red, 1));
        // The rectangle is shrunk by one pixel so that the right and bottom edges of the 1-pixel
        // pen fall inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

namespace {

QPoint clampedTo(const QRect& area, const QPoint& point) {
    return {std::clamp(point.x(), area.left(), area.right()),
            std::clamp(point.y(), area.top(), area.bottom())};
}

} // namespace

ChartMouse::ChartMouse(BandChart& chart) : QObject(&chart), m_chart(chart), m_outline(new Outline(&chart)) {
    chart.installEventFilter(this);
}

ChartMouse::~ChartMouse() = default;

bool ChartMouse::eventFilter(QObject* watched, QEvent* event) {
    // Events of any other object pass on untouched.
    if (watched != &m_chart)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        press(*static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseMove:
        move(static_cast<QMouseEvent*>(event)->position().toPoint());
        return true;
    case QEvent::MouseButtonRelease:
        release(*static_cast<QMouseEvent*>(event));
        return true;
    // Double clicks and the wheel are consumed, so they do nothing.
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

void ChartMouse::press(const QMouseEvent& event) {
    // A second press during a drag is ignored, so the first drag keeps its origin and button.
    if (m_drag != Drag::None)
        return;
    const QPoint at = event.position().toPoint();
    if (event.button() == Qt::LeftButton && m_chart.timeAxisArea().contains(at))
        m_drag = Drag::AxisScroll;
    else if (event.button() == Qt::LeftButton && m_chart.plotArea().contains(at))
        m_drag = Drag::ZoomRect;
    else if (event.button() == Qt::RightButton && m_chart.plotArea().contains(at))
        m_drag = Drag::Pan;
    // These are recorded even when no drag started; release then finds Drag::None and does
    // nothing.
    m_button = event.button();
    m_from = at;
    m_moved = false;
    m_timeAtPress = m_chart.timeRange();
}

void ChartMouse::move(const QPoint& position) {
    switch (m_drag) {
    case Drag::ZoomRect:
        m_outline->showRect(QRect(m_from, clampedTo(m_chart.plotArea(), position)).normalized());
        break;
    case Drag::Pan:
        // Ranges are remembered only once the pan actually moves, so a right click without motion
        // leaves any remembered ranges as they were.
        if (!m_moved)
            rememberRanges();
        dragTimeAxis(position);
        break;
    case Drag::AxisScroll:
        dragTimeAxis(position);
        break;
    case Drag::None:
        return;
    }
    m_moved = true;
}

void ChartMouse::release(const QMouseEvent& event) {
    // Another button let go during a drag does not end it.
    if (event.button() != m_button)
        return;
    const QPoint position = event.position().toPoint();
    // The drag is ended before any check, so a pan or a scroll finishes here with no further work.
    const Drag drag = std::exchange(m_drag, Drag::None);
    if (drag != Drag::ZoomRect)
        return;
    m_outline->hide();
    // The end point is clamped the same way the outline was, so the zoom matches the rectangle the
    // user saw.
    const QPoint to = clampedTo(m_chart.plotArea(), position);
    switch (ZoomRule::dragAction(to.x() - m_from.x(), to.y() - m_from.y())) {
    case ZoomRule::DragAction::Zoom:
        zoomTo(QRect(m_from, to).normalized());
        break;
    case ZoomRule::DragAction::Undo:
        undoZoom();
        break;
    case ZoomRule::DragAction::None:
        break;
    }
}

void ChartMouse::dragTimeAxis(const QPoint& position) {
    const int width = m_chart.band(BandChart::kLamps)->width();
    if (width <= 0)
        return;
    // The shift is computed from the press position and the range held at the press, not added up
    // move by move. For example, a 1-day range across 1000 pixels, dragged 100 pixels to the left,
    // shifts by +0.1 day.
    const double shift = (m_from.x() - position.x()) * m_timeAtPress.size() / width;
    m_chart.setTimeRange(m_timeAtPress.lower + shift, m_timeAtPress.upper + shift);
    m_chart.replot(QCustomPlot::rpQueuedReplot);
}

void ChartMouse::zoomTo(const QRect& rect) {
    rememberRanges();
    // Both ranges are read on the scales as they were before either changes.
    const ZoomRule::AxisScale time = m_chart.scaleOf(m_chart.timeAxis());
    const ZoomRule::AxisScale lamp5 = m_chart.scaleOf(m_chart.lampAxis(BandChart::kLamps));
    m_chart.setTimeRange(ZoomRule::valueAtPixel(time, rect.left()),
                         ZoomRule::valueAtPixel(time, rect.right()));
    m_chart.setValueRange(BandChart::kLamps, ZoomRule::valueAtPixel(lamp5, rect.top()),
                          ZoomRule::valueAtPixel(lamp5, rect.bottom()));
    // The signal is sent after the time axis and lamp 5's axis are set, so that the owner can
    // adjust the other axes before the queued replot.
    emit zoomed(rect.top(), rect.bottom());
    m_chart.replot(QCustomPlot::rpQueuedReplot);
}

void ChartMouse::undoZoom() {
    // Undo without remembered ranges still sends the signal and replots.
    if (m_remembered) {
        const std::vector<QCPAxis*> axes = allAxes();
        // Index i matches what rememberRanges stored, because both walk allAxes in the same order.
        for (std::size_t i = 0; i < axes.size(); ++i)
            axes[i]->setRange((*m_remembered)[i]);
        m_remembered.reset();
    }
    emit zoomUndone();
    m_chart.replot(QCustomPlot::rpQueuedReplot);
}

void ChartMouse::rememberRanges() {
    // The earliest ranges are kept, so zooms nested inside zooms all undo to before the first one.
    if (m_remembered)
        return;
    std::vector<QCPRange> ranges;
    for (QCPAxis* axis : allAxes())
        ranges.push_back(axis->range());
    m_remembered = std::move(ranges);
}

std::vector<QCPAxis*> ChartMouse::allAxes() const {
    std::vector<QCPAxis*> axes{m_chart.timeAxis()};
    for (int lamp = 1; lamp <= BandChart::kLamps; ++lamp)
        axes.push_back(m_chart.lampAxis(lamp));
    return axes;
}
