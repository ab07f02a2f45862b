// Filling Chart.template.xlsx with 1,000,000 readings, against the fixed-layout .xlsx export of
// the same readings and lamps in the same run; then Chart.template.xls with as many readings as
// an .xls sheet holds, against the .xlsx template with the same. Each runs in a child process, so that its
// peak memory is its own.
#include "BenchWorkload.h"
#include "report/PageReportSource.h"
#include "report/TemplateReport.h"

#include <QTemporaryDir>

namespace {

// The benchmark's readings computed as they are read, as a data file delivers them.
class ReportReadings final : public ReportDataSet {
public:
    explicit ReportReadings(long long count) : m_count(count) {}
    std::vector<ReportColumn> columns() const override {
        std::vector<ReportColumn> all;
        for (const QString& name : bench::columnNames)
            all.push_back({name, all.empty() ? ReportColumnType::DateTime : ReportColumnType::Number});
        return all;
    }
    qint64 rowCount() const override { return m_count; }
    bool next(std::vector<ReportValue>& values) override {
        if (m_next >= m_count)
            return false;
        values[0] = ReportDateTime{bench::timeValue(m_next)};
        for (int lamp = 1; lamp <= 5; ++lamp)
            values[std::size_t(lamp)] = bench::lampValue(m_next, lamp);
        ++m_next;
        return true;
    }

private:
    long long m_count;
    long long m_next = 0;
};

class ReportLamps final : public ReportDataSet {
public:
    std::vector<ReportColumn> columns() const override {
        return {{"CHANNEL", ReportColumnType::Text}, {"SN", ReportColumnType::Text}};
    }
    qint64 rowCount() const override { return qint64(m_rows.size()); }
    bool next(std::vector<ReportValue>& values) override {
        if (m_next >= m_rows.size())
            return false;
        values = {m_rows[m_next][0], m_rows[m_next][1]};
        ++m_next;
        return true;
    }

private:
    std::vector<QStringList> m_rows = bench::benchLamps();
    std::size_t m_next = 0;
};

void fillTemplate(const QString& templateFile, long long count, const QString& path) {
    ReportReadings readings(count);
    ReportLamps lamps;
    PageReportSource page(readings, lamps);
    TemplateReport report(QStringLiteral(KANDELO_PROGRAM_DIR));
    report.setDataSource(&page);
    report.setTemplateFile(templateFile);
    report.setOutputFile(path);
    report.setValue(QStringLiteral("Current_Date"), ReportDateTime{46001.5});
    report.setValue(QStringLiteral("ReportCaption"), QStringLiteral("/srv/kandelo/Data/bench.fdb"));
    report.run();
}

} // namespace

// The machine is shared, so both wall and CPU time are printed; the ratio uses CPU time.
int main() {
    QTemporaryDir dir;
    std::printf("Filling Chart.template.xlsx with %lld readings and 10 lamps\n", bench::readingCount);
    const bench::Measurement report =
        bench::measure(".xlsx, template report", dir.filePath("report.xlsx"),
                       [](const QString& p) { fillTemplate("Chart.template.xlsx", bench::readingCount, p); });
    const bench::Measurement anchor =
        bench::measure(".xlsx, fixed-layout export", dir.filePath("export.xlsx"),
                       [](const QString& p) { bench::exportWith(WorkbookFormat::Xlsx, p); });
    std::printf(
        "  ratio report/export: %.2f cpu, %.2f wall (goal <= 2), report peak %.1f MB (goal < 300 MB)\n",
        report.cpuSeconds / anchor.cpuSeconds, report.seconds / anchor.seconds, report.peakMegabytes);

    // An .xls sheet holds 65,536 rows: the .xls template with as many readings as fit, against the
    // .xlsx template with the same readings.
    const long long fits = 65000;
    std::printf("Filling the templates with %lld readings and 10 lamps\n", fits);
    const bench::Measurement xls =
        bench::measure(".xls, template report", dir.filePath("report.xls"),
                       [&](const QString& p) { fillTemplate("Chart.template.xls", fits, p); });
    const bench::Measurement xlsx =
        bench::measure(".xlsx, template report", dir.filePath("small.xlsx"),
                       [&](const QString& p) { fillTemplate("Chart.template.xlsx", fits, p); });
    std::printf("  ratio .xls/.xlsx: %.2f cpu, %.2f wall, .xls peak %.1f MB\n",
                xls.cpuSeconds / xlsx.cpuSeconds, xls.seconds / xlsx.seconds, xls.peakMegabytes);
    return 0;
}
