// What following a file costs the program recording into it: the rows a second a recorder gets
// into a file on a server (on loopback) that already holds many rows, alone and with two viewers
// following the file as File > Open does (one look a second for the rows stored since); and what
// one look costs a viewer, against the anchor of finding the new rows by a condition on the time,
// which reads the whole table.
#include "DataFiles.h"
#include "FirebirdServer.h"
#include "datafile/FbAttachment.h"
#include "session/JournalingRecorder.h"
#include "session/RecordedFileReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

const DbCredentials kCredentials{"ORVANE", "quillbrow"};
constexpr int kPollMs = 1000;

double secondsOf(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// Rows a second one recorder gets into the file, appending as fast as it can.
double recorderRate(const QString& file, const QString& journal, int first, int readings) {
    JournalingRecorder recorder(file, kCredentials, journal);
    QElapsedTimer timer;
    timer.start();
    for (int number = first; number < first + readings; ++number)
        recorder.appendReading(47000 + number / 86400.0, {"4.398E4", "1234", "0", "9999", "-12"});
    if (!recorder.waitUntilWritten(std::chrono::minutes(10)))
        std::exit(1);
    return readings / secondsOf(timer);
}

// A viewer as a page runs it: the whole file once, then a look a second until stopped.
struct Viewer {
    explicit Viewer(const QString& file) : reader(file, kCredentials, LifeSettings{}) {
        reader.readAll([](ReadingBatch&&) { return true; }, std::stop_token());
        thread = std::thread([this] {
            while (!stop) {
                QElapsedTimer look;
                look.start();
                rows += reader.readNew([](ReadingBatch&&) { return true; });
                lookSeconds += secondsOf(look);
                ++looks;
                for (int waited = 0; waited < kPollMs && !stop; waited += 10)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    ~Viewer() { finish(); }
    void finish() {
        stop = true;
        if (thread.joinable())
            thread.join();
    }
    RecordedFileReader reader;
    std::atomic<bool> stop{false};
    std::atomic<long> rows{0};
    double lookSeconds = 0;
    long looks = 0;
    std::thread thread;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int readings = argc > 1 ? std::atoi(argv[1]) : 1000;
    const long stored = argc > 2 ? std::atol(argv[2]) : 2000000;
    FirebirdServer server(kCredentials.user, kCredentials.password);
    if (!server.isReady() || !server.start()) {
        std::fprintf(stderr, "live_view_bench: %s\n", qPrintable(server.problem()));
        return 1;
    }
    QTemporaryDir local;
    const QString file = server.connectionString(server.dataFolder() + "/followed.fdb");
    {
        const std::unique_ptr<DbConnection> connection = createAttachedDataFile(file);
        connection->executeDirect(
            QString(
                "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN INSERT INTO SIGNALS "
                "VALUES (46000 + CAST(:i AS DOUBLE PRECISION) / 86400, MOD(:i, 2100), 1, 2, 3, 4); "
                "i = i + 1; END END")
                .arg(stored));
    }
    // Interleaved rounds, best of each, so that load from elsewhere falls on both alike.
    double alone = 0;
    double followed = 0;
    double lookMs = 0;
    int next = 0;
    for (int round = 0; round < 3; ++round) {
        alone = std::max(alone, recorderRate(file, local.filePath("alone.journal"), next, readings));
        next += readings;
        Viewer first(file);
        Viewer second(file);
        followed = std::max(followed, recorderRate(file, local.filePath("followed.journal"), next, readings));
        next += readings;
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * kPollMs + 200));
        first.finish();
        second.finish();
        lookMs = 1000 * (first.lookSeconds + second.lookSeconds) / std::max(1L, first.looks + second.looks);
        const long seen = std::min(first.rows.load(), second.rows.load());
        if (seen != readings) {
            std::fprintf(stderr, "live_view_bench: a viewer saw %ld of %d new rows\n", seen, readings);
            return 1;
        }
    }
    // The anchor: the new rows found by their time, which the engine can only do by reading every row.
    const std::unique_ptr<DbConnection> connection = std::make_unique<DbConnection>();
    connection->setDatabase(file);
    connection->setCredentials(kCredentials);
    connection->connectDatabase();
    QElapsedTimer scan;
    scan.start();
    fb::Cursor cursor(connection->attachment(), "SELECT COUNT(*) FROM SIGNALS WHERE SIGNAL_TIME > 47000",
                      fb::TransactionKind::Read);
    const double scanMs = secondsOf(scan) * 1000;
    std::printf(
        "recorder into a file of %ld rows: alone %8.1f rows/s, with two viewers %8.1f rows/s, ratio %.2f\n",
        stored, alone, followed, followed / alone);
    std::printf("one look for new rows: by row key %8.2f ms, by time (whole table) %8.2f ms, ratio %.3f\n",
                lookMs, scanMs, lookMs / scanMs);
    return 0;
}
