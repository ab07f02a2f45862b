#include "widgets/BandChart.h"

#include "session/ChartReadings.h"
#include "widgets/BandGraph.h"
#include "widgets/ChartMouse.h"
#include "widgets/DayTimeTicker.h"

namespace {

const QColor kBackground(70, 70, 70);
const QColor kLampColors[BandChart::kLamps] = {Qt::red, Qt::blue, QColor(0, 255, 255), Qt::yellow,
                                               QColor(0, 255, 64)};
const QString kFontFamily = QStringLiteral("Verdana");
constexpr int kRepaintIntervalMs = 100;

void styleAxis(QCPAxis* axis) {
    axis->setBasePen(QPen(Qt::white, 1));
    axis->setTickPen(QPen(Qt::white, 1));
    axis->setSubTickPen(QPen(Qt::white, 1));
    axis->setTickLabelColor(Qt::white);
    axis->setLabelColor(Qt::white);
    axis->setTickLabelFont(QFont(kFontFamily, 8));
    axis->setLabelFont(QFont(kFontFamily, 9, QFont::Bold));
    axis->grid()->setPen(QPen(QColor(110, 110, 110), 1, Qt::DotLine));
}

} // namespace

BandChart::BandChart(QWidget* parent) : QCustomPlot(parent), m_ticker(new DayTimeTicker) {
    setBackground(kBackground);
    setNoAntialiasingOnDrag(true);
    setPlottingHint(QCP::phFastPolylines, true);
    // The library's own dragging, wheel zoom and selection would fight the chart's own mouse.
    setInteractions(QCP::Interactions());
    setSelectionRectMode(QCP::srmNone);
    buildBands();
    buildTexts();
    setAccessibleName("Chart of lamps 1 to 5 against time");
    describe();
    m_mouse = new ChartMouse(*this);
    connect(m_mouse, &ChartMouse::zoomed, this, &BandChart::zoomed);
    connect(m_mouse, &ChartMouse::zoomUndone, this, &BandChart::zoomUndone);
    setTimeRange(0, 60);
    m_repaintTimer.setSingleShot(true);
    m_repaintTimer.setInterval(kRepaintIntervalMs);
    connect(&m_repaintTimer, &QTimer::timeout, this, [this] { replot(QCustomPlot::rpQueuedReplot); });
    // After the layout, so that the view's pixel columns are the ones about to be drawn.
    connect(this, &QCustomPlot::afterLayout, this, &BandChart::followReadings);
}

BandChart::~BandChart() = default;

void BandChart::buildBands() {
    plotLayout()->clear();
    plotLayout()->setRowSpacing(6);
    auto* margins = new QCPMarginGroup(this);
    for (int lamp = 1; lamp <= kLamps; ++lamp) {
        auto* rect = new QCPAxisRect(this);
        m_bands[lamp - 1] = rect;
        plotLayout()->addElement(lamp, 0, rect);
        rect->setBackground(kBackground);
        rect->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
        rect->setMargins(QMargins(0, 4, 0, 4));
        // Equal margins and equal stretch give every band the same height.
        rect->setAutoMargins(QCP::msLeft | QCP::msRight);

        QCPAxis* value = rect->axis(QCPAxis::atLeft);
        styleAxis(value);
        value->setRange(0, kValueMax);
        value->setLabel(QString("Lamp %1").arg(lamp));
        value->setLabelColor(kLampColors[lamp - 1]);

        QCPAxis* time = rect->axis(QCPAxis::atBottom);
        styleAxis(time);
        time->setTicker(m_ticker);
        time->setTickLabels(false);
        connect(time, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, &BandChart::followTimeRange);

        // The lower edge of each upper band, as a fixed line.
        if (lamp != kLamps) {
            auto* edge = new QCPItemLine(this);
            edge->setClipAxisRect(rect);
            edge->setPen(QPen(kLampColors[lamp - 1], 1));
            for (QCPItemPosition* end : {edge->start, edge->end}) {
                end->setAxes(time, value);
                end->setAxisRect(rect);
                end->setTypeX(QCPItemPosition::ptAxisRectRatio);
                end->setTypeY(QCPItemPosition::ptPlotCoords);
            }
            edge->start->setCoords(0, 0);
            edge->end->setCoords(1, 0);
        }

        auto* graph = new BandGraph(time, value);
        graph->setName(QString("Lamp %1").arg(lamp));
        graph->setPen(QPen(kLampColors[lamp - 1], 1));
        graph->setLineStyle(QCPGraph::lsLine);
        graph->setAdaptiveSampling(true);
        m_series[lamp - 1] = graph;
    }
    buildTimeStrip(margins);
    plotLayout()->setRowStretchFactor(0, 0.001);
}

void BandChart::buildTimeStrip(QCPMarginGroup* margins) {
    // An axis rect of no height whose bottom margin holds the time labels and the axis title.
    m_timeStrip = new QCPAxisRect(this);
    plotLayout()->addElement(kLamps + 1, 0, m_timeStrip);
    plotLayout()->setRowStretchFactor(kLamps + 1, 0.001);
    m_timeStrip->setBackground(kBackground);
    m_timeStrip->setMinimumSize(0, 0);
    m_timeStrip->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
    m_timeStrip->setMargins(QMargins(0, 0, 0, 0));
    m_timeStrip->setAutoMargins(QCP::msLeft | QCP::msRight | QCP::msBottom);
    m_timeStrip->axis(QCPAxis::atLeft)->setVisible(false);
    QCPAxis* time = m_timeStrip->axis(QCPAxis::atBottom);
    styleAxis(time);
    time->grid()->setVisible(false);
    time->setTicker(m_ticker);
    time->setTickLabelRotation(90);
    time->setLabel("Time");
    connect(time, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, &BandChart::followTimeRange);
}

void BandChart::buildTexts() {
    m_title = new QCPTextElement(this, QString(), QFont(kFontFamily, 9));
    m_title->setTextColor(Qt::white);
    plotLayout()->addElement(0, 0, m_title);

    auto* bottom = new QCPLayoutGrid;
    plotLayout()->addElement(kLamps + 2, 0, bottom);
    plotLayout()->setRowStretchFactor(kLamps + 2, 0.001);
    QFont footFont(kFontFamily);
    footFont.setPixelSize(16);
    footFont.setBold(true);
    footFont.setItalic(true);
    m_foot = new QCPTextElement(this, "00:00:00", footFont);
    m_foot->setTextColor(QColor(255, 15, 15));
    m_foot->setTextFlags(Qt::AlignLeft | Qt::AlignVCenter);
    QFont noteFont(kFontFamily, 8);
    noteFont.setBold(true);
    noteFont.setItalic(true);
    noteFont.setUnderline(true);
    m_annotation = new QCPTextElement(this, "Click and drag bottom axis to scroll left or right ", noteFont);
    m_annotation->setTextColor(Qt::white);
    m_annotation->setTextFlags(Qt::AlignRight | Qt::AlignVCenter);
    bottom->addElement(0, 0, m_foot);
    bottom->addElement(0, 1, m_annotation);
}

QCPGraph* BandChart::series(int lamp) const {
    return m_series[lamp - 1];
}

QList<QCPAxis*> BandChart::customAxes() const {
    return {lampAxis(4), lampAxis(3), lampAxis(2), lampAxis(1)};
}

void BandChart::showReadings(const ChartReadings* readings) {
    m_readings = readings;
    for (int i = 0; i < kLamps; ++i) {
        m_lines[i] = LampLine();
        refillLine(i);
    }
}

void BandChart::followReadings() {
    if (!m_readings)
        return;
    const ReadingSummary::ViewGrid grid = viewGrid();
    for (int i = 0; i < kLamps; ++i) {
        const int lamp = i + 1;
        LampLine& line = m_lines[i];
        const ReadingSummary* older = m_readings->older(lamp);
        const bool olderViewStale =
            older && (line.olderViewGrid != grid || line.olderViewGeneration != older->generation());
        if (line.epoch != m_readings->epoch(lamp) || olderViewStale) {
            line.olderView = older ? older->viewPoints(grid) : std::vector<ReadingPoint>();
            line.olderViewGrid = grid;
            line.olderViewGeneration = older ? older->generation() : -1;
            refillLine(i);
            continue;
        }
        // Nothing left the recent readings since the line was filled: what is new is their tail.
        const int added = m_readings->count(lamp) - line.count;
        if (added <= 0)
            continue;
        const std::vector<ReadingPoint>& recent = m_readings->recent(lamp);
        QVector<double> xs, ys;
        xs.reserve(added);
        ys.reserve(added);
        for (auto p = recent.end() - added; p != recent.end(); ++p) {
            xs.append(p->key);
            ys.append(p->value);
        }
        m_series[i]->addData(xs, ys, std::is_sorted(xs.cbegin(), xs.cend()));
        line.count = m_readings->count(lamp);
    }
}

void BandChart::refillLine(int i) {
    LampLine& line = m_lines[i];
    if (!m_readings) {
        m_series[i]->data()->clear();
        return;
    }
    const int lamp = i + 1;
    const std::vector<ReadingPoint>& recent = m_readings->recent(lamp);
    QVector<QCPGraphData> points;
    points.reserve(static_cast<qsizetype>(line.olderView.size() + recent.size()));
    for (const ReadingPoint& p : line.olderView)
        points.append(QCPGraphData(p.key, p.value));
    for (const ReadingPoint& p : recent)
        points.append(QCPGraphData(p.key, p.value));
    const bool ordered = std::is_sorted(points.cbegin(), points.cend(), qcpLessThanSortKey<QCPGraphData>);
    m_series[i]->data()->set(points, ordered);
    line.epoch = m_readings->epoch(lamp);
    line.count = m_readings->count(lamp);
}

ReadingSummary::ViewGrid BandChart::viewGrid() const {
    const QCPAxis* time = band(1)->axis(QCPAxis::atBottom);
    const QCPRange range = time->range();
    ReadingSummary::ViewGrid grid;
    grid.lower = range.lower;
    grid.upper = range.upper;
    grid.lowerPixel = time->coordToPixel(range.lower);
    grid.pixelsPerKey =
        range.size() > 0 ? (time->coordToPixel(range.upper) - grid.lowerPixel) / range.size() : 0;
    return grid;
}

qint64 BandChart::heldPoints(int lamp) const {
    const LampLine& line = m_lines[lamp - 1];
    return (m_readings ? m_readings->heldPoints(lamp) : 0) + static_cast<qint64>(line.olderView.size()) +
           series(lamp)->dataCount();
}

void BandChart::setTimeRange(double a, double b) {
    setAxisRange(timeAxis(), a, b);
}

void BandChart::setAxisRange(QCPAxis* axis, double a, double b) {
    axis->setRange(std::min(a, b), std::max(a, b));
}

void BandChart::followTimeRange(const QCPRange& range) {
    if (m_syncing)
        return;
    m_syncing = true;
    for (QCPAxisRect* rect : m_bands)
        rect->axis(QCPAxis::atBottom)->setRange(range);
    m_timeStrip->axis(QCPAxis::atBottom)->setRange(range);
    m_syncing = false;
}

void BandChart::setTimeStep(double days) {
    m_ticker->setStep(days);
}

double BandChart::timeStep() const {
    return m_ticker->step();
}

void BandChart::setValueRange(int lamp, double a, double b) {
    setAxisRange(lampAxis(lamp), a, b);
}

ZoomRule::AxisScale BandChart::scaleOf(const QCPAxis* axis) const {
    const QCPRange range = axis->range();
    return {axis->coordToPixel(range.upper), axis->coordToPixel(range.lower), range.lower, range.upper};
}

QRect BandChart::plotArea() const {
    return band(1)->rect().united(band(kLamps)->rect());
}

QRect BandChart::timeAxisArea() const {
    const QRect strip = m_timeStrip->rect();
    return QRect(QPoint(strip.left(), strip.top()), QPoint(strip.right(), m_timeStrip->outerRect().bottom()));
}

void BandChart::setTitleText(const QString& text) {
    m_title->setText(text);
    describe();
}

void BandChart::describe() {
    // The foot is rewritten with every reading but changes once a second; only a change is
    // announced.
    const QString description = titleText() + "\n" + footText();
    if (accessibleDescription() != description)
        setAccessibleDescription(description);
}

QString BandChart::titleText() const {
    return m_title->text();
}

void BandChart::setFootText(const QString& text) {
    m_foot->setText(text);
    describe();
}

QString BandChart::footText() const {
    return m_foot->text();
}

void BandChart::setDrawAllPoints(bool drawAll) {
    m_drawAll = drawAll;
    for (BandGraph* graph : m_series)
        graph->setDrawAllPoints(drawAll);
}

void BandChart::setGap(double seconds) {
    if (m_series[0]->gap() == seconds)
        return;
    for (BandGraph* graph : m_series)
        graph->setGap(seconds);
    requestRepaint();
}

QRect BandChart::bandRect(int lamp) const {
    return band(lamp)->rect();
}

void BandChart::resizeEvent(QResizeEvent* event) {
    // A rotated "hh:mm" label needs about this many pixels across.
    constexpr int kLabelPitch = 18;
    m_ticker->setMaxTicks(width() / kLabelPitch);
    QCustomPlot::resizeEvent(event);
}

void BandChart::requestRepaint() {
    if (!m_repaintTimer.isActive())
        m_repaintTimer.start();
}

void BandChart::repaintNow() {
    m_repaintTimer.stop();
    replot(QCustomPlot::rpImmediateRefresh);
}
