// The long commands of the window on a recorded data file, each through the same code its worker
// thread runs (a connection of its own, progress counted, Cancel looked for):
//   Export to Excel and Save As to .xlsx and .xls (both commands walk the file the same way),
//   and the template report with each shipped template;
// each measured for time and peak memory in a child process of its own, and for the time from
// Cancel (pressed halfway through the readings) until the work has stopped and the temporary file
// is gone, which is when the window has the command back.
//
// Usage: long_command_bench [readings] [cache folder]   (default 1,000,000 readings; the data file,
// four runs with their LAMPS rows, is built once into the cache folder, by default bench-data in
// the build folder, and shared with open_bench)
#include "FourRunsFile.h"

#include "BenchWorkload.h"

#include "app/CommandConnection.h"
#include "export/DataFileSources.h"
#include "report/DataFileReportSets.h"
#include "report/ReportSettings.h"
#include "report/TemplateReport.h"
#include "util/IniFile.h"
#include "util/WorkProgress.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <thread>

using namespace bench;

namespace {

// No Config.ini: the default credentials, as a fresh program folder has them.
QString noConfigFile() {
    return QDir::temp().filePath(QStringLiteral("long_command_bench-no-config.ini"));
}

using Work = std::function<void(const QString& source, const QString& target, WorkProgress& progress)>;

void writeWorkbook(WorkbookFormat format, const QString& source, const QString& target,
                   WorkProgress& progress) {
    const IniFile noConfig(noConfigFile());
    CommandConnection connection(source, noConfig);
    auto sink = createWorkbookSink(format, target);
    TableReadings readings(connection.table);
    progress.setTotal(readings.count());
    writeExportedWorkbook(readings, connection.lamps, *sink, perSheetRecordLimit(format), &progress);
}

void writeReport(const QString& templateName, const QString& source, const QString& target,
                 WorkProgress& progress) {
    const IniFile noConfig(noConfigFile());
    CommandConnection connection(source, noConfig);
    DataFileReportPage page(connection.table, connection.lampsQuery, ReportSettings{});
    TemplateReport report(QStringLiteral(KANDELO_PROGRAM_DIR));
    report.setDataSource(&page);
    page.openLampsQuery();
    report.setTemplateFile(templateName);
    report.setOutputFile(target);
    report.setValue(QStringLiteral("Current_Date"), ReportDateTime{46001.5});
    report.setValue(QStringLiteral("ReportCaption"), source);
    report.run(&progress);
    page.closeLampsQuery();
}

// Runs the work on a thread, presses Cancel once half the readings are done, and returns the
// seconds from Cancel until the work has stopped and cleaned up; runs in a child process.
void cancelHalfway(const Work& work, const QString& source, const QString& target, long long readings) {
    WorkProgress progress;
    bool cancelled = false;
    std::thread worker([&] {
        try {
            work(source, target, progress);
        } catch (const WorkCancelled&) {
            cancelled = true;
        }
    });
    while (progress.done() < readings / 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto pressed = std::chrono::steady_clock::now();
    progress.cancel();
    worker.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count();
    const bool left =
        QFileInfo::exists(target) ||
        !QDir(QFileInfo(target).path()).entryList({QFileInfo(target).fileName() + "*"}).isEmpty();
    std::printf("  cancel at %lld readings: stopped after %6.1f ms%s%s\n", readings / 2, seconds * 1000,
                cancelled ? "" : " (NOT cancelled)", left ? " (a file was left)" : "");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("FIREBIRD_LOCK", dir.filePath("lock").toLocal8Bit());
    const std::optional<BenchDataFile> file = benchDataFile(argc, argv, 1000000, KANDELO_BENCH_DATA);
    if (!file)
        return 1;
    const long long readings = file->readings;
    const QString& source = file->path;

    struct Command {
        const char* label;
        const char* target;
        Work work;
    };
    const std::vector<Command> commands{
        {"export / save as .xlsx", "out.xlsx",
         [](const QString& s, const QString& t, WorkProgress& p) {
             writeWorkbook(WorkbookFormat::Xlsx, s, t, p);
         }},
        {"export / save as .xls", "out.xls",
         [](const QString& s, const QString& t, WorkProgress& p) {
             writeWorkbook(WorkbookFormat::Xls, s, t, p);
         }},
        {"report Chart.template.xlsx", "report.xlsx",
         [](const QString& s, const QString& t, WorkProgress& p) {
             writeReport("Chart.template.xlsx", s, t, p);
         }},
        {"report Chart.template.xls", "report.xls",
         [](const QString& s, const QString& t, WorkProgress& p) {
             writeReport("Chart.template.xls", s, t, p);
         }},
    };
    for (const Command& command : commands) {
        const QString target = dir.filePath(command.target);
        const Measurement m = measure(command.label, target, [&](const QString& path) {
            WorkProgress progress;
            command.work(source, path, progress);
        });
        // Wall time depends on what else the machine runs; CPU time is the work's own.
        std::printf("  per million readings: wall %.2f s, cpu %.2f s\n", m.seconds * 1e6 / double(readings),
                    m.cpuSeconds * 1e6 / double(readings));
        std::fflush(stdout);
        QFile::remove(target);
        measure("  (cancelled halfway)", target,
                [&](const QString& path) { cancelHalfway(command.work, source, path, readings); });
    }
    return 0;
}
