#include "cli/RecordCommand.h"

#include "acquisition/PortMap.h"
#include "cli/RecordArguments.h"
#include "cli/RecordConsole.h"
#include "datafile/DataFileName.h"
#include "datafile/DbConnection.h"
#include "datafile/DbCredentials.h"
#include "life/DataFileLife.h"
#include "life/LifeSettings.h"
#include "notify/Notifier.h"
#include "session/DiskRoomWatch.h"
#include "session/JournalingRecorder.h"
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
#include <memory>
#include <stdexcept>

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

} // namespace

int runRecordCommand(const QStringList& arguments, const QString& configFolder, const QString& journalFolder,
                     std::FILE* out, std::FILE* err) {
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
        session.startRun([&] { return recorder.get(); });
    } catch (const std::exception& error) {
        print(err, QString("kandelo-cli record: %1\n").arg(errorMessage(error)));
        return 2;
    }

    RecordConsole console(session, *recorder, out);
    const QString comName = PortMap::comName(parsed.port);
    console.print(QString("recording %1 from %2 into %3")
                      .arg(comName, portMap.deviceName(parsed.port), DataFileName::displayForm(file)));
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

    // SIGTERM and SIGINT end the event loop.
    StopSignals stopSignals;
    QObject::connect(&stopSignals, &StopSignals::received, [] { QCoreApplication::quit(); });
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
    QCoreApplication::exec();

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
