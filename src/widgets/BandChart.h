#pragma once

#include "session/ReadingSummary.h"
#include "util/DescriptorCloser.h"
#include "util/ZoomRule.h"

#include <QTimer>
#include <array>
#include <memory>
#include <qcustomplot.h>
#include <vector>

class BandGraph;
class ChartMouse;
class DayTimeTicker;

// A chart of five lamps against time, one horizontal band per lamp, each band with its own value
// axis and all sharing one time axis. X values are day-count date-times. Each lamp's line is
// clipped to its own band. Adding points never repaints: repaints are coalesced on a short timer
// (requestRepaint) or done at once (repaintNow). The mouse zooms, undoes and pans as ChartMouse
// describes; after a zoom or undo the chart signals it so its owner can adjust the other axes.
//
// Memory does not grow with the length of a run: each lamp keeps its newest readings as they are
// and folds older ones into a ReadingSummary (a bounded set of real readings plus a cache file).
// Before each repaint the lines are refilled for the view: every reading of a narrow view, each
// pixel column's extremes of a wide one.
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

    void addPoint(int lamp, double x, double y);
    void clearSeries(int lamp);
    // Appends many points at once; they are put in time order only when they are not already.
    void appendPoints(int lamp, const QVector<double>& xs, const QVector<double>& ys);
    // Readings given to the lamp since it was last cleared.
    int pointCount(int lamp) const { return m_readings[lamp - 1].count; }
    // Points the lamp holds in memory, summary included; bounded however many readings it took.
    qint64 heldPoints(int lamp) const;
    // The readings kept as they are before the oldest half is folded into the summary, and the
    // summary's own limits. Applies to lamps cleared afterwards.
    void setSummaryLimits(int recentReadings, const ReadingSummary::Limits& limits);
    // The cache file behind a lamp's summary; empty until readings were folded.
    QString cacheFileName(int lamp) const;
    // Largest and smallest X of a lamp's points; 0 when it has none.
    double maxX(int lamp) const { return m_maxX[lamp - 1]; }
    double minX(int lamp) const { return m_minX[lamp - 1]; }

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

    struct LampReadings {
        std::vector<ReadingPoint> recent;
        bool recentOrdered = true;
        std::unique_ptr<ReadingSummary> older;
        // What the line shows of the older readings, for the grid and generation below.
        std::vector<ReadingPoint> olderView;
        ReadingSummary::ViewGrid olderViewGrid;
        int olderViewGeneration = -1;
        int count = 0;
    };
    void takeReading(int i, double x, double y);
    void foldOldest(int i);
    void refreshOlderViews();
    void refillSeries(int i);
    ReadingSummary::ViewGrid viewGrid() const;

    std::array<QCPAxisRect*, kLamps> m_bands{};
    QCPAxisRect* m_timeStrip = nullptr;
    std::array<BandGraph*, kLamps> m_series{};
    std::array<double, kLamps> m_maxX{};
    std::array<double, kLamps> m_minX{};
    // Closes the files of the summaries' caches as they go, so that letting go of a long run's
    // cache does not hold up the window. Made before the readings, it goes after them.
    DescriptorCloser m_cacheCloser;
    std::array<LampReadings, kLamps> m_readings;
    int m_recentLimit = 32768;
    ReadingSummary::Limits m_summaryLimits;
    QSharedPointer<DayTimeTicker> m_ticker;
    QCPTextElement* m_title = nullptr;
    QCPTextElement* m_foot = nullptr;
    QCPTextElement* m_annotation = nullptr;
    ChartMouse* m_mouse = nullptr;
    QTimer m_repaintTimer;
    bool m_drawAll = true;
    bool m_syncing = false;
};
