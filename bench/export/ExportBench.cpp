// Exporting 1,000,000 readings, each against its anchor in the same run:
//   .xlsx: our layout and writer against a bare libxlsxwriter loop writing the same cells;
//   .xls (16 sheets): our BIFF8 writer against xlwt writing the same cells.
// Every measurement runs in a child process, so that its peak memory is its own.
#include "export/ExportedWorkbookLayout.h"
#include "export/WorkbookFormat.h"

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

namespace {

constexpr long long readingCount = 1000000;

double timeValue(long long i) {
    return 46000.0 + double(i) / 86400.0;
}
double lampValue(long long i, int column) {
    return double((i * 37 + column * 101) % 20000) / 10.0;
}

const QStringList columnNames{"SIGNAL_TIME", "SIGNAL_1", "SIGNAL_2", "SIGNAL_3", "SIGNAL_4", "SIGNAL_5"};

class BenchReadings : public ReadingsSource {
public:
    QStringList columnNames() const override { return ::columnNames; }
    bool next(std::vector<std::optional<double>>& values) override {
        if (m_next >= readingCount)
            return false;
        values.resize(6);
        values[0] = timeValue(m_next);
        for (int c = 1; c < 6; ++c)
            values[size_t(c)] = lampValue(m_next, c);
        ++m_next;
        return true;
    }

private:
    long long m_next = 0;
};

std::vector<QStringList> benchLamps() {
    std::vector<QStringList> rows;
    for (int run = 0; run < 2; ++run) {
        for (int channel = 1; channel <= 5; ++channel)
            rows.push_back({QString::number(channel), QStringLiteral("R%1L%2").arg(run).arg(channel)});
    }
    return rows;
}

void exportWith(WorkbookFormat format, const QString& path) {
    BenchReadings readings;
    LampsList lamps({"CHANNEL", "SN"}, benchLamps());
    auto sink = createWorkbookSink(format, path);
    writeExportedWorkbook(readings, lamps, *sink, perSheetRecordLimit(format));
}

// The same cells as the export, straight into libxlsxwriter: the least any .xlsx export costs.
void bareLibxlsxwriter(const QString& path) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray name = QFile::encodeName(path);
    lxw_workbook* workbook = workbook_new_opt(name.constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    const std::vector<QStringList> lamps = benchLamps();
    for (int c = 0; c < 6; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), columnNames[c].toUtf8().constData(), nullptr);
    worksheet_write_string(sheet, 0, 9, "CHANNEL", nullptr);
    worksheet_write_string(sheet, 0, 10, "SN", nullptr);
    for (long long i = 0; i < readingCount; ++i) {
        const auto row = lxw_row_t(i + 1);
        worksheet_write_number(sheet, row, 0, timeValue(i), nullptr);
        for (int c = 1; c < 6; ++c)
            worksheet_write_number(sheet, row, lxw_col_t(c), lampValue(i, c), nullptr);
        if (size_t(i) < lamps.size()) {
            worksheet_write_string(sheet, row, 9, lamps[size_t(i)][0].toUtf8().constData(), nullptr);
            worksheet_write_string(sheet, row, 10, lamps[size_t(i)][1].toUtf8().constData(), nullptr);
        }
    }
    if (workbook_close(workbook) != LXW_NO_ERROR)
        throw std::runtime_error("libxlsxwriter failed");
}

void xlwtAnchor(const QString& path) {
    const QByteArray script = QByteArrayLiteral(KANDELO_XLWT_ANCHOR);
    const QByteArray target = QFile::encodeName(path);
    execl("/usr/bin/python3", "python3", script.constData(), target.constData(), "1000000", "65535", nullptr);
    throw std::runtime_error("cannot start /usr/bin/python3");
}

struct Measurement {
    double seconds = 0;
    double cpuSeconds = 0;
    double peakMegabytes = 0;
    double fileMegabytes = 0;
};

Measurement measure(const char* label, const QString& path, const std::function<void(const QString&)>& work) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        try {
            work(path);
            _exit(0);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s: %s\n", label, error.what());
            _exit(1);
        }
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    Measurement m;
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    m.peakMegabytes = double(usage.ru_maxrss) / 1024.0;
    m.fileMegabytes = double(QFileInfo(path).size()) / 1e6;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "%s failed\n", label);
    std::printf("%-34s wall %7.2f s  cpu %7.2f s  peak %7.1f MB  file %7.1f MB\n", label, m.seconds,
                m.cpuSeconds, m.peakMegabytes, m.fileMegabytes);
    std::fflush(stdout);
    return m;
}

} // namespace

// The machine is shared, so both wall and CPU time are printed; the ratios use CPU time.
int main(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "";
    QTemporaryDir dir;
    std::printf("Exporting %lld readings (6 columns) and 10 lamps\n", readingCount);
    if (only.empty() || only == "xlsx") {
        const Measurement ours = measure(".xlsx, our export", dir.filePath("ours.xlsx"),
                                         [](const QString& p) { exportWith(WorkbookFormat::Xlsx, p); });
        const Measurement bare =
            measure(".xlsx, bare libxlsxwriter loop", dir.filePath("bare.xlsx"), bareLibxlsxwriter);
        std::printf(
            "  .xlsx ratio ours/bare: %.2f cpu, %.2f wall (goal <= 1.2), our peak %.1f MB (goal < 100 MB)\n",
            ours.cpuSeconds / bare.cpuSeconds, ours.seconds / bare.seconds, ours.peakMegabytes);
        QFile::remove(dir.filePath("ours.xlsx"));
        QFile::remove(dir.filePath("bare.xlsx"));
    }
    if (only.empty() || only == "xls") {
        const Measurement xls = measure(".xls (16 sheets), our export", dir.filePath("ours.xls"),
                                        [](const QString& p) { exportWith(WorkbookFormat::Xls, p); });
        const Measurement xlwt =
            measure(".xls (16 sheets), python xlwt", dir.filePath("xlwt.xls"), xlwtAnchor);
        std::printf("  .xls speed-up xlwt/ours: %.1fx cpu, %.1fx wall (goal >= 10x), our peak %.1f MB\n",
                    xlwt.cpuSeconds / xls.cpuSeconds, xlwt.seconds / xls.seconds, xls.peakMegabytes);
    }
    return 0;
}
