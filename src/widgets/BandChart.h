#pragma once

#include "session/ReadingSummary.h"
#include "util/ZoomRule.h"

#include <QTimer>
#include <array>
#include <memory>
#include <qcustomplot.h>
#include <vector>

class BandGraph;
class ChartMouse;
class ChartReadings;
class DayTimeTicker;

// A chart of five lamps against time, one horizontal band per lamp, each band with its own value
// axis and all sharing one time axis. X values are day-count date-times. Each lamp's line is
// clipped to its own band. Adding points never repaints: repaints are coalesced on a short timer
// (requestRepaint) or done at once (repaintNow). The mouse zooms, undoes and pans as ChartMouse
// describes; after a zoom or undo the chart signals it so its owner can adjust the other axes.
//
// The chart draws the readings it is shown (ChartReadings, which someone else fills). Just before
// each repaint its lines take what came since the last one; when readings were folded or cleared,
// or the view changed, they are refilled for the view: every reading of a narrow view, each pixel
// column's extremes of a wide one.
class BandChart : public QCustomPlot {
    Q_OBJECT
public:
    static constexpr int kLamps = 5;
    static constexpr double kValueMax = 2100;

    explicit BandChart(QWidget* parent = nullptr);
    ~BandChart() override;

    // lamp counts from 1.
    QCPAxisRect* band(int lamp) const { return m_bands[lamp - 1]; }
    QCPAxis* lampAxis(int lamp) const { return band(lamp)->axis(QCPAxis::atLeft); }
    // The value axes of lamps 4, 3, 2 and 1, in that order; lamp 5's is the chart's left axis.
    QList<QCPAxis*> customAxes() const;
    // The time axis that shows labels, in a strip of its own under the lowest band so that the
    // labels take no height from any band; every band follows its range.
    QCPAxis* timeAxis() const { return m_timeStrip->axis(QCPAxis::atBottom); }
    QCPGraph* series(int lamp) const;

    // The readings to draw; null draws none. They must outlive the chart or be replaced first.
    void showReadings(const ChartReadings* readings);
    // Points the chart holds for its lines, what it draws from included; bounded however many
    // readings it was shown.
    qint64 heldPoints(int lamp) const;

    // Sets the time range; the smaller value becomes the minimum.
    void setTimeRange(double a, double b);
    QCPRange timeRange() const { return timeAxis()->range(); }
    void setTimeStep(double days);
    double timeStep() const;
    void setValueRange(int lamp, double a, double b);
    // Sets an axis' range; the smaller value becomes the minimum.
    static void setAxisRange(QCPAxis* axis, double a, double b);

    // An axis' pixel scale as drawn: the pixels of its maximum and its minimum, and its range.
    ZoomRule::AxisScale scaleOf(const QCPAxis* axis) const;
    // Where the five bands lie, gaps included; a zoom or pan starts inside it.
    QRect plotArea() const;
    // The time axis' labels under the lowest band; dragging there scrolls the time axis.
    QRect timeAxisArea() const;
    ChartMouse& mouse() const { return *m_mouse; }

    void setTitleText(const QString& text);
    QString titleText() const;
    void setFootText(const QString& text);
    QString footText() const;
    void setDrawAllPoints(bool drawAll);
    bool drawAllPoints() const { return m_drawAll; }
    // Lines break where consecutive readings are further apart than this; infinity joins them all.
    void setGap(double seconds);

    // The pixel rectangle of a lamp's band: its time axis' span across, its value axis' span down.
    QRect bandRect(int lamp) const;

    void requestRepaint();
    void repaintNow();

signals:
    // The mouse has zoomed into the rectangle whose top and bottom pixel rows are given.
    void zoomed(int top, int bottom);
    // The mouse has undone the zoom; the remembered ranges are back.
    void zoomUndone();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildBands();
    void buildTimeStrip(QCPMarginGroup* margins);
    void buildTexts();
    // The chart's title and elapsed-time foot, for assistive technology.
    void describe();
    void followTimeRange(const QCPRange& range);

    // What a lamp's line holds of its readings, so that the next repaint knows what is new.
    struct LampLine {
        quint64 epoch = 0;
        int count = 0;
        // What the line shows of the folded readings, for the grid and generation below.
        std::vector<ReadingPoint> olderView;
        ReadingSummary::ViewGrid olderViewGrid;
        int olderViewGeneration = -1;
    };
    void followReadings();
    void refillLine(int i);
    ReadingSummary::ViewGrid viewGrid() const;
    std::array<QCPAxisRect*, kLamps> m_bands{};
    QCPAxisRect* m_timeStrip = nullptr;
    std::array<BandGraph*, kLamps> m_series{};
    const ChartReadings* m_readings = nullptr;
    std::array<LampLine, kLamps> m_lines;
    QSharedPointer<DayTimeTicker> m_ticker;
    QCPTextElement* m_title = nullptr;
    QCPTextElement* m_foot = nullptr;
    QCPTextElement* m_annotation = nullptr;
    ChartMouse* m_mouse = nullptr;
    QTimer m_repaintTimer;
    bool m_drawAll = true;
    bool m_syncing = false;
};
