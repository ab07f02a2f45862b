// Filling Chart.template.xlsx with 1,000,000 readings, against an anchor writing the same
// cells in the same run. Every measurement runs in a child process, so that its peak memory is
// its own.
#include "report/TemplateReport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

namespace {

constexpr long long kReadings = 1000000;

double timeValue(long long i) {
    return 46000.0 + double(i) / 86400.0;
}
double lampValue(long long i, int lamp) {
    return double((i * 37 + lamp * 101) % 20000) / 10.0;
}

// Readings computed as they are read, as a data file delivers them: nothing held in memory.
class BenchReadings final : public ReportDataSet {
public:
    std::vector<ReportColumn> columns() const override {
        std::vector<ReportColumn> all{{"SIGNAL_TIME", ReportColumnType::DateTime}};
        for (int lamp = 1; lamp <= 5; ++lamp)
            all.push_back({QStringLiteral("SIGNAL_%1").arg(lamp), ReportColumnType::Number});
        return all;
    }
    qint64 rowCount() const override { return kReadings; }
    bool next(std::vector<ReportValue>& values) override {
        if (m_next >= kReadings)
            return false;
        values[0] = ReportDateTime{timeValue(m_next)};
        for (int lamp = 1; lamp <= 5; ++lamp)
            values[std::size_t(lamp)] = lampValue(m_next, lamp);
        ++m_next;
        return true;
    }

private:
    long long m_next = 0;
};

class BenchLamps final : public ReportDataSet {
public:
    std::vector<ReportColumn> columns() const override {
        return {{"CHANNEL", ReportColumnType::Text}, {"SN", ReportColumnType::Text}};
    }
    qint64 rowCount() const override { return 10; }
    bool next(std::vector<ReportValue>& values) override {
        if (m_next >= 10)
            return false;
        values[0] = QString::number(m_next % 5 + 1);
        values[1] = QStringLiteral("R%1L%2").arg(m_next / 5).arg(m_next % 5 + 1);
        ++m_next;
        return true;
    }

private:
    int m_next = 0;
};

class BenchPage final : public ReportDataSource {
public:
    ReportDataSet* dataSet(const QString& name) override {
        if (name == QLatin1String("ZTable1"))
            return &m_readings;
        return name == QLatin1String("ZQuery1") ? &m_lamps : nullptr;
    }

private:
    BenchReadings m_readings;
    BenchLamps m_lamps;
};

void fillTemplate(const QString& path) {
    BenchPage page;
    TemplateReport report(QStringLiteral(KANDELO_PROGRAM_DIR));
    report.setDataSource(&page);
    report.setTemplateFile(QStringLiteral("Chart.template.xlsx"));
    report.setOutputFile(path);
    report.setValue(QStringLiteral("Current_Date"), ReportDateTime{46001.5});
    report.setValue(QStringLiteral("ReportCaption"), QStringLiteral("/srv/kandelo/Data/bench.fdb"));
    report.run();
}

// The readings' cells written straight through libxlsxwriter in constant-memory mode, with the
// date format on the time column: the least that writing these cells to .xlsx costs.
void bareLibxlsxwriter(const QString& path) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray name = QFile::encodeName(path);
    lxw_workbook* workbook = workbook_new_opt(name.constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Readings");
    lxw_format* date = workbook_add_format(workbook);
    format_set_num_format(date, "mm/dd/yyyy hh:mm");
    for (long long i = 0; i < kReadings; ++i) {
        const auto row = lxw_row_t(i + 2);
        worksheet_write_number(sheet, row, 0, timeValue(i), date);
        for (int lamp = 1; lamp <= 5; ++lamp)
            worksheet_write_number(sheet, row, lxw_col_t(lamp), lampValue(i, lamp), nullptr);
    }
    if (workbook_close(workbook) != LXW_NO_ERROR)
        std::exit(3);
}

struct Measure {
    double seconds = 0;
    long peakKiB = 0;
    bool ok = false;
};

Measure inChild(const std::function<void()>& work) {
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        try {
            work();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
            _exit(2);
        }
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    Measure measure;
    measure.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    measure.peakKiB = usage.ru_maxrss;
    measure.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return measure;
}

} // namespace

int main() {
    QTemporaryDir dir;
    QString report = dir.filePath("report.xlsx"), anchor = dir.filePath("anchor.xlsx");
    Measure filled = inChild([&] { fillTemplate(report); });
    Measure bare = inChild([&] { bareLibxlsxwriter(anchor); });
    if (!filled.ok || !bare.ok) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    std::printf(
        "report: Chart.template.xlsx filled with %lld readings: %.2f s, peak %.1f MiB, %.1f MiB file\n",
        kReadings, filled.seconds, filled.peakKiB / 1024.0, QFile(report).size() / 1048576.0);
    std::printf(
        "anchor: bare libxlsxwriter, same readings cells:        %.2f s, peak %.1f MiB, %.1f MiB file\n",
        bare.seconds, bare.peakKiB / 1024.0, QFile(anchor).size() / 1048576.0);
    std::printf("ratio report/anchor: %.2f (goal: at most 2); peak memory goal: under 300 MB\n",
                filled.seconds / bare.seconds);
    return 0;
}
