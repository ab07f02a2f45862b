#pragma once

#include "life/LampLifeTracker.h"
#include "platform/SerialPort.h"
#include "tester/LineAssembler.h"
#include "tester/PageAlarms.h"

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
class FileViewStrip;
class LedNumber;
class Prompts;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;
class ReadingRecorder;
class RecordedFileView;
class StatusLight;
class ToolPanelTab;

// One tester page: the instrument's serial port, five LED displays, the lamps' serial numbers,
// the five-band chart and the side panel with the data grid.
class TesterPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLamps = 5;

    TesterPage(QWidget* parent, const Clock& clock, Prompts& prompts, SerialPort::DeviceResolver resolver);
    ~TesterPage() override;

    // Components, by the names the rest of the program knows them.
    QPushButton* m_startButton = nullptr;
    QCheckBox* m_drawAllCheck = nullptr;
    StatusLight* m_statusLight = nullptr;
    QComboBox* m_viewWindowList = nullptr;
    QComboBox* m_stepList = nullptr;
    QComboBox* m_scrollList = nullptr;
    BandChart* m_chart = nullptr;
    ToolPanelTab* m_sidePanel = nullptr;
    QTableView* m_grid = nullptr;
    SerialPort* m_serialPort = nullptr;
    DbConnection* m_connection = nullptr;
    DbTable* m_signalsTable = nullptr;
    DbQuery* m_lampsQuery = nullptr;
    DbTableModel* m_gridModel = nullptr;
    // File > Open's progress and Cancel over the chart, and the reading of an opened file.
    FileViewStrip* m_fileStrip = nullptr;
    RecordedFileView* m_fileView = nullptr;
    LedNumber* led(int lamp) const { return m_leds[lamp - 1]; }
    QLineEdit* serialNumberEdit(int lamp) const { return m_serials[lamp - 1]; }

    // State of the page.
    QStringList m_lineFields;
    bool m_running = false;
    double m_timeStart = 0;
    double m_timeEnd = 0;
    double m_viewWindowSpan = 0;
    double m_stepSpan = 0;
    double m_scrollSpan = 0;
    quint64 m_runStartTicks = 0;
    const QString& pendingLine() const { return m_assembler.pending(); }
    const PageAlarms& alarms() const { return m_alarms; }
    // A new run starts without the alarms of rows an earlier run lost.
    void resetRecordingWatch();

    // Lamp life: the page follows its lamps through the recorded readings of its runs and of an
    // opened file, and shows each lamp's state under its display.
    void setLifeSettings(const LifeSettings& settings);
    const LifeSettings& lifeSettings() const { return m_lifeSettings; }
    LampLifeTracker& lifeTracker() { return m_lifeTracker; }
    // Forgets what the lamps did: another file was attached.
    void resetLife();
    // Shows each lamp's state as the tracker knows it; a lamp found failed here raises no alarm
    // (it failed before this page watched it).
    void showLife();
    QLabel* lifeLabel(int lamp) const { return m_lifeLabels[lamp - 1]; }
    QFrame* ledBlock(int lamp) const { return m_ledBlocks[lamp - 1]; }
    // A run's start acknowledges the failures of the run before; its end ends its silence.
    void onRunStarted();
    void onRunStopped();
    // The operator has seen the lamps that failed.
    void acknowledgeLampFailures();
    // What the life timer does a few times a second during a run; tests call it directly.
    void checkLife();

    // Where readings of a run are recorded: the page's readings table unless told otherwise; null
    // goes back to the table.
    void setRecorder(ReadingRecorder* recorder) { m_recorder = recorder ? recorder : m_tableRecorder.get(); }
    // Raises the alarm of that kind with text, or clears it when text is empty; for alarms whose
    // cause lies outside the page, such as the server of its file.
    void setAlarm(PageAlarms::Kind kind, const QString& text);

    // The reading path.
    void onSerialDataAvailable(quint16 count);
    // A line that came at arrival, by the page's clock; without it, a line that came just now.
    void processReading(const QString& line, double arrival);
    void processReading(const QString& line);
    void scrollTimeAxis();

    // Derives m_viewWindowSpan, m_stepSpan and m_scrollSpan from the three lists; an unselected list counts
    // as its default so the spans stay positive.
    void readSpansFromLists();

    // Handlers of the page's own controls.
    void onViewWindowChanged();
    void onStepChanged();
    void onScrollChanged();
    void onDrawAllToggled();
    // After the chart zoomed into a rectangle with the pixel rows top to bottom: all
    // five lamp axes take the range the rectangle selects on the band its top edge lies in.
    void onChartZoomed(int top, int bottom);
    void onChartZoomUndone();
    void onDataFileAttached();
    void onDataFileDetached();
    // Whether the attached data file can take a run's rows; Start is usable only when it can.
    void setRecordable(bool recordable);

signals:
    // The page's alarms were raised, changed or cleared.
    void alarmsChanged();

private:
    QWidget* buildLeftColumn();
    void recordReading(double time, const std::array<QString, kLamps>& valueTexts);
    void showAlarms();
    void announceFailures();
    void checkSilence();
    QWidget* buildLedBlock(int lamp);
    void processReadingSteps(const QString& line, double t);
    // The spans the three lists stand for; an unselected list counts as its default.
    double viewWindowSpan() const;
    double stepSpan() const;
    double scrollSpan() const;

    const Clock& m_clock;
    Prompts& m_prompts;
    LineAssembler m_assembler;
    PageAlarms m_alarms;
    RecordingWatch m_recordingWatch;
    std::unique_ptr<ReadingRecorder> m_tableRecorder;
    ReadingRecorder* m_recorder = nullptr;
    std::array<LedNumber*, kLamps> m_leds{};
    std::array<QLineEdit*, kLamps> m_serials{};
    bool m_recordable = true;

    LifeSettings m_lifeSettings;
    LampLifeTracker m_lifeTracker;
    QTimer* m_lifeTimer = nullptr;
    std::array<QLabel*, kLamps> m_lifeLabels{};
    std::array<QFrame*, kLamps> m_ledBlocks{};
    // Failures already shown or alarmed, so each raises its alarm once.
    std::array<bool, kLamps> m_failureSeen{};
    QStringList m_failureAlarms;
    bool m_lifeChanged = false;
    bool m_lineSeen = false;
    quint64 m_lastLineTicks = 0;
};
