#pragma once

#include "SignalsFixture.h"

#include "datafile/DataFileFormat.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace bench {

// A long recorded file as a life test leaves it: four runs of rows / 4 readings, one second apart,
// a day or more between runs, five LAMPS rows a run. Built inside the engine once into the cache
// folder and reused by every later run of any benchmark that asks for the same size; returns its
// path. A build that was interrupted leaves only a ".part" file, which the next build replaces.
inline QString fourRunsFile(const QString& cacheFolder, long rows) {
    constexpr int kRuns = 4;
    QDir().mkpath(cacheFolder);
    const QString path = QString("%1/four-runs-%2.fdb").arg(cacheFolder).arg(rows);
    if (QFile::exists(path))
        return path;
    const QString building = path + ".part";
    QFile::remove(building);
    DbConnection connection;
    attachNewDataFile(building, connection);
    const long perRun = rows / kRuns;
    constexpr long kChunk = 1000000;
    for (int run = 0; run < kRuns; ++run) {
        // Runs follow each other in time, as runs recorded into one file do.
        const double runStart = 46000 + std::ceil(run * (perRun / 86400.0 + 1));
        for (int lamp = 1; lamp <= 5; ++lamp)
            DataFileFormat::insertLampRow(connection, lamp, QString("R%1L%2").arg(run).arg(lamp), runStart);
        for (long first = 0; first < perRun; first += kChunk) {
            connection.executeDirect(
                QString("EXECUTE BLOCK AS DECLARE i INTEGER = %1; BEGIN WHILE (i < %2) DO BEGIN "
                        "INSERT INTO SIGNALS VALUES (%3 + CAST(:i AS DOUBLE PRECISION) / 86400, "
                        "MOD(:i, 2100), 500 + MOD(:i, 7), 400, 300, 200); i = i + 1; END END")
                    .arg(first)
                    .arg(std::min(perRun, first + kChunk))
                    .arg(runStart, 0, 'f', 0));
            std::fprintf(stderr, "\rbuilding %s: run %d, %ld of %ld", qPrintable(path), run + 1,
                         std::min(perRun, first + kChunk), perRun);
        }
    }
    std::fprintf(stderr, "\n");
    connection.disconnectDatabase();
    QFile::rename(building, path);
    return path;
}

struct BenchDataFile {
    long long readings = 0;
    QString path;
};

// The four-runs file a benchmark works on: of the readings its command line gives first (else
// `defaultReadings`), in the cache folder it gives second (else `defaultCache`); says which it is.
// Nothing when it cannot be built, said on stderr.
inline std::optional<BenchDataFile> benchDataFile(int argc, char** argv, long long defaultReadings,
                                                  const QString& defaultCache) {
    BenchDataFile file;
    file.readings = argc > 1 ? std::atoll(argv[1]) : defaultReadings;
    const QString cache = argc > 2 ? QString(argv[2]) : defaultCache;
    try {
        file.path = fourRunsFile(cache, long(file.readings));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return std::nullopt;
    }
    std::printf("data file of %lld readings: %s\n", file.readings, qPrintable(file.path));
    std::fflush(stdout);
    return file;
}

} // namespace bench
