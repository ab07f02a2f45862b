// Exporting 1,000,000 readings, each against its anchor in the same run:
//   .xlsx: our layout and writer against a bare libxlsxwriter loop writing the same cells;
//   .xls (16 sheets): our BIFF8 writer against xlwt writing the same cells.
// Every measurement runs in a child process, so that its peak memory is its own.
#include "BenchWorkload.h"

#include <QDir>
#include <QTemporaryDir>
#include <xlsxwriter.h>

using namespace bench;

namespace {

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
