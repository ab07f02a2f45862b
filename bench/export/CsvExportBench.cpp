// CSV export against the fixed-layout .xlsx export of the same recorded data file, each through
// the code its command runs (a connection of its own, progress counted) and in a child process of
// its own, so that the peak memory is the export's: every reading, one row a minute, and the
// workbook. Prints the readings a second of each and how much faster CSV is.
//
// Usage: csv_export_bench [readings] [cache folder]   (default 10,000,000 readings; the data
// file, four runs with their LAMPS rows, is built once into the cache folder, by default bench-data
// in the build folder, and shared with the other benchmarks of the same size)
#include "FourRunsFile.h"

#include "BenchWorkload.h"

#include "datafile/DbCredentials.h"
#include "export/CsvExport.h"
#include "export/DataFileWorkbook.h"
#include "util/WorkProgress.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

using namespace bench;

namespace {

// The default credentials, as a fresh program folder has them.
void attach(DbConnection& connection, const QString& source) {
    connection.setDatabase(source);
    connection.setCredentials(DbCredentials::fromSettings(nullptr));
    connection.connectDatabase();
}

void writeCsv(const QString& source, const CsvExportChoice& choice, const QString& target) {
    DbConnection connection;
    attach(connection, source);
    WorkProgress progress;
    writeCsvExport(connection, choice, target, &progress);
    connection.disconnectDatabase();
}

void writeXlsx(const QString& source, const QString& target) {
    DbConnection connection;
    attach(connection, source);
    WorkProgress progress;
    writeDataFileWorkbook(connection, WorkbookFormat::Xlsx, target, &progress);
    connection.disconnectDatabase();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("FIREBIRD_LOCK", dir.filePath("lock").toLocal8Bit());
    const std::optional<BenchDataFile> file = benchDataFile(argc, argv, 10000000, KANDELO_BENCH_DATA);
    if (!file)
        return 1;
    const long long readings = file->readings;
    const QString& source = file->path;

    auto report = [&](const Measurement& m) {
        std::printf("  %.0f readings/s (wall), %.0f readings/s (cpu)\n", double(readings) / m.seconds,
                    double(readings) / m.cpuSeconds);
        std::fflush(stdout);
    };
    const QString csvTarget = dir.filePath("out.csv");
    const Measurement csv = measure("csv, every reading", csvTarget,
                                    [&](const QString& path) { writeCsv(source, CsvExportChoice{}, path); });
    report(csv);
    QFile::remove(csvTarget);
    CsvExportChoice oneRowAMinute;
    oneRowAMinute.everySeconds = 60;
    const Measurement perMinute = measure("csv, one row a minute", csvTarget, [&](const QString& path) {
        writeCsv(source, oneRowAMinute, path);
    });
    report(perMinute);
    QFile::remove(csvTarget);
    const QString xlsxTarget = dir.filePath("out.xlsx");
    const Measurement xlsx =
        measure("xlsx (fixed layout)", xlsxTarget, [&](const QString& path) { writeXlsx(source, path); });
    report(xlsx);
    std::printf("csv every reading against xlsx: %.1f times as fast (wall), %.1f (cpu); peak memory "
                "%.0f MB against %.0f MB\n",
                xlsx.seconds / csv.seconds, xlsx.cpuSeconds / csv.cpuSeconds, csv.peakMegabytes,
                xlsx.peakMegabytes);
    return 0;
}
