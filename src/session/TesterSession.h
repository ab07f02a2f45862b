#pragma once

#include "acquisition/LineAssembler.h"
#include "acquisition/SerialPort.h"
#include "life/LampLifeTracker.h"
#include "session/ChartReadings.h"
#include "session/DiskRoomWatch.h"
#include "session/PageAlarms.h"
#include "session/TesterEvent.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

class Clock;
class DbConnection;
class DbCredentials;
class DbQuery;
class DbTable;
class QTimer;
class ReadingRecorder;
struct RunRecord;

// What one line gave the displays: the values of the lamps from lamp 1 up to the first field that
// could not be read, and whether a run plots them.
struct ShownReading {
    static constexpr int kLamps = 5;
    int lamps = 0;
    std::array<QString, kLamps> texts{}; // as the displays show them, in the locale's form
    std::array<double, kLamps> values{};
    double time = 0;
    bool plotted = false;
};

// One tester without widgets: its serial port, the reading path from characters to recorded rows,
// the data file it is attached to, the lamps' serial numbers and life, its alarms and its run with
// the chart's time window. The window's tester page draws a session and forwards the operator's
// actions; kandelo-cli record runs one without a display. Lives on one thread (the owner's); only
// the port's reader has a thread of its own.
class TesterSession : public QObject {
    Q_OBJECT
public:
    static constexpr int kLamps = 5;
    // Chooses where a run's readings go once its lamps' rows are stored; null: the file's readings
    // table. May throw, and the start then fails.
    using RecorderChoice = std::function<ReadingRecorder*()>;

    TesterSession(const Clock& clock, SerialPort::DeviceResolver resolver, QObject* parent = nullptr);
    ~TesterSession() override;

    const Clock& clock() const { return m_clock; }
    SerialPort* port() const { return m_port; }

    // The data file.
    DbConnection* connection() const { return m_connection; }
    DbTable* signalsTable() const { return m_signalsTable; }
    DbQuery* lampsQuery() const { return m_lampsQuery; }
    // Attaches the file (the earlier one let go first); returns what keeps a run from being
    // recorded into it, empty when nothing does. createTables: a new file gets its tables.
    QStringList attachFile(const QString& path, const DbCredentials& credentials, bool createTables);
    // Lets the file go; a server that went away since cannot end the attachment politely, which
    // is no reason to keep it.
    void detachFile();
    // Attaches anew to the file, whose server went away and came back since.
    void reattachFile();
    // The serial numbers the file's lamps rows give, as the session's own.
    void loadSerialNumbers();

    // Start is possible: a file that can take a run's rows is attached. The window may switch it
    // off while the file is only viewed.
    bool canStart() const { return m_canStart; }
    void setStartable(bool startable);

    const QString& serialNumber(int lamp) const { return m_serialNumbers[lamp - 1]; }
    void setSerialNumber(int lamp, const QString& text);

    // The run.
    bool isRunning() const { return m_running; }
    // Opens the port when closed, sets the time window to begin now, stores the lamps' rows and
    // records every reading from then on. The file takes this run alone: a start while another
    // recorder (of this program or another, here or on another machine) records into the file is
    // refused, naming it. A start that fails leaves the session stopped as it was, its port
    // included, and writes nothing into the file.
    void startRun(const RecorderChoice& chooseRecorder = {});
    // Goes on with a run that ended without Stop into the attached file, which must be the
    // record's: the same lamps, no new lamps rows, the port opened as the record names it, and
    // the lamps' life taken from the readings the file holds, so that a lamp failed before stays
    // failed and the time nothing was recorded counts as a pause. Claims the file as a start
    // does and fails as a start fails, leaving the session stopped. Raises the events that say
    // from when to when nothing was recorded.
    void resumeRun(const RunRecord& record, const RecorderChoice& chooseRecorder = {});
    void stopRun();
    // The program is closing: nothing more is recorded, and no run's end is announced.
    void endQuietly();
    // The part of a start after the lamps' rows: what arrived before is shown as before a run,
    // then every reading is recorded. For a run without a data file (a benchmark, a test).
    void beginRecording();
    // Where readings go; null: the file's readings table.
    void setRecorder(ReadingRecorder* recorder);
    // When the run began, by the clock's ticks.
    quint64 runStartTicks() const { return m_runStartTicks; }
    void setRunStartTicks(quint64 ticks) { m_runStartTicks = ticks; }

    // The chart's time window and the spans of View Window, Step and Scroll, in days.
    double timeStart() const { return m_timeStart; }
    double timeEnd() const { return m_timeEnd; }
    double viewWindowSpan() const { return m_viewWindowSpan; }
    double stepSpan() const { return m_stepSpan; }
    double scrollSpan() const { return m_scrollSpan; }
    void setTimeWindow(double start, double end);
    // The three spans; the window stays where it is.
    void setSpans(double viewWindow, double step, double scroll);
    // The window keeps its start and takes the new span; the whole test is no longer shown.
    void setViewWindowSpan(double span);
    // Whole test: the window runs from the first reading to the newest, and during a run or while
    // a file is followed its right end grows by Scroll spans instead of the window scrolling.
    bool showsWholeTest() const { return m_wholeTest; }
    void setWholeTest(bool whole) { m_wholeTest = whole; }
    // Fits the window to the readings so far, silently; without readings it keeps its start.
    void fitWholeTest();
    // Shows the whole test from now on, and says that the window moved.
    void showWholeTest();
    void setStepSpan(double span) { m_stepSpan = span; }
    void setScrollSpan(double span) { m_scrollSpan = span; }
    // The window moves on by one Scroll span.
    void scrollTimeWindow();
    // The newest reading is brought into the window in whole Scroll steps, as a run does.
    void keepInView(double newest);

    // The readings the chart draws: a run's, or a recorded file's as it is read.
    const ChartReadings& chartReadings() const { return m_chartReadings; }
    ChartReadings& chartReadings() { return m_chartReadings; }
    // A session that nobody draws (kandelo-cli record) keeps no readings for a chart, and so no
    // cache file that grows with the run.
    void setChartDrawn(bool drawn) { m_chartDrawn = drawn; }

    // The reading path: a line that came at arrival, by the clock; without it, a line that came
    // just now. A bad line is dropped silently; the values shown so far stay shown.
    void processReading(const QString& line, double arrival);
    void processReading(const QString& line);
    // Takes count waiting characters from the port through the reading path; the port's
    // dataAvailable calls it.
    void takeInput(quint16 count);
    const QString& pendingLine() const { return m_assembler.pending(); }
    // Every field of the last line that was read whole, as the displays would show it.
    const QStringList& lastLineFields() const { return m_lineFields; }
    // Lines that could not be read whole, or too short to record during a run, since the session
    // began.
    long badLines() const { return m_badLines; }
    // When the last line came, by the clock; 0 before the first.
    double lastLineTime() const { return m_lastLineTime; }
    // Readings of runs that their recorder took, and readings it could not take, since the session
    // began.
    long readingsRecorded() const { return m_readingsRecorded; }
    long readingsNotRecorded() const { return m_readingsNotRecorded; }
    // The lamps' values of the last reading recorded, as the recorder was given them (decimal
    // texts with a point); empty before the first.
    const std::array<QString, kLamps>& lastRecordedTexts() const { return m_lastRecordedTexts; }
    // When the last reading recorded came, by the clock; 0 before the first.
    double lastRecordedTime() const { return m_lastRecordedTime; }

    // Lamp life, followed through the recorded readings.
    void setLifeSettings(const LifeSettings& settings);
    const LifeSettings& lifeSettings() const { return m_lifeSettings; }
    const LampLifeTracker& lifeTracker() const { return m_lifeTracker; }
    LampLife lampLife(int lamp) const { return m_lifeTracker.lamp(lamp); }
    // Forgets what the lamps did: another file was attached.
    void resetLife();
    // What reading a file found; a lamp found failed here raises no alarm (it failed before this
    // session watched it).
    void takeLife(const LampLifeTracker& tracker);
    // What following a file another program records into found: a lamp that fails now raises the
    // page's alarm as in a run of its own, but no event, since the recorder sends those.
    void takeFollowedLife(const LampLifeTracker& tracker);
    // What the life timer does a few times a second during a run (the lamps' life, the
    // instrument's silence, lines waiting too long); tests call it directly.
    void checkLife();
    // Below this many days of room for the run's files to grow, the page's alarm says so; 0: never.
    void setDiskDaysWarn(double days) { m_diskRoomWatch.setWarnDays(days); }
    // The operator has seen the lamps that failed.
    void acknowledgeLampFailures();

    // Alarms.
    const PageAlarms& alarms() const { return m_alarms; }
    // Raises the alarm of that kind with text, or clears it when text is empty; for alarms whose
    // cause lies outside the session, such as the server of its file.
    void setAlarm(PageAlarms::Kind kind, const QString& text);
    // A new run starts without the alarms of rows an earlier run lost.
    void resetRecordingWatch();

signals:
    // A line's values for the displays (and, during a run, the chart).
    void readingShown(const ShownReading& reading);
    // The port's waiting characters were taken; lineEnded: they completed a line.
    void inputTaken(bool lineEnded);
    // The time window moved; byReading: a reading scrolled it, and the chart is to show it at once.
    void timeWindowMoved(bool byReading);
    // A run's readings start anew: the chart's readings were cleared.
    void runCleared();
    void runStateChanged(bool running);
    // The time since the run began, as the chart's foot shows it.
    void elapsedChanged(const QString& text);
    void alarmsChanged();
    void lifeChanged();
    void startableChanged(bool startable);
    void serialNumberChanged(int lamp, const QString& text);
    // A file was attached (its display name) or let go (empty).
    void fileChanged(const QString& displayName);
    // Something failed where nobody called: the front end shows it.
    void failed(const QString& message);
    // Something happened that people away from the screen may need to hear of.
    void eventRaised(const TesterEvent& event);

private:
    // The whole test's right end reaches the newest reading, in whole Scroll steps.
    void growWholeTest(double newest);
    void processReadingSteps(const QString& line, double time);
    void recordReading(double time, const std::array<QString, kLamps>& valueTexts);
    void requireStorableSerialNumbers() const;
    // Claims the file, opens the port when closed, runs lastStep (which may still refuse the
    // start) and begins recording; a refusal leaves the session stopped as it was.
    void openRun(const RecorderChoice& chooseRecorder, const std::function<void()>& lastStep);
    // Takes the file for this session's run; throws, naming the recorder, when another has it.
    void claimFile();
    void insertLampRows();
    void takeWaitingInput();
    void showAlarms();
    // Raises the alarm of lamps failed since last looked at; sendEvents: tells the notifications too.
    void announceFailures(bool sendEvents);
    void noteFailuresSeen();
    void checkSilence();
    void checkBacklog();
    void checkDiskRoom();
    // The files on this machine that grow with the run: a data file, a journal, the chart's cache.
    std::vector<GrowingFile> growingFiles() const;
    void setRecordable(bool recordable);

    const Clock& m_clock;
    SerialPort* m_port;
    DbConnection* m_connection;
    DbTable* m_signalsTable;
    DbQuery* m_lampsQuery;
    std::unique_ptr<ReadingRecorder> m_tableRecorder;
    ReadingRecorder* m_recorder;

    LineAssembler m_assembler;
    QStringList m_lineFields;
    long m_badLines = 0;
    double m_lastLineTime = 0;
    long m_readingsRecorded = 0;
    long m_readingsNotRecorded = 0;
    std::array<QString, kLamps> m_lastRecordedTexts{};
    double m_lastRecordedTime = 0;
    std::array<QString, kLamps> m_serialNumbers{};
    bool m_recordable = true;
    bool m_canStart = false;

    bool m_running = false;
    quint64 m_runStartTicks = 0;
    double m_timeStart = 0;
    double m_timeEnd = 0;
    double m_viewWindowSpan = 0;
    double m_stepSpan = 0;
    double m_scrollSpan = 0;
    bool m_wholeTest = false;
    // The newest time plotted in this run, which decides when the window scrolls.
    double m_newestPlotted = 0;
    ChartReadings m_chartReadings;
    bool m_chartDrawn = true;

    PageAlarms m_alarms;
    RecordingWatch m_recordingWatch;
    BacklogWatch m_backlogWatch;
    DiskRoomWatch m_diskRoomWatch;
    LifeSettings m_lifeSettings;
    LampLifeTracker m_lifeTracker;
    QTimer* m_lifeTimer;
    // Failures already shown or alarmed, so each raises its alarm once.
    std::array<bool, kLamps> m_failureSeen{};
    QStringList m_failureAlarms;
    bool m_lifeChanged = false;
    bool m_lineSeen = false;
    quint64 m_lastLineTicks = 0;
};
