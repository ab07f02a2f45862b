#include "cli/RecordCommand.h"

#include "acquisition/PortMap.h"
#include "cli/RecordArguments.h"
#include "cli/RecordConsole.h"
#include "cli/ServiceNotifier.h"
#include "datafile/DataFileName.h"
#include "datafile/DbConnection.h"
#include "datafile/DbCredentials.h"
#include "life/DataFileLife.h"
#include "life/LifeSettings.h"
#include "notify/Notifier.h"
#include "session/DiskRoomWatch.h"
#include "session/JournalingRecorder.h"
#include "session/RunRecordKeeper.h"
#include "session/RunResume.h"
#include "session/ServerJournals.h"
#include "session/TesterSession.h"
#include "session/TesterStatus.h"
#include "status/StatusListener.h"
#include "util/Clock.h"
#include "util/IniFile.h"
#include "util/KandeloError.h"
#include "util/StopSignals.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <unistd.h>

const char* const kRecordUsage = "usage: kandelo-cli record --port N --file FILE [--sn SN1,SN2,SN3,SN4,SN5] "
                                 "[--config Config.ini] [--status-every SECONDS] [--listen ADDRESS:PORT]\n";

namespace {

// The last readings get up to this long to reach the file, as long as they keep going there: a
// server that takes none within kLastRowsStep holds up the end no longer.
const std::chrono::seconds kLastRowsTimeout{10};
const std::chrono::seconds kLastRowsStep{1};

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// The data file's name as the engine takes it: a server's name as given, a local path made absolute.
QString engineName(const QString& file) {
    if (DataFileName::isOnServer(file))
        return file;
    if (!QFileInfo(file).isFile())
        throw KandeloError(QString("%1: no such file").arg(file));
    return QFileInfo(file).absoluteFilePath();
}

// Whether every reading reached the file.
bool waitForLastRows(JournalingRecorder& recorder) {
    const QDeadlineTimer deadline(kLastRowsTimeout);
    for (long recorded = recorder.status().recorded; !recorder.waitUntilWritten(kLastRowsStep);) {
        const long now = recorder.status().recorded;
        if (now == recorded || deadline.hasExpired())
            return false;
        recorded = now;
    }
    return true;
}

// The run record of the recorder of a port: one run per port at a time.
QString runRecordPath(const QString& runFolder, int port) {
    return QDir(runFolder).filePath(QString("Runs/record-%1.json").arg(PortMap::comName(port)));
}

// Whether the interrupted run is the one this start asks for: the same file, and the same lamps
// when the start names them.
bool sameRun(const RunRecord& interrupted, const QString& file, const QStringList& serialNumbers) {
    if (interrupted.dataFile != file)
        return false;
    const bool named = std::any_of(serialNumbers.begin(), serialNumbers.end(),
                                   [](const QString& serial) { return !serial.isEmpty(); });
    for (int lamp = 0; named && lamp < RunRecord::kLamps; ++lamp) {
        if (interrupted.serialNumbers[lamp] != serialNumbers[lamp])
            return false;
    }
    return true;
}

// Asks on the terminal; a recorder without one (a service) has nobody to ask.
bool askOnTerminal(const QString& text, std::FILE* out) {
    print(out, text + " [y/N] ");
    std::fflush(out);
    char answer[16] = {};
    if (std::fgets(answer, sizeof answer, stdin) == nullptr)
        return false;
    return answer[0] == 'y' || answer[0] == 'Y';
}

// Which earlier run, if any, this start goes on with; says why when it goes on with none.
std::optional<RunRecord> runToResume(const IniFile& config, const QString& recordPath, const QString& file,
                                     const RecordArguments& parsed, std::FILE* out) {
    const std::optional<RunRecord> interrupted = RunRecord::read(recordPath);
    if (!interrupted)
        return std::nullopt;
    const QString tester = PortMap::comName(parsed.port);
    if (!sameRun(*interrupted, file, parsed.serialNumbers)) {
        print(out,
              RunResume::notResumedText(tester, QString("this start records into %1 with its own lamps\n")
                                                    .arg(DataFileName::displayForm(file))));
        return std::nullopt;
    }
    RunResume::Policy policy = RunResume::policyFromConfig(config);
    if (policy == RunResume::Policy::Ask && !isatty(STDIN_FILENO)) {
        print(out,
              RunResume::notResumedText(tester, "[Resume] Runs=Ask, and there is no terminal to ask on\n"));
        return std::nullopt;
    }
    // The port and the file were found already: what would keep the run from going on has
    // ended this start before.
    const auto outcomes = RunResume::decide(
        policy, {{tester, *interrupted}}, [](const RunRecord&) { return QString(); },
        [out](const QString& text) { return askOnTerminal(text, out); });
    if (outcomes.front().resume)
        return interrupted;
    print(out, RunResume::notResumedText(tester, outcomes.front().reason) + "\n");
    return std::nullopt;
}

// Pings the service manager's watchdog while the event loop turns and the reading path keeps up:
// lines that wait far longer than the loop takes mean the path is stuck.
void watchOverRecording(QTimer& timer, ServiceNotifier& notifier, const TesterSession& session) {
    const auto interval = notifier.watchdogInterval();
    if (interval.count() <= 0)
        return;
    QObject::connect(&timer, &QTimer::timeout, [&notifier, &session, interval] {
        const double oldest = session.port()->oldestWaitingArrival();
        const double waitedMs = oldest > 0 ? (session.clock().now() - oldest) * 86400000.0 : 0;
        if (waitedMs < static_cast<double>(interval.count()) / 2)
            notifier.alive();
    });
    timer.start(interval / 4);
}

} // namespace

int runRecordCommand(const QStringList& arguments, const QString& configFolder, const QString& journalFolder,
                     const QString& runFolder, std::FILE* out, std::FILE* err) {
    RecordArguments parsed;
    try {
        parsed = RecordArguments::parse(arguments);
    } catch (const std::invalid_argument& error) {
        print(err, QString("kandelo-cli record: %1\n").arg(error.what()));
        print(err, kRecordUsage);
        return 2;
    }
    IniFile config(parsed.config.value_or(QDir(configFolder).filePath("Config.ini")));
    const LifeSettings settings = LifeSettings::fromConfig(config);
    const DbCredentials credentials = DbCredentials::fromSettings(&config);
    const SystemClock clock;

    const PortMap portMap(config);
    // Made before the session, so that it is still there for the events of the run's end.
    Notifier notifier(NotifySettings::fromConfig(config),
                      Notifier::outboxPathFor(config.fileName(), PortMap::comName(parsed.port)));
    TesterSession session(clock, [&portMap](int number) { return portMap.requireDevice(number); });
    session.setChartDrawn(false);
    session.setLifeSettings(settings);
    session.setDiskDaysWarn(DiskRoomWatch::warnDaysFromConfig(config));
    session.port()->setComNumber(static_cast<quint16>(parsed.port));
    std::unique_ptr<JournalingRecorder> recorder;
    QString file;
    QObject::connect(&session, &TesterSession::eventRaised, &notifier, [&](const TesterEvent& event) {
        notifier.notify(event, 1, DataFileName::displayForm(file));
    });
    const QString recordPath = runRecordPath(runFolder, parsed.port);
    RunRecordKeeper keeper(session, recordPath);
    // Recording goes on without the record; only a start after a crash cannot go on with the run.
    QObject::connect(&keeper, &RunRecordKeeper::problem, [out](const QString& message) {
        print(out, QString("ALARM %1\n").arg(message));
        std::fflush(out);
    });
    QStringList resumeTexts;
    QObject::connect(&session, &TesterSession::eventRaised, [&](const TesterEvent& event) {
        if (event.kind == TesterEvent::Kind::RunInterrupted || event.kind == TesterEvent::Kind::RunResumed)
            resumeTexts << event.text;
    });
    try {
        portMap.requireDevice(parsed.port);
        if (!portMap.isPortPresent(parsed.port))
            throw KandeloError(QString("port %1 has no device").arg(PortMap::comName(parsed.port)));
        file = engineName(parsed.file);
        try {
            session.attachFile(file, credentials, false);
            DataFileLife::requireDataFile(*session.connection());
        } catch (const KandeloError& error) {
            throw KandeloError(
                QString("%1: %2").arg(DataFileName::displayForm(parsed.file), errorMessage(error)));
        }
        QDir().mkpath(journalFolder);
        recorder = std::make_unique<JournalingRecorder>(file, credentials,
                                                        JournalingRecorder::journalPath(journalFolder, file));
        for (int lamp = 1; lamp <= LampLifeTracker::kLamps; ++lamp)
            session.setSerialNumber(lamp, parsed.serialNumbers[lamp - 1]);
        session.setSpans(1.0 / 24, 1.0 / 24, 30.0 / 86400);
        if (const auto interrupted = runToResume(config, recordPath, file, parsed, out)) {
            keeper.expectResume(*interrupted);
            session.resumeRun(*interrupted, [&] { return recorder.get(); });
        } else {
            session.startRun([&] { return recorder.get(); });
        }
    } catch (const std::exception& error) {
        print(err, QString("kandelo-cli record: %1\n").arg(errorMessage(error)));
        return 2;
    }

    // SIGTERM and SIGINT end the event loop; one that comes from here on waits in the socket pair
    // until the loop runs. Not earlier: the data file's engine takes these signals for itself
    // when it first attaches.
    StopSignals stopSignals;
    QObject::connect(&stopSignals, &StopSignals::received, [] { QCoreApplication::quit(); });
    RecordConsole console(session, *recorder, out);
    const QString comName = PortMap::comName(parsed.port);
    console.print(QString("recording %1 from %2 into %3")
                      .arg(comName, portMap.deviceName(parsed.port), DataFileName::displayForm(file)));
    for (const QString& text : resumeTexts)
        console.print(text);
    for (const QString& problem : notifier.settings().problems)
        console.print("[Notify] " + problem);
    if (!notifier.outboxProblem().isEmpty())
        console.print(notifier.outboxProblem());
    QObject::connect(&notifier, &Notifier::deliveryFailed,
                     [&](const QString& message) { console.print(QString("ALARM ") + message); });
    QObject::connect(&notifier, &Notifier::deliveryRestored,
                     [&](const QString& message) { console.print(message); });
    if (recorder->waitingAtStart() > 0)
        console.print(QString("%1 readings of an earlier run wait in the journal and are written first")
                          .arg(recorder->waitingAtStart()));

    // Tools that watch the run read its figures here; a port already taken ends nothing.
    StatusListener statusListener([&] {
        const RecorderStatus journal = recorder->status();
        return std::vector{TesterStatus::of(1, session, &journal)};
    });
    if (parsed.listen) {
        const QString problem = statusListener.start(*parsed.listen);
        console.print(problem.isEmpty() ? QString("status at http://%1/metrics").arg(parsed.listen->text())
                                        : problem);
    }

    // A lost port (an adapter pulled out) ends no run: it is opened again once its device is back.
    QObject::connect(session.port(), &SerialPort::portLost,
                     [&] { console.print(QString("ALARM port %1 lost").arg(comName)); });
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        console.tick(parsed.statusSeconds);
        // The session's alarms of the server are what the notifications hear of.
        const RecorderStatus status = recorder->status();
        session.setAlarm(PageAlarms::Kind::ServerUnreachable,
                         ServerJournals::alarmText(
                             status, session.alarms().isActive(PageAlarms::Kind::ServerUnreachable)));
        session.setAlarm(PageAlarms::Kind::ReadingsRejected, status.rejectedNotice());
        if (session.port()->isOpen() || !portMap.isPortPresent(parsed.port))
            return;
        try {
            session.port()->open();
            console.print(QString("port %1 open again").arg(comName));
        } catch (const KandeloError&) {
            // Tried again at the next tick.
        }
    });
    ticker.start(1000);
    ServiceNotifier serviceManager;
    QTimer watchdog;
    watchOverRecording(watchdog, serviceManager, session);
    serviceManager.ready();
    QCoreApplication::exec();

    // An end by signal (a shutdown, systemctl stop) is no Stop: the next start goes on with the run.
    keeper.keepForNextStart();
    // What arrived before the signal is recorded too.
    session.port()->announceEverythingArrived();
    session.port()->close();
    session.stopRun();
    if (!waitForLastRows(*recorder))
        console.print(
            QString("%1 readings wait in the journal for the next start").arg(recorder->status().waiting));
    console.printStatus();
    session.setRecorder(nullptr);
    session.detachFile();
    recorder.reset();
    return 0;
}
