// What recording through a Firebird server costs: the time from a reading to its commit, through
// the journal and the worker, for a file on a server on loopback against a local file of the
// embedded engine; and how many readings a second one to four recorders get into their files at
// once, against the 9.6 lines a second each of their instruments.
#include "DataFiles.h"
#include "FirebirdServer.h"
#include "session/JournalingRecorder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The program's default login, which the server's user shares (files are made with it).
const DbCredentials kCredentials{"ORVANE", "quillbrow"};
// 2400 baud, 10 bits a character, 25 characters a line.
const double kInstrumentRate = 9.6;

void append(JournalingRecorder& recorder, int number) {
    recorder.appendReading(46000 + number / 86400.0, {"4.398E4", "1234", "0", "9999", "-12"});
}

// Milliseconds from a reading to its commit, one reading at a time.
double commitLatency(const QString& file, const QString& journal, int readings) {
    JournalingRecorder recorder(file, kCredentials, journal);
    append(recorder, 0);
    recorder.waitUntilWritten(std::chrono::seconds(30));
    QElapsedTimer timer;
    timer.start();
    for (int number = 1; number <= readings; ++number) {
        append(recorder, number);
        if (!recorder.waitUntilWritten(std::chrono::seconds(30)))
            std::exit(1);
    }
    return timer.nsecsElapsed() / 1e6 / readings;
}

// Readings a second that all recorders together get into their files, each appending as fast as
// it can.
double throughput(const std::vector<QString>& files, const QString& journalFolder, int readings) {
    std::vector<std::unique_ptr<JournalingRecorder>> recorders;
    for (std::size_t index = 0; index < files.size(); ++index)
        recorders.push_back(std::make_unique<JournalingRecorder>(
            files[index], kCredentials, QString("%1/throughput-%2.journal").arg(journalFolder).arg(index)));
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> feeders;
    for (auto& recorder : recorders)
        feeders.emplace_back([&recorder, readings] {
            for (int number = 0; number < readings; ++number)
                append(*recorder, number);
        });
    for (std::thread& feeder : feeders)
        feeder.join();
    for (auto& recorder : recorders) {
        if (!recorder->waitUntilWritten(std::chrono::minutes(5)))
            std::exit(1);
    }
    return files.size() * readings / (timer.nsecsElapsed() / 1e9);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int readings = argc > 1 ? std::atoi(argv[1]) : 300;
    FirebirdServer server(kCredentials.user, kCredentials.password);
    if (!server.isReady() || !server.start()) {
        std::fprintf(stderr, "server_recording_bench: %s\n", qPrintable(server.problem()));
        return 1;
    }
    QTemporaryDir local;
    createAttachedDataFile(local.filePath("latency.fdb"));
    const QString remote = server.connectionString(server.dataFolder() + "/latency.fdb");
    createAttachedDataFile(remote);
    const double embedded =
        commitLatency(local.filePath("latency.fdb"), local.filePath("local.journal"), readings);
    const double served = commitLatency(remote, local.filePath("remote.journal"), readings);
    std::printf("%-44s server %8.2f ms  embedded %8.2f ms  ratio %.2f\n", "reading to commit, one at a time",
                served, embedded, served / embedded);

    std::vector<QString> files;
    for (int recorders = 1; recorders <= 4; ++recorders) {
        files.push_back(
            server.connectionString(server.dataFolder() + QString("/bench%1.fdb").arg(recorders)));
        createAttachedDataFile(files.back());
        const double rate = throughput(files, local.path(), readings);
        std::printf("%d recorder(s) through the server %14s %8.0f rows/s  needed %6.1f  ratio %.1f\n",
                    recorders, "", rate, recorders * kInstrumentRate, rate / (recorders * kInstrumentRate));
    }
    return 0;
}
