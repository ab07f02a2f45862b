#pragma once

#include "platform/SerialPort.h"
#include "tester/LineAssembler.h"

#include <QStringList>
#include <QWidget>
#include <array>
#include <memory>

class BandChart;
class Clock;
class DbConnection;
class DbQuery;
class DbTable;
class DbTableModel;
class LedNumber;
class Prompts;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class ReadingRecorder;
class StatusLight;
class ToolPanelTab;

// One tester page: the instrument's serial port, five LED displays, the lamps' serial numbers,
// the five-band chart and the side panel with the data grid.
class TfamLampTester : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLamps = 5;

    TfamLampTester(QWidget* parent, const Clock& clock, Prompts& prompts,
                   SerialPort::DeviceResolver resolver);
    ~TfamLampTester() override;

    // Components, by the names the rest of the program knows them.
    QPushButton* btnStart = nullptr;
    QCheckBox* chbDrawAll = nullptr;
    StatusLight* aslActive = nullptr;
    QComboBox* cbxViewWindow = nullptr;
    QComboBox* cbxStep = nullptr;
    QComboBox* cbxScroll = nullptr;
    BandChart* Chart1 = nullptr;
    ToolPanelTab* AdvToolPanelTab1 = nullptr;
    QTableView* DBGrid = nullptr;
    SerialPort* ApdComPort1 = nullptr;
    DbConnection* EmbeddedConnection = nullptr;
    DbTable* ZTable1 = nullptr;
    DbQuery* ZQuery1 = nullptr;
    DbTableModel* DataSource = nullptr;
    LedNumber* vpLED(int lamp) const { return m_leds[lamp - 1]; }
    QLineEdit* edtSN(int lamp) const { return m_serials[lamp - 1]; }

    // State of the page.
    QStringList A;
    bool Stopped = true;
    double xMin = 0;
    double xMax = 0;
    double ViewWindow = 0;
    double Step = 0;
    double Scroll = 0;
    quint64 theTime = 0;
    const QString& PortString() const { return m_assembler.pending(); }

    // Where readings of a run are recorded: the page's readings table unless a test says otherwise.
    void setRecorder(ReadingRecorder* recorder) { m_recorder = recorder; }

    // The reading path.
    void ApdComPort1TriggerAvail(quint16 Count);
    void ProcessReading(const QString& line);
    void ScrollTimeAxis();

    // Derives ViewWindow, Step and Scroll from the three lists; an unselected list counts as its
    // default so the spans stay positive.
    void readSpansFromLists();

    // Handlers of the page's own controls.
    void cbxViewWindowChange();
    void cbxStepChange();
    void cbxScrollChange();
    void chbDrawAllClick();
    // After the chart zoomed into a rectangle with the pixel rows Y0 (top) to Y1 (bottom): all
    // five lamp axes take the range the rectangle selects on the band its top edge lies in.
    void Chart1Zoom(int Y0, int Y1);
    void Chart1UndoZoom();
    void EmbeddedConnectionAfterConnect();
    void EmbeddedConnectionAfterDisconnect();

private:
    QWidget* buildLeftColumn();
    QWidget* buildLedBlock(int lamp);
    void processReadingSteps(const QString& line);
    // The spans the three lists stand for; an unselected list counts as its default.
    double viewWindowSpan() const;
    double stepSpan() const;
    double scrollSpan() const;

    const Clock& m_clock;
    Prompts& m_prompts;
    LineAssembler m_assembler;
    std::unique_ptr<ReadingRecorder> m_tableRecorder;
    ReadingRecorder* m_recorder = nullptr;
    std::array<LedNumber*, kLamps> m_leds{};
    std::array<QLineEdit*, kLamps> m_serials{};
};
