#include "app/TesterPage.h"

#include "app/RecordedFileView.h"
#include "datafile/DbTableModel.h"
#include "life/LampStateText.h"
#include "session/TesterSession.h"
#include "session/TimeSpans.h"
#include "util/ErrorGuard.h"
#include "util/ZoomRule.h"
#include "widgets/BandChart.h"
#include "widgets/ElidedLabel.h"
#include "widgets/FileViewStrip.h"
#include "widgets/LedNumber.h"
#include "widgets/ReadingGrid.h"
#include "widgets/StatusLight.h"
#include "widgets/ToolPanelTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>
#include <QValidator>
#include <algorithm>

namespace {

constexpr int kColumnWidth = 161;
constexpr int kChartMinimumWidth = 300;
constexpr int kSplitterHandleWidth = 5;
// The widest life texts a lamp shows: failed after more burn hours than a test runs, or after the
// longest time still told in hours and minutes; which is wider depends on the font.
const QString kLongestLifeTexts[] = {QStringLiteral("FAILED 2026-12-13 14:02 after 99999.9 h"),
                                     QStringLiteral("FAILED 2026-12-13 14:02 after 9 h 59 min")};
// A run's rows reach the grid a few times a second: each update costs the grid's accessibility
// tree time in proportion to the rows it holds, which one update per row could not keep up with.
constexpr int kGridAnnounceMs = 250;
const QColor kLedLit(0, 255, 0);
const QColor kLedUnlit(50, 52, 14);

// Serial numbers are upper case.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

QComboBox* makeList(QWidget* parent, const QString& name, const QStringList& items) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->addItems(items);
    list->setCurrentIndex(-1);
    return list;
}

// A label that names its control, also for assistive technology (without the "&" and ":").
QLabel* makeBuddyLabel(QWidget* parent, const QString& name, const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setBuddy(buddy);
    buddy->setAccessibleName(QString(text).remove('&').remove(':'));
    return label;
}

} // namespace

TesterPage::TesterPage(QWidget* parent, TesterSession& session, Prompts& prompts)
    : QWidget(parent), m_session(session), m_prompts(prompts) {
    m_chart = new BandChart(this);
    m_chart->setObjectName("chart");
    m_fileStrip = new FileViewStrip(this);
    m_fileView = new RecordedFileView(*this, m_prompts);

    m_gridModel = new DbTableModel(m_session.signalsTable(), this);
    m_gridModel->setObjectName("gridModel");
    m_gridModel->setAnnounceInterval(kGridAnnounceMs);
    m_grid = new ReadingGrid(this);
    m_grid->setObjectName("grid");
    m_grid->setReadings(m_gridModel);
    // The side panel's layout lives in Config.ini under these names; operators' files rely on them.
    m_sidePanel = new ToolPanelTab(QStringLiteral("AdvToolPanelTab1"), this);
    m_sidePanel->setObjectName("sidePanel");
    m_sidePanel->addPanel("AdvToolPanel5", "Data", m_grid, 210);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildLeftColumn());
    layout->addWidget(buildSplitter(), 1);

    connect(m_viewWindowList, &QComboBox::activated, this,
            [this] { guarded(m_prompts, [&] { onViewWindowChanged(); }); });
    connect(m_stepList, &QComboBox::activated, this,
            [this] { guarded(m_prompts, [&] { onStepChanged(); }); });
    connect(m_scrollList, &QComboBox::activated, this,
            [this] { guarded(m_prompts, [&] { onScrollChanged(); }); });
    // A programmatic change of the check state runs the handler too, as an operator's click does.
    connect(m_drawAllCheck, &QCheckBox::toggled, this,
            [this] { guarded(m_prompts, [&] { onDrawAllToggled(); }); });
    connect(m_chart, &BandChart::zoomed, this,
            [this](int top, int bottom) { guarded(m_prompts, [&] { onChartZoomed(top, bottom); }); });
    connect(m_chart, &BandChart::zoomUndone, this,
            [this] { guarded(m_prompts, [&] { onChartZoomUndone(); }); });
    connect(m_statusLight, &StatusLight::clicked, this,
            [this] { guarded(m_prompts, [&] { m_session.acknowledgeLampFailures(); }); });
    connectSession();
    showLife();
}

QWidget* TesterPage::buildSplitter() {
    auto* chartPane = new QWidget(this);
    chartPane->setObjectName("chartPane");
    auto* chartColumn = new QVBoxLayout(chartPane);
    chartColumn->setContentsMargins(0, 0, 0, 0);
    chartColumn->setSpacing(0);
    chartColumn->addWidget(m_fileStrip);
    chartColumn->addWidget(m_chart, 1);
    chartPane->setMinimumWidth(kChartMinimumWidth);
    // The operator may widen the side panel to read the grid; the chart takes what the window
    // gains or loses.
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName("sidePanelSplitter");
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(kSplitterHandleWidth);
    m_splitter->addWidget(chartPane);
    m_splitter->addWidget(m_sidePanel);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    connect(m_splitter, &QSplitter::splitterMoved, this,
            [this] { m_sidePanel->setOperatorWidth(m_sidePanel->width()); });
    connect(m_sidePanel, &ToolPanelTab::layoutChanged, this, &TesterPage::fitSidePanel);
    return m_splitter;
}

void TesterPage::fitSidePanel() {
    const QList<int> sizes = m_splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    const int width = m_sidePanel->tabWidth();
    if (total > 0 && width > 0)
        m_splitter->setSizes({std::max(total - width, 0), width});
}

void TesterPage::connectSession() {
    TesterSession* session = &m_session;
    connect(session, &TesterSession::readingShown, this, &TesterPage::showReading);
    connect(session, &TesterSession::inputTaken, this, [this](bool lineEnded) {
        // Set once a batch either way, so assistive technology is not told "idle" and "receiving"
        // for every batch of a steady stream.
        m_statusLight->setLit(lineEnded);
        if (m_session.isRunning())
            m_chart->requestRepaint();
    });
    connect(session, &TesterSession::timeWindowMoved, this, &TesterPage::showTimeWindow);
    m_chart->showReadings(&m_session.chartReadings());
    connect(session, &TesterSession::runCleared, m_chart, &BandChart::requestRepaint);
    connect(session, &TesterSession::runStateChanged, this, &TesterPage::showRunState);
    connect(session, &TesterSession::elapsedChanged, m_chart, &BandChart::setFootText);
    connect(session, &TesterSession::alarmsChanged, this, [this] {
        const PageAlarms& alarms = m_session.alarms();
        // Only a lamp failure waits for a click on the light; the other alarms end by themselves.
        m_statusLight->setAlarm(!alarms.isEmpty(), alarms.isActive(PageAlarms::Kind::LampFailed));
        emit alarmsChanged();
    });
    connect(session, &TesterSession::lifeChanged, this, &TesterPage::showLife);
    // The chart breaks its lines where the life count sees a gap; new settings reset the life.
    m_chart->setGap(m_session.lifeSettings().gap);
    connect(session, &TesterSession::lifeChanged, this,
            [this] { m_chart->setGap(m_session.lifeSettings().gap); });
    connect(session, &TesterSession::startableChanged, this, &TesterPage::showStartState);
    connect(session, &TesterSession::serialNumberChanged, this,
            [this](int lamp, const QString& text) { serialNumberEdit(lamp)->setText(text); });
    connect(session, &TesterSession::fileChanged, this, [this](const QString& displayName) {
        // A connection string could carry more than the operator needs to see; the display form
        // shows the file and its server.
        m_chart->setTitleText(displayName);
        m_chart->requestRepaint();
    });
    connect(session, &TesterSession::failed, this,
            [this](const QString& message) { m_prompts.errorBox(message); });
    for (int lamp = 1; lamp <= kLamps; ++lamp)
        connect(serialNumberEdit(lamp), &QLineEdit::textChanged, this,
                [this, lamp](const QString& text) { m_session.setSerialNumber(lamp, text); });
    showStartState();
}

void TesterPage::holdStart(bool held) {
    m_startHeld = held;
    showStartState();
}

void TesterPage::showStartState() {
    // A held Start still stops a run: ending one takes nothing from what holds Start back.
    m_startButton->setEnabled(m_session.canStart() && (m_session.isRunning() || !m_startHeld));
}

TesterPage::~TesterPage() = default;

QWidget* TesterPage::buildLeftColumn() {
    // The column scrolls when the window is too low for it, rather than squeezing its controls
    // into each other.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("controlScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    auto* panel = new QWidget(scroll);
    panel->setObjectName("controlPanel");
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(4);

    m_startButton = new QPushButton("&Start !", panel);
    m_startButton->setObjectName("startButton");
    m_startButton->setEnabled(false);
    m_startButton->setMinimumHeight(32);

    m_drawAllCheck = new QCheckBox("Draw &All points", panel);
    m_drawAllCheck->setObjectName("drawAllCheck");
    m_drawAllCheck->setChecked(true);

    m_statusLight = new StatusLight(panel);
    m_statusLight->setObjectName("statusLight");
    m_statusLight->setLitColor(QColor(0, 255, 0));

    m_viewWindowList = makeList(panel, "viewWindowList", TimeSpans::viewWindowItems());
    m_stepList = makeList(panel, "stepList", TimeSpans::stepItems());
    m_scrollList = makeList(panel, "scrollList", TimeSpans::stepItems());

    // The check box beside Start and each list beside its label: the height saved goes to the
    // five displays.
    auto* startRow = new QHBoxLayout;
    startRow->addWidget(m_startButton, 1);
    startRow->addWidget(m_statusLight);
    startRow->addSpacing(4);
    startRow->addWidget(m_drawAllCheck);
    column->addLayout(startRow);
    auto* lists = new QGridLayout;
    lists->setContentsMargins(0, 0, 0, 0);
    lists->setVerticalSpacing(4);
    lists->addWidget(makeBuddyLabel(panel, "viewWindowLabel", "&View Window:", m_viewWindowList), 0, 0);
    lists->addWidget(m_viewWindowList, 0, 1);
    lists->addWidget(makeBuddyLabel(panel, "stepLabel", "&Step:", m_stepList), 1, 0);
    lists->addWidget(m_stepList, 1, 1);
    lists->addWidget(makeBuddyLabel(panel, "scrollLabel", "Scr&oll:", m_scrollList), 2, 0);
    lists->addWidget(m_scrollList, 2, 1);
    lists->setColumnStretch(1, 1);
    column->addLayout(lists);
    // The displays take most of the height there is, up to their largest size.
    for (int lamp = 1; lamp <= kLamps; ++lamp)
        column->addWidget(buildLedBlock(lamp), 4);
    column->addStretch(1);
    scroll->setWidget(panel);
    // As wide as the lists beside their labels and a failed lamp's life text need, so that no
    // text wraps and the column's height stays what the window can show.
    int lifeTextWidth = 0;
    for (const QString& text : kLongestLifeTexts)
        lifeTextWidth = std::max(lifeTextWidth, lifeLabel(1)->fontMetrics().horizontalAdvance(text));
    lifeTextWidth += 2 * column->contentsMargins().left();
    const int width = std::max({kColumnWidth, panel->sizeHint().width(), lifeTextWidth});
    scroll->setFixedWidth(width + scroll->verticalScrollBar()->sizeHint().width());
    return scroll;
}

QWidget* TesterPage::buildLedBlock(int lamp) {
    auto* block = new QFrame(this);
    block->setObjectName(QString("ledBlock%1").arg(lamp));
    m_ledBlocks[lamp - 1] = block;
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(2);

    auto* caption = new QLabel(QString("LAMP %1").arg(lamp), block);
    QFont captionFont("Tahoma");
    captionFont.setPixelSize(15);
    captionFont.setBold(true);
    caption->setFont(captionFont);

    auto* led = new LedNumber(block);
    led->setObjectName(QString("led%1").arg(lamp));
    led->setAccessibleName(QString("Lamp %1").arg(lamp));
    led->setColumns(4);
    led->setColors(kLedLit, kLedUnlit);
    // Smaller digits rather than a display out of sight on a low screen.
    led->setMinimumHeight(24);
    led->setMaximumHeight(96);
    led->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_leds[lamp - 1] = led;

    auto* edit = new QLineEdit(block);
    edit->setObjectName(QString("serialNumberEdit%1").arg(lamp));
    edit->setMaxLength(10);
    edit->setValidator(new UpperCaseValidator(edit));
    m_serials[lamp - 1] = edit;
    auto* label = new QLabel("SN:", block);
    label->setObjectName(QString("serialNumberLabel%1").arg(lamp));
    label->setBuddy(edit);
    edit->setAccessibleName(QString("SN, lamp %1").arg(lamp));

    // One line whatever the text: a wrapped label would make the column's height depend on its
    // width, and the column would then scroll at heights where it fits.
    auto* lifeLabel = new ElidedLabel(block);
    lifeLabel->setObjectName(QString("lifeLabel%1").arg(lamp));
    QFont lifeFont = lifeLabel->font();
    lifeFont.setPixelSize(11);
    lifeLabel->setFont(lifeFont);
    lifeLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    lifeLabel->setAccessibleName(QString("Lamp %1 life").arg(lamp));
    m_lifeLabels[lamp - 1] = lifeLabel;

    // The lamp's name and serial number share the row under its display, so the digits keep
    // their room.
    auto* captionRow = new QHBoxLayout;
    captionRow->addWidget(caption);
    captionRow->addSpacing(4);
    captionRow->addWidget(label);
    captionRow->addWidget(edit, 1);

    layout->addWidget(led);
    layout->addLayout(captionRow);
    layout->addWidget(lifeLabel);
    return block;
}

void TesterPage::showReading(const ShownReading& reading) {
    for (int lamp = 1; lamp <= reading.lamps; ++lamp)
        led(lamp)->setText(reading.texts[lamp - 1]);
}

void TesterPage::showTimeWindow(bool now) {
    m_chart->setTimeRange(m_session.timeStart(), m_session.timeEnd());
    // A reading that moved the window is shown at once, without running the event loop, so no
    // reading can slip in meanwhile.
    if (now)
        m_chart->repaintNow();
    else
        m_chart->requestRepaint();
}

void TesterPage::showRunState(bool running) {
    m_startButton->setText(running ? "&Stop" : "&Start");
    showStartState();
}

void TesterPage::blankLeds() {
    for (int lamp = 1; lamp <= kLamps; ++lamp)
        led(lamp)->setText(QString());
}

void TesterPage::showLife() {
    for (int lamp = 1; lamp <= kLamps; ++lamp) {
        const LampLife life = m_session.lampLife(lamp);
        const QString text = LampStateText::stateLine(life);
        QLabel* label = lifeLabel(lamp);
        if (label->text() != text) {
            label->setText(text);
            label->setToolTip(text);
            label->setAccessibleDescription(text);
        }
        const bool failed = life.state == LampState::Failed;
        // The frame is always there, only its colour changes, so nothing moves when a lamp fails.
        const QString frame =
            QString("QFrame#%1 { border: 2px solid %2; }")
                .arg(ledBlock(lamp)->objectName(), QString(failed ? "rgb(230, 20, 20)" : "transparent"));
        if (ledBlock(lamp)->styleSheet() != frame) {
            ledBlock(lamp)->setStyleSheet(frame);
            ledBlock(lamp)->setAccessibleDescription(failed ? "failed" : QString());
        }
    }
}

double TesterPage::viewWindowSpan() const {
    return TimeSpans::spanOrDefault(m_viewWindowList->currentText(), TimeSpans::kDefaultViewWindow);
}

double TesterPage::stepSpan() const {
    return TimeSpans::spanOrDefault(m_stepList->currentText(), TimeSpans::kDefaultStep);
}

double TesterPage::scrollSpan() const {
    return TimeSpans::spanOrDefault(m_scrollList->currentText(), TimeSpans::kDefaultScroll);
}

void TesterPage::readSpansFromLists() {
    m_session.setSpans(viewWindowSpan(), stepSpan(), scrollSpan());
    m_session.setWholeTest(TimeSpans::isWholeTest(m_viewWindowList->currentText()));
    m_chart->setTimeStep(m_session.stepSpan());
}

void TesterPage::onViewWindowChanged() {
    if (TimeSpans::isWholeTest(m_viewWindowList->currentText()))
        m_session.showWholeTest();
    else
        m_session.setViewWindowSpan(viewWindowSpan());
}

void TesterPage::onStepChanged() {
    m_session.setStepSpan(stepSpan());
    m_chart->setTimeStep(m_session.stepSpan());
    m_chart->requestRepaint();
}

void TesterPage::onScrollChanged() {
    m_session.setScrollSpan(scrollSpan());
}

void TesterPage::onDrawAllToggled() {
    m_chart->setDrawAllPoints(m_drawAllCheck->isChecked());
    m_chart->requestRepaint();
}

void TesterPage::onChartZoomed(int top, int bottom) {
    const QList<QCPAxis*> custom = m_chart->customAxes();
    std::vector<ZoomRule::AxisScale> scales;
    for (const QCPAxis* axis : custom)
        scales.push_back(m_chart->scaleOf(axis));
    const QCPRange lastLampRange = m_chart->lampAxis(kLamps)->range();
    const ZoomRule::Range range =
        ZoomRule::zoomRange(scales, top, bottom, {lastLampRange.lower, lastLampRange.upper});
    for (QCPAxis* axis : custom)
        BandChart::setAxisRange(axis, range.lo, range.hi);
    m_chart->setValueRange(kLamps, range.lo, range.hi);
}

void TesterPage::onChartZoomUndone() {
    for (QCPAxis* axis : m_chart->customAxes())
        BandChart::setAxisRange(axis, ZoomRule::kUndoRange.lo, ZoomRule::kUndoRange.hi);
}
