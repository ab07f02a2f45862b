#include "tester/TesterPage.h"

#include "datafile/DataFileFormat.h"
#include "datafile/DbConnection.h"
#include "datafile/DbQuery.h"
#include "datafile/DbTable.h"
#include "datafile/DbTableModel.h"
#include "life/LampStateText.h"
#include "platform/BandChart.h"
#include "platform/ErrorGuard.h"
#include "platform/LedNumber.h"
#include "platform/StatusLight.h"
#include "platform/ToolPanelTab.h"
#include "tester/FileViewStrip.h"
#include "tester/ReadingDecoder.h"
#include "tester/RecordedFileView.h"
#include "tester/TableReadingRecorder.h"
#include "tester/TimeSpans.h"
#include "util/Clock.h"
#include "util/KandeloError.h"
#include "util/StringHelpers.h"
#include "util/ZoomRule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QValidator>

namespace {

constexpr int kColumnWidth = 161;
// A run's rows reach the grid a few times a second: each update costs the grid's accessibility
// tree time in proportion to the rows it holds, which one update per row could not keep up with.
constexpr int kGridAnnounceMs = 250;
// The lamps' states change slowly; the labels follow a few times a second, whatever the line rate.
constexpr int kLifeRefreshMs = 250;
const QColor kLedLit(0, 255, 0);
const QColor kLedUnlit(50, 52, 14);

// A line that breaks off inside the reading path; the values shown so far stay shown.
struct LineAbandoned {};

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

TesterPage::TesterPage(QWidget* parent, const Clock& clock, Prompts& prompts,
                       SerialPort::DeviceResolver resolver)
    : QWidget(parent), m_clock(clock), m_prompts(prompts) {
    m_serialPort = new SerialPort(m_clock, std::move(resolver), this);
    m_serialPort->setObjectName("serialPort");
    connect(m_serialPort, &SerialPort::dataAvailable, this,
            [this](quint16 count) { guarded(m_prompts, [&] { onSerialDataAvailable(count); }); });

    m_connection = new DbConnection(this);
    m_connection->setObjectName("dataFileConnection");
    m_signalsTable = new DbTable(m_connection, this);
    m_signalsTable->setObjectName("signalsTable");
    m_lampsQuery = new DbQuery(m_connection, this);
    m_lampsQuery->setObjectName("lampsQuery");
    m_lampsQuery->setSql(DataFileFormat::kLampsQuerySql);
    m_gridModel = new DbTableModel(m_signalsTable, this);
    m_gridModel->setObjectName("gridModel");
    m_gridModel->setAnnounceInterval(kGridAnnounceMs);
    m_tableRecorder = std::make_unique<TableReadingRecorder>(*m_signalsTable);
    m_recorder = m_tableRecorder.get();
    connect(m_connection, &DbConnection::afterConnect, this, &TesterPage::onDataFileAttached);
    connect(m_connection, &DbConnection::afterDisconnect, this, &TesterPage::onDataFileDetached);

    m_chart = new BandChart(this);
    m_chart->setObjectName("chart");
    m_fileStrip = new FileViewStrip(this);
    m_fileView = new RecordedFileView(*this, m_prompts);

    m_grid = new QTableView(this);
    m_grid->setObjectName("grid");
    m_grid->setModel(m_gridModel);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setShowGrid(true);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    // The side panel's layout lives in Config.ini under these names; operators' files rely on them.
    m_sidePanel = new ToolPanelTab(QStringLiteral("AdvToolPanelTab1"), this);
    m_sidePanel->setObjectName("sidePanel");
    m_sidePanel->addPanel("AdvToolPanel5", "Data", m_grid, 210);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildLeftColumn());
    auto* chartColumn = new QVBoxLayout;
    chartColumn->setSpacing(0);
    chartColumn->addWidget(m_fileStrip);
    chartColumn->addWidget(m_chart, 1);
    layout->addLayout(chartColumn, 1);
    layout->addWidget(m_sidePanel);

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

    m_lifeTimer = new QTimer(this);
    m_lifeTimer->setInterval(kLifeRefreshMs);
    connect(m_lifeTimer, &QTimer::timeout, this, [this] { guarded(m_prompts, [&] { checkLife(); }); });
    connect(m_statusLight, &StatusLight::clicked, this,
            [this] { guarded(m_prompts, [&] { acknowledgeLampFailures(); }); });
    showLife();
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
    scroll->setFixedWidth(kColumnWidth + scroll->verticalScrollBar()->sizeHint().width());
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

    auto* startRow = new QHBoxLayout;
    startRow->addWidget(m_startButton, 1);
    startRow->addWidget(m_statusLight);
    column->addLayout(startRow);
    column->addWidget(m_drawAllCheck);
    column->addWidget(makeBuddyLabel(panel, "viewWindowLabel", "&View Window:", m_viewWindowList));
    column->addWidget(m_viewWindowList);
    column->addWidget(makeBuddyLabel(panel, "stepLabel", "&Step:", m_stepList));
    column->addWidget(m_stepList);
    column->addWidget(makeBuddyLabel(panel, "scrollLabel", "Scr&oll:", m_scrollList));
    column->addWidget(m_scrollList);
    // The displays take most of the height there is, up to their largest size.
    for (int lamp = 1; lamp <= kLamps; ++lamp)
        column->addWidget(buildLedBlock(lamp), 4);
    column->addStretch(1);
    scroll->setWidget(panel);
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
    led->setMinimumHeight(40);
    led->setMaximumHeight(96);
    led->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_leds[lamp - 1] = led;

    auto* serialRow = new QHBoxLayout;
    auto* edit = new QLineEdit(block);
    edit->setObjectName(QString("serialNumberEdit%1").arg(lamp));
    edit->setMaxLength(10);
    edit->setValidator(new UpperCaseValidator(edit));
    m_serials[lamp - 1] = edit;
    auto* label = new QLabel("SN:", block);
    label->setObjectName(QString("serialNumberLabel%1").arg(lamp));
    label->setBuddy(edit);
    edit->setAccessibleName(QString("SN, lamp %1").arg(lamp));
    serialRow->addWidget(label);
    serialRow->addWidget(edit, 1);

    auto* lifeLabel = new QLabel(block);
    lifeLabel->setObjectName(QString("lifeLabel%1").arg(lamp));
    lifeLabel->setWordWrap(true);
    lifeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont lifeFont = lifeLabel->font();
    lifeFont.setPixelSize(11);
    lifeLabel->setFont(lifeFont);
    lifeLabel->setAccessibleName(QString("Lamp %1 life").arg(lamp));
    m_lifeLabels[lamp - 1] = lifeLabel;

    // The lamp's name and state share the row under its display, so the digits keep their room.
    auto* captionRow = new QHBoxLayout;
    captionRow->addWidget(caption);
    captionRow->addWidget(lifeLabel, 1);

    layout->addWidget(led);
    layout->addLayout(captionRow);
    layout->addLayout(serialRow);
    return block;
}

void TesterPage::onSerialDataAvailable(quint16 count) {
    // The light shows whether this batch ended a line. It is set once either way, so assistive
    // technology is not told "idle" and "receiving" for every batch of a steady stream.
    bool lineEnded = false;
    for (int i = 0; i < count; ++i) {
        char c;
        try {
            c = m_serialPort->getChar();
        } catch (const InputBufferEmpty&) {
            m_assembler.discardPending();
            continue;
        }
        if (m_assembler.feed(QChar::fromLatin1(c)) == LineAssembler::Result::LineEnded) {
            lineEnded = true;
            m_statusLight->setLit(true);
            // The line came when its carriage return did, however long the window took to get here.
            if (!m_assembler.completedLine().isEmpty())
                processReading(m_assembler.completedLine(), m_serialPort->lastArrival());
        }
    }
    if (!lineEnded)
        m_statusLight->setLit(false);
    if (m_running)
        m_chart->requestRepaint();
}

void TesterPage::processReading(const QString& line) {
    processReading(line, m_clock.now());
}

void TesterPage::processReading(const QString& line, double arrival) {
    m_lineSeen = true;
    try {
        processReadingSteps(line, arrival);
    } catch (...) {
        // A bad line or a failed row is dropped without a message; what was shown stays shown.
        m_assembler.discardPending();
    }
}

void TesterPage::processReadingSteps(const QString& line, double t) {
    splitDelimited(',', line, &m_lineFields);
    const QChar decimalPoint = QLocale().decimalPoint().at(0);
    std::array<QString, kLamps> recordTexts;
    LampLifeTracker::Values lifeValues;
    for (int i = 0; i < m_lineFields.size(); ++i) {
        const auto value = ReadingDecoder::decodeHex(m_lineFields[i]);
        if (!value)
            throw LineAbandoned{};
        m_lineFields[i] = ReadingDecoder::valueText(*value, decimalPoint);
        if (i < kLamps) {
            recordTexts[i] = ReadingDecoder::valueText(*value, '.');
            lifeValues[i] = *value;
            led(i + 1)->setText(m_lineFields[i]);
            if (m_running)
                m_chart->addPoint(i + 1, t, *value);
        }
    }
    if (!m_running)
        return;
    // A row needs all five values; a shorter line is shown and plotted but not recorded.
    if (m_lineFields.size() < kLamps)
        throw LineAbandoned{};
    recordReading(t, recordTexts);
    // Only what the file holds counts, so the page and a later look at the file agree.
    m_lifeTracker.addReading(t, lifeValues);
    m_lifeChanged = true;
    if (m_chart->maxX(1) > m_timeEnd)
        scrollTimeAxis();
    const auto elapsed =
        static_cast<qint64>(m_clock.tickCount() / 1000) - static_cast<qint64>(m_runStartTicks / 1000);
    m_chart->setFootText(formatElapsed(elapsed));
}

void TesterPage::recordReading(double time, const std::array<QString, kLamps>& valueTexts) {
    try {
        m_recorder->appendReading(time, valueTexts);
    } catch (const std::exception& error) {
        m_recordingWatch.rowFailed(errorMessage(error));
        if (m_recordingWatch.updateAlarms(m_alarms))
            showAlarms();
        throw;
    }
    m_recordingWatch.rowRecorded();
    if (m_recordingWatch.updateAlarms(m_alarms))
        showAlarms();
}

void TesterPage::resetRecordingWatch() {
    m_recordingWatch.rowRecorded();
    if (m_recordingWatch.updateAlarms(m_alarms))
        showAlarms();
}

void TesterPage::setLifeSettings(const LifeSettings& settings) {
    m_lifeSettings = settings;
    resetLife();
}

void TesterPage::resetLife() {
    m_lifeTracker = LampLifeTracker(m_lifeSettings);
    m_failureSeen.fill(false);
    m_lifeChanged = false;
    showLife();
}

void TesterPage::showLife() {
    for (int lamp = 1; lamp <= kLamps; ++lamp) {
        const LampLife life = m_lifeTracker.lamp(lamp);
        const QString text = LampStateText::stateLine(life);
        QLabel* label = lifeLabel(lamp);
        if (label->text() != text) {
            label->setText(text);
            label->setAccessibleDescription(text);
        }
        const bool failed = life.state == LampState::Failed;
        m_failureSeen[lamp - 1] = m_failureSeen[lamp - 1] || failed;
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

void TesterPage::onRunStarted() {
    resetRecordingWatch();
    m_failureAlarms.clear();
    if (m_alarms.clear(PageAlarms::Kind::LampFailed))
        showAlarms();
    m_lineSeen = false;
    m_lastLineTicks = m_clock.tickCount();
    m_lifeTimer->start();
}

void TesterPage::onRunStopped() {
    m_lifeTimer->stop();
    checkLife();
}

void TesterPage::checkLife() {
    if (m_lifeChanged) {
        m_lifeChanged = false;
        announceFailures();
        showLife();
    }
    checkSilence();
}

void TesterPage::announceFailures() {
    bool added = false;
    for (int lamp = 1; lamp <= kLamps; ++lamp) {
        const LampLife life = m_lifeTracker.lamp(lamp);
        if (life.state != LampState::Failed || m_failureSeen[lamp - 1])
            continue;
        m_failureSeen[lamp - 1] = true;
        m_failureAlarms.append(LampStateText::failureAlarm(lamp, serialNumberEdit(lamp)->text(), life));
        added = true;
    }
    if (added && m_alarms.raise(PageAlarms::Kind::LampFailed, m_failureAlarms.join("; ")))
        showAlarms();
}

void TesterPage::acknowledgeLampFailures() {
    m_failureAlarms.clear();
    if (m_alarms.clear(PageAlarms::Kind::LampFailed))
        showAlarms();
}

void TesterPage::checkSilence() {
    const quint64 now = m_clock.tickCount();
    // The reading path only notes that a line came; the time is taken here, a few times a second.
    if (m_lineSeen) {
        m_lineSeen = false;
        m_lastLineTicks = now;
    }
    const bool silent = m_running && now > m_lastLineTicks &&
                        static_cast<double>(now - m_lastLineTicks) > m_lifeSettings.silence * 1000.0;
    const bool changed = silent ? m_alarms.raise(PageAlarms::Kind::InstrumentSilent,
                                                 LampStateText::silenceAlarm(m_lifeSettings.silence))
                                : m_alarms.clear(PageAlarms::Kind::InstrumentSilent);
    if (changed)
        showAlarms();
}

void TesterPage::setAlarm(PageAlarms::Kind kind, const QString& text) {
    if (text.isEmpty() ? m_alarms.clear(kind) : m_alarms.raise(kind, text))
        showAlarms();
}

void TesterPage::showAlarms() {
    m_statusLight->setAlarm(!m_alarms.isEmpty());
    emit alarmsChanged();
}

void TesterPage::scrollTimeAxis() {
    m_timeStart += m_scrollSpan;
    m_timeEnd += m_scrollSpan;
    m_chart->setTimeRange(m_timeStart, m_timeEnd);
    // Repainted at once without running the event loop, so no reading can slip in meanwhile.
    m_chart->repaintNow();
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
    m_viewWindowSpan = viewWindowSpan();
    m_stepSpan = stepSpan();
    m_scrollSpan = scrollSpan();
}

void TesterPage::onViewWindowChanged() {
    m_viewWindowSpan = viewWindowSpan();
    m_timeEnd = m_timeStart + m_viewWindowSpan;
    m_chart->setTimeRange(m_timeStart, m_timeEnd);
    m_chart->requestRepaint();
}

void TesterPage::onStepChanged() {
    m_stepSpan = stepSpan();
    m_chart->setTimeStep(m_stepSpan);
    m_chart->requestRepaint();
}

void TesterPage::onScrollChanged() {
    m_scrollSpan = scrollSpan();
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

void TesterPage::onDataFileAttached() {
    m_startButton->setEnabled(m_recordable);
}

void TesterPage::onDataFileDetached() {
    m_startButton->setEnabled(false);
}

void TesterPage::setRecordable(bool recordable) {
    m_recordable = recordable;
    m_startButton->setEnabled(recordable && m_connection->isConnected());
}
