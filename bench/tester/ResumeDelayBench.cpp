// How long kandelo-cli record takes from its process start to the first reading it records, when
// it goes on with a run that was killed mid-way, against a fresh start of the same recorder into
// the same file (the anchor). Resuming reads the file's earlier readings once for the lamps' life,
// so the file holds that many readings before the first start. A simulated instrument sends 50
// lines a second, so the first reading comes within 20 ms of the recorder's being ready.
//
//   resume_delay_bench [readings] [rounds]   (default 100,000 earlier readings, 3 rounds)
#include "SignalsFixture.h"
#include "datafile/DbQuery.h"
#include "util/DateTime.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <vector>

namespace {

struct Recorder {
    QProcess process;
    double startedAt = 0; // the moment the process was started, as a day count
};

void startRecorder(Recorder& recorder, const QString& program, const QString& file, const QString& config) {
    recorder.startedAt = DateTime::fromQDateTime(QDateTime::currentDateTime());
    recorder.process.start(program, {"record", "--port", "7", "--file", file, "--config", config, "--sn",
                                     "A1,B2,C3,D4,E5", "--status-every", "1"});
}

// Waits until the recorder has printed a status line with readings recorded.
bool waitUntilRecording(Recorder& recorder) {
    QString output;
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        recorder.process.waitForReadyRead(100);
        output += QString::fromUtf8(recorder.process.readAllStandardOutput());
        if (output.contains(QRegularExpression(R"(recorded [1-9])")))
            return true;
    }
    std::fprintf(stderr, "no reading recorded: %s\n%s\n", qPrintable(output),
                 recorder.process.readAllStandardError().constData());
    return false;
}

// The first reading recorded after the process started, in milliseconds after that.
double delayMs(DbConnection& connection, double startedAt) {
    DbQuery query(&connection);
    query.setSql(QString("SELECT MIN(SIGNAL_TIME) AS FIRST_TIME FROM SIGNALS WHERE SIGNAL_TIME > %1")
                     .arg(startedAt, 0, 'f', 10));
    query.open();
    return (query.fieldAsDouble("FIRST_TIME") - startedAt) * 86400000.0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const long readings = argc > 1 ? std::atol(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    QTemporaryDir folder;
    // A program folder of its own: the run's record and the journal lie beside the program.
    const QString program = folder.filePath("kandelo-cli");
    QFile::copy(KANDELO_CLI, program);
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString config = folder.filePath("Config.ini");
    {
        QFile file(config);
        file.open(QIODevice::WriteOnly);
        file.write(QString("[Ports]\nCOM7=%1\n").arg(folder.filePath("tester")).toUtf8());
    }
    const QString file = folder.filePath("bench.fdb");
    {
        DbConnection connection;
        bench::attachNewDataFile(file, connection);
        bench::fillSignals(connection, readings);
    }
    // A pty keeps the line settings of a receiver that was killed, and Qt refuses to open it with
    // them: each start gets an instrument of its own, as a real port would be after a power cut.
    const auto measured = [&](Recorder& recorder, int signal) {
        QProcess simulator;
        simulator.start(LAMPSIM_PATH, {"--link", folder.filePath("tester"), "--rate", "50"});
        if (!simulator.waitForReadyRead(10000))
            return false;
        startRecorder(recorder, program, file, config);
        const bool recording = waitUntilRecording(recorder);
        ::kill(static_cast<pid_t>(recorder.process.processId()), signal);
        recorder.process.waitForFinished(30000);
        simulator.kill();
        simulator.waitForFinished(5000);
        return recording;
    };
    std::vector<double> freshStarts;
    std::vector<double> resumes;
    std::vector<Recorder> recorders(2 * rounds);
    for (int round = 0; round < rounds; ++round) {
        QFile::remove(folder.filePath("Runs/record-COM7.json"));
        if (!measured(recorders[2 * round], SIGKILL) || !measured(recorders[2 * round + 1], SIGTERM))
            return 1;
    }

    DbConnection connection;
    connection.setDatabase(file);
    connection.setCredentials(DbCredentials::fromSettings(nullptr));
    connection.connectDatabase();
    for (int round = 0; round < rounds; ++round) {
        freshStarts.push_back(delayMs(connection, recorders[2 * round].startedAt));
        resumes.push_back(delayMs(connection, recorders[2 * round + 1].startedAt));
        std::printf("round %d: fresh start %.0f ms, resume %.0f ms\n", round + 1, freshStarts.back(),
                    resumes.back());
    }
    const double anchor = median(freshStarts);
    const double resume = median(resumes);
    std::printf("resume delay, process start to first reading recorded, %ld earlier readings in the file: "
                "%.0f ms (median of %d); fresh start %.0f ms; ratio %.2f\n",
                readings, resume, rounds, anchor, resume / anchor);
    return 0;
}
