#include "session/TesterSession.h"

#include "acquisition/ReadingDecoder.h"
#include "datafile/DataFileFormat.h"
#include "datafile/DataFileName.h"
#include "datafile/DataFileSchema.h"
#include "datafile/DbConnection.h"
#include "datafile/DbQuery.h"
#include "datafile/DbTable.h"
#include "datafile/RecordingClaim.h"
#include "datafile/ServerUnreachable.h"
#include "life/DataFileLife.h"
#include "life/LampStateText.h"
#include "session/ReadingCache.h"
#include "session/RunRecord.h"
#include "session/RunResume.h"
#include "session/TableReadingRecorder.h"
#include "session/TimeSpans.h"
#include "util/Clock.h"
#include "util/DateTime.h"
#include "util/KandeloError.h"
#include "util/StringHelpers.h"

#include <QCoreApplication>
#include <QLocale>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

// The lamps' states change slowly; they are looked at a few times a second, whatever the line rate.
constexpr int kLifeRefreshMs = 250;

// Letting go of a file on a server that has stopped answering waits no longer than this.
constexpr std::chrono::milliseconds kDetachLimit{1000};

// A line that breaks off inside the reading path; the values shown so far stay shown.
struct LineAbandoned {};

// lamp: the lamp the event is about, whose serial number and burn hours it carries.
TesterEvent testerEvent(const TesterSession& session, TesterEvent::Kind kind, const QString& text,
                        std::optional<int> lamp = std::nullopt) {
    TesterEvent event;
    event.kind = kind;
    event.text = text;
    event.time = DateTime::toQDateTime(session.clock().now());
    if (lamp) {
        const LampLife life = session.lampLife(*lamp);
        event.lamp = lamp;
        event.serialNumber = session.serialNumber(*lamp);
        event.burnHours = life.lifeSeconds.value_or(life.burnSeconds) / 3600.0;
    }
    return event;
}

} // namespace

TesterSession::TesterSession(const Clock& clock, SerialPort::DeviceResolver resolver, QObject* parent)
    : QObject(parent), m_clock(clock) {
    m_port = new SerialPort(m_clock, std::move(resolver), this);
    m_port->setObjectName("serialPort");
    connect(m_port, &SerialPort::dataAvailable, this, &TesterSession::takeInput);

    m_connection = new DbConnection(this);
    m_connection->setObjectName("dataFileConnection");
    m_signalsTable = new DbTable(m_connection, this);
    m_signalsTable->setObjectName("signalsTable");
    m_lampsQuery = new DbQuery(m_connection, this);
    m_lampsQuery->setObjectName("lampsQuery");
    m_lampsQuery->setSql(DataFileFormat::kLampsQuerySql);
    m_tableRecorder = std::make_unique<TableReadingRecorder>(*m_signalsTable);
    m_recorder = m_tableRecorder.get();
    connect(m_connection, &DbConnection::afterConnect, this, [this] { setStartable(m_recordable); });
    connect(m_connection, &DbConnection::afterDisconnect, this, [this] { setStartable(false); });

    m_lifeTimer = new QTimer(this);
    m_lifeTimer->setInterval(kLifeRefreshMs);
    connect(m_lifeTimer, &QTimer::timeout, this, &TesterSession::checkLife);
}

TesterSession::~TesterSession() = default;

QStringList TesterSession::attachFile(const QString& path, const DbCredentials& credentials,
                                      bool createTables) {
    detachFile();
    // What the session said of the server of its earlier file is no longer its concern: nor is
    // it news that the server came back.
    const bool serverAlarmCleared = m_alarms.clear(PageAlarms::Kind::ServerUnreachable);
    if (m_alarms.clear(PageAlarms::Kind::ReadingsRejected) || serverAlarmCleared)
        showAlarms();
    m_connection->setDatabase(path);
    m_connection->setCredentials(credentials);
    // Start waits for the file's tables to be checked, also when attaching fails half-way.
    setRecordable(false);
    m_connection->connectDatabase();
    if (createTables)
        DataFileFormat::createTables(*m_connection);
    const QStringList problems = DataFileSchema::recordingProblems(*m_connection);
    setRecordable(problems.isEmpty());
    m_signalsTable->setTableName(DataFileFormat::kSignalsTable);
    m_signalsTable->open();
    resetLife();
    emit fileChanged(DataFileName::displayForm(path));
    return problems;
}

void TesterSession::detachFile() {
    if (!m_connection->isConnected())
        return;
    m_signalsTable->close();
    m_lampsQuery->close();
    try {
        m_connection->withinLimit(kDetachLimit, [this] { m_connection->disconnectDatabase(); });
    } catch (const ServerUnreachable&) {
        // The attachment is gone all the same, and another file may be attached.
    }
}

void TesterSession::reattachFile() {
    detachFile();
    m_connection->connectDatabase();
    m_signalsTable->open();
}

void TesterSession::loadSerialNumbers() {
    if (m_connection->tableNames("LAMPS").isEmpty())
        return;
    m_lampsQuery->open();
    for (; !m_lampsQuery->eof(); m_lampsQuery->next()) {
        const int channel =
            m_lampsQuery->fieldIsNull("CHANNEL") ? 0 : m_lampsQuery->fieldAsInteger("CHANNEL");
        // The engine pads serial numbers to ten characters; they are shown as typed.
        if (channel >= 1 && channel <= kLamps)
            setSerialNumber(channel, m_lampsQuery->fieldAsText("SN").trimmed());
    }
    m_lampsQuery->close();
}

void TesterSession::setRecordable(bool recordable) {
    m_recordable = recordable;
    setStartable(recordable && m_connection->isConnected());
}

void TesterSession::setStartable(bool startable) {
    if (m_canStart == startable)
        return;
    m_canStart = startable;
    emit startableChanged(startable);
}

void TesterSession::setSerialNumber(int lamp, const QString& text) {
    if (m_serialNumbers[lamp - 1] == text)
        return;
    m_serialNumbers[lamp - 1] = text;
    emit serialNumberChanged(lamp, text);
}

void TesterSession::startRun(const RecorderChoice& chooseRecorder) {
    // Everything that can refuse the start is asked before anything is written into the file: a
    // refused start leaves no lamps rows behind that would credit another run's lamps to these.
    requireStorableSerialNumbers();
    openRun(chooseRecorder, [this] { insertLampRows(); });
    emit eventRaised(testerEvent(*this, TesterEvent::Kind::RunStarted, "run started"));
}

void TesterSession::resumeRun(const RunRecord& record, const RecorderChoice& chooseRecorder) {
    for (int lamp = 1; lamp <= kLamps; ++lamp)
        setSerialNumber(lamp, record.serialNumbers[lamp - 1]);
    requireStorableSerialNumbers();
    // The lamps' life goes on from what the file holds: the readings of the run so far and of
    // the runs before it, as opening the file would count them. Read before the port opens, so
    // that no line waits while a long file is read.
    LampLifeTracker earlierLife(m_lifeSettings);
    DataFileLife::feedReadings(*m_connection, earlierLife);
    if (!m_port->isOpen())
        m_port->setComNumber(record.port);
    openRun(chooseRecorder, [&] { takeLife(earlierLife); });

    const double now = m_clock.now();
    const QString file = DataFileName::displayForm(record.dataFile);
    TesterEvent interrupted;
    interrupted.kind = TesterEvent::Kind::RunInterrupted;
    interrupted.time = DateTime::toQDateTime(now);
    interrupted.text = QString("The run into %1 was interrupted: nothing was recorded %2")
                           .arg(file, RunResume::gapText(record.recordedUntil(), now));
    emit eventRaised(interrupted);
    TesterEvent resumed = interrupted;
    resumed.kind = TesterEvent::Kind::RunResumed;
    resumed.text = QString("Recording into %1 resumed").arg(file);
    emit eventRaised(resumed);
}

void TesterSession::openRun(const RecorderChoice& chooseRecorder, const std::function<void()>& lastStep) {
    claimFile();
    auto unclaim = qScopeGuard([&] { RecordingClaim::release(*m_connection); });
    const bool portWasOpen = m_port->isOpen();
    if (!portWasOpen)
        m_port->open();
    auto undo = qScopeGuard([&] {
        if (!portWasOpen)
            m_port->close();
    });
    ReadingRecorder* recorder = chooseRecorder ? chooseRecorder() : nullptr;
    // The whole test begins with the run, one Scroll span wide, and grows with it.
    setTimeWindow(m_clock.now(), m_clock.now() + (m_wholeTest ? m_scrollSpan : m_viewWindowSpan));
    m_newestPlotted = 0;
    m_chartReadings.clear();
    emit runCleared();
    lastStep();
    setRecorder(recorder);
    undo.dismiss();
    unclaim.dismiss();
    beginRecording();
}

void TesterSession::requireStorableSerialNumbers() const {
    for (int lamp = 1; lamp <= kLamps; ++lamp) {
        if (!DataFileFormat::serialNumberFits(serialNumber(lamp)))
            throw KandeloError(
                QString("The serial number of lamp %1, \"%2\", is too long for the data file: it takes %3 "
                        "bytes, and a letter outside A to Z takes two or more. Shorten it and start again.")
                    .arg(lamp)
                    .arg(serialNumber(lamp))
                    .arg(DataFileFormat::kSerialNumberBytes));
    }
}

void TesterSession::claimFile() {
    const QString program = QString("%1 (process %2)")
                                .arg(QCoreApplication::applicationName())
                                .arg(QCoreApplication::applicationPid());
    const auto claim = [&] { RecordingClaim::claim(*m_connection, QSysInfo::machineHostName(), program); };
    try {
        claim();
    } catch (const ServerUnreachable&) {
        // The attachment may date from before an outage of the file's server: a fresh one tells
        // whether the server answers now.
        reattachFile();
        claim();
    }
}

void TesterSession::insertLampRows() {
    QStringList serialNumbers;
    for (int lamp = 1; lamp <= kLamps; ++lamp)
        serialNumbers.append(serialNumber(lamp));
    DataFileFormat::insertLampRows(*m_connection, serialNumbers, m_clock.now());
}

void TesterSession::beginRecording() {
    emit timeWindowMoved(true);
    // Input that arrived during the start reaches the displays while the session is still stopped.
    takeWaitingInput();
    resetRecordingWatch();
    m_backlogWatch.restart(m_port->backlog().droppedLineEnds);
    if (m_alarms.clear(PageAlarms::Kind::FallingBehind))
        showAlarms();
    m_failureAlarms.clear();
    if (m_alarms.clear(PageAlarms::Kind::LampFailed))
        showAlarms();
    m_diskRoomWatch.restart();
    m_lineSeen = false;
    m_lastLineTicks = m_clock.tickCount();
    m_lifeTimer->start();
    m_running = true;
    m_runStartTicks = m_clock.tickCount();
    emit runStateChanged(true);
}

void TesterSession::takeWaitingInput() {
    if (m_port->isOpen())
        m_port->announceArrived();
}

void TesterSession::stopRun() {
    if (!m_running)
        return;
    // Every line that came before Stop belongs to the run, however far behind the page is.
    if (m_port->isOpen())
        m_port->announceEverythingArrived();
    m_running = false;
    // A server that has stopped answering holds up the stop no longer than this: the claim goes
    // with the attachment that is cut.
    m_connection->withinLimit(kDetachLimit, [this] { RecordingClaim::release(*m_connection); });
    m_lifeTimer->stop();
    checkLife();
    // A run that records nothing more needs no room.
    if (m_alarms.clear(PageAlarms::Kind::DiskLow))
        showAlarms();
    emit runStateChanged(false);
    emit eventRaised(testerEvent(*this, TesterEvent::Kind::RunStopped, "run stopped"));
}

void TesterSession::endQuietly() {
    m_running = false;
    m_lifeTimer->stop();
    setRecorder(nullptr);
}

void TesterSession::setRecorder(ReadingRecorder* recorder) {
    m_recorder = recorder ? recorder : m_tableRecorder.get();
}

void TesterSession::setTimeWindow(double start, double end) {
    m_timeStart = start;
    m_timeEnd = end;
}

void TesterSession::setSpans(double viewWindow, double step, double scroll) {
    m_viewWindowSpan = viewWindow;
    m_stepSpan = step;
    m_scrollSpan = scroll;
}

void TesterSession::setViewWindowSpan(double span) {
    m_wholeTest = false;
    m_viewWindowSpan = span;
    m_timeEnd = m_timeStart + span;
    emit timeWindowMoved(false);
}

void TesterSession::fitWholeTest() {
    const auto span = m_chartReadings.timeSpan();
    if (!span) {
        m_timeEnd = TimeSpans::wholeTestEnd(m_timeStart, m_timeStart, m_scrollSpan);
        return;
    }
    m_timeStart = span->first;
    m_timeEnd = TimeSpans::wholeTestEnd(span->first, span->second, m_scrollSpan);
}

void TesterSession::showWholeTest() {
    m_wholeTest = true;
    fitWholeTest();
    emit timeWindowMoved(false);
}

void TesterSession::growWholeTest(double newest) {
    if (newest <= m_timeEnd)
        return;
    m_timeEnd = TimeSpans::wholeTestEnd(m_timeStart, newest, m_scrollSpan);
    emit timeWindowMoved(true);
}

void TesterSession::scrollTimeWindow() {
    m_timeStart += m_scrollSpan;
    m_timeEnd += m_scrollSpan;
    emit timeWindowMoved(true);
}

void TesterSession::keepInView(double newest) {
    if (m_wholeTest) {
        growWholeTest(newest);
        return;
    }
    if (newest <= m_timeEnd || m_scrollSpan <= 0)
        return;
    const double steps = std::ceil((newest - m_timeEnd) / m_scrollSpan);
    m_timeStart += (steps - 1) * m_scrollSpan;
    m_timeEnd += (steps - 1) * m_scrollSpan;
    scrollTimeWindow();
}

void TesterSession::takeInput(quint16 count) {
    bool lineEnded = false;
    try {
        for (int i = 0; i < count; ++i) {
            char c;
            try {
                c = m_port->getChar();
            } catch (const InputBufferEmpty&) {
                m_assembler.discardPending();
                continue;
            }
            if (m_assembler.feed(QChar::fromLatin1(c)) != LineAssembler::Result::LineEnded)
                continue;
            lineEnded = true;
            // The line came when its carriage return did, however long the owner took to get here.
            if (m_assembler.completedLine().isEmpty())
                ++m_badLines;
            else
                processReading(m_assembler.completedLine(), m_port->lastArrival());
        }
    } catch (const std::exception& error) {
        emit failed(errorMessage(error));
    }
    emit inputTaken(lineEnded);
}

void TesterSession::processReading(const QString& line) {
    processReading(line, m_clock.now());
}

void TesterSession::processReading(const QString& line, double arrival) {
    m_lineSeen = true;
    m_lastLineTime = arrival;
    try {
        processReadingSteps(line, arrival);
    } catch (...) {
        // A bad line or a failed row is dropped without a message; what was shown stays shown.
        m_assembler.discardPending();
    }
}

void TesterSession::processReadingSteps(const QString& line, double time) {
    splitDelimited(',', line, &m_lineFields);
    const QChar decimalPoint = QLocale().decimalPoint().at(0);
    ShownReading shown;
    shown.time = time;
    shown.plotted = m_running;
    std::array<QString, kLamps> recordTexts;
    LampLifeTracker::Values lifeValues;
    bool whole = true;
    for (int i = 0; i < m_lineFields.size(); ++i) {
        const auto value = ReadingDecoder::decodeHex(m_lineFields[i]);
        if (!value) {
            whole = false;
            break;
        }
        m_lineFields[i] = ReadingDecoder::valueText(*value, decimalPoint);
        if (i < kLamps) {
            recordTexts[i] = ReadingDecoder::valueText(*value, '.');
            lifeValues[i] = *value;
            shown.texts[i] = m_lineFields[i];
            shown.values[i] = *value;
            shown.lamps = i + 1;
        }
    }
    if (shown.lamps > 0) {
        if (m_running) {
            m_newestPlotted = std::max(m_newestPlotted, time);
            for (int lamp = 1; m_chartDrawn && lamp <= shown.lamps; ++lamp)
                m_chartReadings.add(lamp, time, shown.values[lamp - 1]);
        }
        emit readingShown(shown);
    }
    if (!whole) {
        ++m_badLines;
        throw LineAbandoned{};
    }
    if (!m_running)
        return;
    // A row needs all five values; a shorter line is shown and plotted but not recorded.
    if (m_lineFields.size() < kLamps) {
        ++m_badLines;
        throw LineAbandoned{};
    }
    recordReading(time, recordTexts);
    m_lastRecordedTexts = recordTexts;
    m_lastRecordedTime = time;
    // Only what the file holds counts, so the session and a later look at the file agree.
    m_lifeTracker.addReading(time, lifeValues);
    m_lifeChanged = true;
    if (m_wholeTest)
        growWholeTest(m_newestPlotted);
    else if (m_newestPlotted > m_timeEnd)
        scrollTimeWindow();
    const auto elapsed =
        static_cast<qint64>(m_clock.tickCount() / 1000) - static_cast<qint64>(m_runStartTicks / 1000);
    emit elapsedChanged(formatElapsed(elapsed));
}

void TesterSession::recordReading(double time, const std::array<QString, kLamps>& valueTexts) {
    try {
        m_recorder->appendReading(time, valueTexts);
    } catch (const std::exception& error) {
        ++m_readingsNotRecorded;
        m_recordingWatch.rowFailed(errorMessage(error));
        const bool wasAlarming = m_alarms.isActive(PageAlarms::Kind::RecordingFailed);
        if (m_recordingWatch.updateAlarms(m_alarms))
            showAlarms();
        if (!wasAlarming && m_alarms.isActive(PageAlarms::Kind::RecordingFailed))
            emit eventRaised(testerEvent(*this, TesterEvent::Kind::RowsNotRecorded,
                                         m_alarms.text(PageAlarms::Kind::RecordingFailed)));
        throw;
    }
    ++m_readingsRecorded;
    m_recordingWatch.rowRecorded();
    if (m_recordingWatch.updateAlarms(m_alarms))
        showAlarms();
}

void TesterSession::resetRecordingWatch() {
    m_recordingWatch.rowRecorded();
    if (m_recordingWatch.updateAlarms(m_alarms))
        showAlarms();
}

void TesterSession::setLifeSettings(const LifeSettings& settings) {
    m_lifeSettings = settings;
    resetLife();
}

void TesterSession::resetLife() {
    m_lifeTracker = LampLifeTracker(m_lifeSettings);
    m_failureSeen.fill(false);
    m_lifeChanged = false;
    emit lifeChanged();
}

void TesterSession::takeLife(const LampLifeTracker& tracker) {
    m_lifeTracker = tracker;
    noteFailuresSeen();
    emit lifeChanged();
}

void TesterSession::takeFollowedLife(const LampLifeTracker& tracker) {
    m_lifeTracker = tracker;
    announceFailures(false);
    emit lifeChanged();
}

void TesterSession::noteFailuresSeen() {
    for (int lamp = 1; lamp <= kLamps; ++lamp)
        m_failureSeen[lamp - 1] =
            m_failureSeen[lamp - 1] || m_lifeTracker.lamp(lamp).state == LampState::Failed;
}

void TesterSession::checkLife() {
    if (m_lifeChanged) {
        m_lifeChanged = false;
        announceFailures(true);
        noteFailuresSeen();
        emit lifeChanged();
    }
    checkSilence();
    checkBacklog();
    checkDiskRoom();
}

void TesterSession::announceFailures(bool sendEvents) {
    bool added = false;
    for (int lamp = 1; lamp <= kLamps; ++lamp) {
        const LampLife life = m_lifeTracker.lamp(lamp);
        if (life.state != LampState::Failed || m_failureSeen[lamp - 1])
            continue;
        m_failureSeen[lamp - 1] = true;
        m_failureAlarms.append(LampStateText::failureAlarm(lamp, serialNumber(lamp), life));
        added = true;
        if (sendEvents)
            emit eventRaised(testerEvent(*this, TesterEvent::Kind::LampFailed, m_failureAlarms.last(), lamp));
    }
    if (added && m_alarms.raise(PageAlarms::Kind::LampFailed, m_failureAlarms.join("; ")))
        showAlarms();
}

void TesterSession::acknowledgeLampFailures() {
    m_failureAlarms.clear();
    if (m_alarms.clear(PageAlarms::Kind::LampFailed))
        showAlarms();
}

void TesterSession::checkSilence() {
    const quint64 now = m_clock.tickCount();
    // The reading path only notes that a line came; the time is taken here, a few times a second.
    if (m_lineSeen) {
        m_lineSeen = false;
        m_lastLineTicks = now;
    }
    const bool silent = m_running && now > m_lastLineTicks &&
                        static_cast<double>(now - m_lastLineTicks) > m_lifeSettings.silence * 1000.0;
    const bool wasSilent = m_alarms.isActive(PageAlarms::Kind::InstrumentSilent);
    const bool changed = silent ? m_alarms.raise(PageAlarms::Kind::InstrumentSilent,
                                                 LampStateText::silenceAlarm(m_lifeSettings.silence))
                                : m_alarms.clear(PageAlarms::Kind::InstrumentSilent);
    if (changed)
        showAlarms();
    if (silent && !wasSilent)
        emit eventRaised(testerEvent(*this, TesterEvent::Kind::InstrumentSilent,
                                     m_alarms.text(PageAlarms::Kind::InstrumentSilent)));
    // A run that stops while the instrument is silent clears the alarm, but the instrument is not back.
    else if (!silent && wasSilent && m_running)
        emit eventRaised(testerEvent(*this, TesterEvent::Kind::InstrumentBack, "instrument sends again"));
}

void TesterSession::checkBacklog() {
    const double oldest = m_port->oldestWaitingArrival();
    const double waitedSeconds = oldest > 0 ? (m_clock.now() - oldest) * 86400.0 : 0;
    const ArrivalInbox::Backlog backlog = m_port->backlog();
    const bool wasBehind = m_alarms.isActive(PageAlarms::Kind::FallingBehind);
    if (m_backlogWatch.updateAlarms(m_alarms, backlog.lineEnds, waitedSeconds, backlog.droppedLineEnds))
        showAlarms();
    if (!wasBehind && m_alarms.isActive(PageAlarms::Kind::FallingBehind))
        emit eventRaised(testerEvent(*this, TesterEvent::Kind::FallingBehind,
                                     m_alarms.text(PageAlarms::Kind::FallingBehind)));
}

void TesterSession::checkDiskRoom() {
    const quint64 now = m_clock.tickCount();
    const bool wasLow = m_alarms.isActive(PageAlarms::Kind::DiskLow);
    if (m_running && m_diskRoomWatch.due(now) && m_diskRoomWatch.update(m_alarms, now, growingFiles()))
        showAlarms();
    if (!wasLow && m_alarms.isActive(PageAlarms::Kind::DiskLow))
        emit eventRaised(
            testerEvent(*this, TesterEvent::Kind::DiskLow, m_alarms.text(PageAlarms::Kind::DiskLow)));
}

std::vector<GrowingFile> TesterSession::growingFiles() const {
    std::vector<GrowingFile> files;
    // A file on a server grows where this machine cannot look; its journal here still counts.
    const QString dataFile = m_connection->database();
    if (m_connection->isConnected() && !DataFileName::isOnServer(dataFile))
        files.push_back({dataFile, std::nullopt});
    if (const QString journal = m_recorder->localFile(); !journal.isEmpty())
        files.push_back({journal, std::nullopt});
    if (m_chartDrawn)
        files.push_back({ReadingCache::folder(), m_chartReadings.cacheBytes()});
    return files;
}

void TesterSession::setAlarm(PageAlarms::Kind kind, const QString& text) {
    const bool wasActive = m_alarms.isActive(kind);
    if (text.isEmpty() ? m_alarms.clear(kind) : m_alarms.raise(kind, text))
        showAlarms();
    const bool raised = !wasActive && !text.isEmpty();
    if (kind == PageAlarms::Kind::ServerUnreachable && raised)
        emit eventRaised(testerEvent(*this, TesterEvent::Kind::ServerUnreachable, text));
    else if (kind == PageAlarms::Kind::ServerUnreachable && wasActive && text.isEmpty())
        emit eventRaised(testerEvent(*this, TesterEvent::Kind::ServerBack, "server reachable again"));
    else if (kind == PageAlarms::Kind::ReadingsRejected && raised)
        emit eventRaised(testerEvent(*this, TesterEvent::Kind::RowsNotRecorded, text));
}

void TesterSession::showAlarms() {
    emit alarmsChanged();
}
