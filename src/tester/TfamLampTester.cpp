#include "tester/TfamLampTester.h"

#include "datafile/DataFileFormat.h"
#include "datafile/DbConnection.h"
#include "datafile/DbQuery.h"
#include "datafile/DbTable.h"
#include "datafile/DbTableModel.h"
#include "platform/BandChart.h"
#include "platform/ErrorGuard.h"
#include "platform/LedNumber.h"
#include "platform/StatusLight.h"
#include "platform/ToolPanelTab.h"
#include "tester/ReadingDecoder.h"
#include "tester/TableReadingRecorder.h"
#include "tester/TimeSpans.h"
#include "tester/ZoomRule.h"
#include "util/Clock.h"
#include "util/MyUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QValidator>

namespace {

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

QLabel* makeBuddyLabel(QWidget* parent, const QString& name, const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setBuddy(buddy);
    return label;
}

} // namespace

TfamLampTester::TfamLampTester(QWidget* parent, const Clock& clock, Prompts& prompts,
                               SerialPort::DeviceResolver resolver)
    : QWidget(parent), m_clock(clock), m_prompts(prompts) {
    ApdComPort1 = new SerialPort(std::move(resolver), this);
    ApdComPort1->setObjectName("ApdComPort1");
    connect(ApdComPort1, &SerialPort::triggerAvail, this,
            [this](quint16 count) { guarded(m_prompts, [&] { ApdComPort1TriggerAvail(count); }); });

    EmbeddedConnection = new DbConnection(this);
    EmbeddedConnection->setObjectName("EmbeddedConnection");
    ZTable1 = new DbTable(EmbeddedConnection, this);
    ZTable1->setObjectName("ZTable1");
    ZQuery1 = new DbQuery(EmbeddedConnection, this);
    ZQuery1->setObjectName("ZQuery1");
    ZQuery1->setSql(DataFileFormat::kLampsQuerySql);
    DataSource = new DbTableModel(ZTable1, this);
    DataSource->setObjectName("DataSource");
    m_tableRecorder = std::make_unique<TableReadingRecorder>(*ZTable1);
    m_recorder = m_tableRecorder.get();
    connect(EmbeddedConnection, &DbConnection::afterConnect, this,
            &TfamLampTester::EmbeddedConnectionAfterConnect);
    connect(EmbeddedConnection, &DbConnection::afterDisconnect, this,
            &TfamLampTester::EmbeddedConnectionAfterDisconnect);

    Chart1 = new BandChart(this);
    Chart1->setObjectName("Chart1");

    DBGrid = new QTableView(this);
    DBGrid->setObjectName("DBGrid");
    DBGrid->setModel(DataSource);
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid->setShowGrid(true);
    DBGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid->verticalHeader()->setDefaultSectionSize(20);
    AdvToolPanelTab1 = new ToolPanelTab(this);
    AdvToolPanelTab1->setObjectName("AdvToolPanelTab1");
    AdvToolPanelTab1->addPanel("AdvToolPanel5", "Data", DBGrid, 210);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildLeftColumn());
    layout->addWidget(Chart1, 1);
    layout->addWidget(AdvToolPanelTab1);

    connect(cbxViewWindow, &QComboBox::activated, this,
            [this] { guarded(m_prompts, [&] { cbxViewWindowChange(); }); });
    connect(cbxStep, &QComboBox::activated, this, [this] { guarded(m_prompts, [&] { cbxStepChange(); }); });
    connect(cbxScroll, &QComboBox::activated, this,
            [this] { guarded(m_prompts, [&] { cbxScrollChange(); }); });
    // A programmatic change of the check state runs the handler too, as an operator's click does.
    connect(chbDrawAll, &QCheckBox::toggled, this,
            [this] { guarded(m_prompts, [&] { chbDrawAllClick(); }); });
    connect(Chart1, &BandChart::zoomed, this,
            [this](int top, int bottom) { guarded(m_prompts, [&] { Chart1Zoom(top, bottom); }); });
    connect(Chart1, &BandChart::zoomUndone, this, [this] { guarded(m_prompts, [&] { Chart1UndoZoom(); }); });
}

TfamLampTester::~TfamLampTester() = default;

QWidget* TfamLampTester::buildLeftColumn() {
    auto* panel = new QWidget(this);
    panel->setObjectName("Panel1");
    panel->setFixedWidth(161);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(4);

    btnStart = new QPushButton("&Start !", panel);
    btnStart->setObjectName("btnStart");
    btnStart->setEnabled(false);
    btnStart->setMinimumHeight(32);

    chbDrawAll = new QCheckBox("Draw &All points", panel);
    chbDrawAll->setObjectName("chbDrawAll");
    chbDrawAll->setChecked(true);

    aslActive = new StatusLight(panel);
    aslActive->setObjectName("aslActive");
    aslActive->setLitColor(QColor(0, 255, 0));

    cbxViewWindow = makeList(panel, "cbxViewWindow", TimeSpans::viewWindowItems());
    cbxStep = makeList(panel, "cbxStep", TimeSpans::stepItems());
    cbxScroll = makeList(panel, "cbxScroll", TimeSpans::stepItems());

    auto* startRow = new QHBoxLayout;
    startRow->addWidget(btnStart, 1);
    startRow->addWidget(aslActive);
    column->addLayout(startRow);
    column->addWidget(chbDrawAll);
    column->addWidget(makeBuddyLabel(panel, "Label1", "&View Window:", cbxViewWindow));
    column->addWidget(cbxViewWindow);
    column->addWidget(makeBuddyLabel(panel, "Label3", "&Step:", cbxStep));
    column->addWidget(cbxStep);
    column->addWidget(makeBuddyLabel(panel, "Label2", "Scr&oll:", cbxScroll));
    column->addWidget(cbxScroll);
    for (int lamp = 1; lamp <= kLamps; ++lamp)
        column->addWidget(buildLedBlock(lamp));
    column->addStretch(1);
    return panel;
}

QWidget* TfamLampTester::buildLedBlock(int lamp) {
    auto* block = new QWidget(this);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(2);

    auto* caption = new QLabel(QString("LAMP %1").arg(lamp), block);
    QFont captionFont("Tahoma");
    captionFont.setPixelSize(15);
    captionFont.setBold(true);
    caption->setFont(captionFont);

    auto* led = new LedNumber(block);
    led->setObjectName(QString("vpLED%1").arg(lamp));
    led->setColumns(4);
    led->setColors(kLedLit, kLedUnlit);
    led->setMinimumHeight(40);
    m_leds[lamp - 1] = led;

    auto* serialRow = new QHBoxLayout;
    auto* edit = new QLineEdit(block);
    edit->setObjectName(QString("edtSN%1").arg(lamp));
    edit->setMaxLength(10);
    edit->setValidator(new UpperCaseValidator(edit));
    m_serials[lamp - 1] = edit;
    auto* label = new QLabel("SN:", block);
    label->setObjectName(QString("Label%1").arg(lamp + 3));
    serialRow->addWidget(label);
    serialRow->addWidget(edit, 1);

    layout->addWidget(caption);
    layout->addWidget(led);
    layout->addLayout(serialRow);
    return block;
}

void TfamLampTester::ApdComPort1TriggerAvail(quint16 Count) {
    aslActive->setLit(false);
    for (int i = 0; i < Count; ++i) {
        char c;
        try {
            c = ApdComPort1->getChar();
        } catch (const EBufferIsEmpty&) {
            m_assembler.discardPending();
            continue;
        }
        if (m_assembler.feed(QChar::fromLatin1(c)) == LineAssembler::Result::LineEnded) {
            aslActive->setLit(true);
            if (!m_assembler.completedLine().isEmpty())
                ProcessReading(m_assembler.completedLine());
        }
    }
    if (!Stopped)
        Chart1->requestRepaint();
}

void TfamLampTester::ProcessReading(const QString& line) {
    try {
        processReadingSteps(line);
    } catch (...) {
        // A bad line or a failed row is dropped without a message; what was shown stays shown.
        m_assembler.discardPending();
    }
}

void TfamLampTester::processReadingSteps(const QString& line) {
    SplitDelimited(',', line, &A);
    const double t = m_clock.now();
    const QChar decimalPoint = QLocale().decimalPoint().at(0);
    std::array<QString, kLamps> recordTexts;
    for (int i = 0; i < A.size(); ++i) {
        const auto value = ReadingDecoder::decodeHex(A[i]);
        if (!value)
            throw LineAbandoned{};
        A[i] = ReadingDecoder::valueText(*value, decimalPoint);
        if (i < kLamps) {
            recordTexts[i] = ReadingDecoder::valueText(*value, '.');
            vpLED(i + 1)->setText(A[i]);
            if (!Stopped)
                Chart1->addPoint(i + 1, t, *value);
        }
    }
    if (Stopped)
        return;
    // A row needs all five values; a shorter line is shown and plotted but not recorded.
    if (A.size() < kLamps)
        throw LineAbandoned{};
    m_recorder->appendReading(t, recordTexts);
    if (Chart1->maxX(1) > xMax)
        ScrollTimeAxis();
    const auto elapsed =
        static_cast<qint64>(m_clock.tickCount() / 1000) - static_cast<qint64>(theTime / 1000);
    Chart1->setFootText(FormatElapsed(elapsed));
}

void TfamLampTester::ScrollTimeAxis() {
    xMin += Scroll;
    xMax += Scroll;
    Chart1->setTimeRange(xMin, xMax);
    // Repainted at once without running the event loop, so no reading can slip in meanwhile.
    Chart1->repaintNow();
}

double TfamLampTester::viewWindowSpan() const {
    return TimeSpans::spanOrDefault(cbxViewWindow->currentText(), TimeSpans::kDefaultViewWindow);
}

double TfamLampTester::stepSpan() const {
    return TimeSpans::spanOrDefault(cbxStep->currentText(), TimeSpans::kDefaultStep);
}

double TfamLampTester::scrollSpan() const {
    return TimeSpans::spanOrDefault(cbxScroll->currentText(), TimeSpans::kDefaultScroll);
}

void TfamLampTester::readSpansFromLists() {
    ViewWindow = viewWindowSpan();
    Step = stepSpan();
    Scroll = scrollSpan();
}

void TfamLampTester::cbxViewWindowChange() {
    ViewWindow = viewWindowSpan();
    xMax = xMin + ViewWindow;
    Chart1->setTimeRange(xMin, xMax);
    Chart1->requestRepaint();
}

void TfamLampTester::cbxStepChange() {
    Step = stepSpan();
    Chart1->setTimeStep(Step);
    Chart1->requestRepaint();
}

void TfamLampTester::cbxScrollChange() {
    Scroll = scrollSpan();
}

void TfamLampTester::chbDrawAllClick() {
    Chart1->setDrawAllPoints(chbDrawAll->isChecked());
    Chart1->requestRepaint();
}

void TfamLampTester::Chart1Zoom(int Y0, int Y1) {
    const QList<QCPAxis*> custom = Chart1->customAxes();
    std::vector<ZoomRule::AxisScale> scales;
    for (const QCPAxis* axis : custom)
        scales.push_back(Chart1->scaleOf(axis));
    const QCPRange lamp5 = Chart1->lampAxis(kLamps)->range();
    const ZoomRule::Range range = ZoomRule::zoomRange(scales, Y0, Y1, {lamp5.lower, lamp5.upper});
    for (QCPAxis* axis : custom)
        BandChart::setAxisRange(axis, range.lo, range.hi);
    Chart1->setValueRange(kLamps, range.lo, range.hi);
}

void TfamLampTester::Chart1UndoZoom() {
    for (QCPAxis* axis : Chart1->customAxes())
        BandChart::setAxisRange(axis, ZoomRule::kUndoRange.lo, ZoomRule::kUndoRange.hi);
}

void TfamLampTester::EmbeddedConnectionAfterConnect() {
    btnStart->setEnabled(true);
}

void TfamLampTester::EmbeddedConnectionAfterDisconnect() {
    btnStart->setEnabled(false);
}
