#pragma once

// What the workbook benchmarks share: the readings and lamps every writer gets (so that each
// writes the same cells as its anchor), the fixed-layout export of them, and a measurement that
// runs its work in a child process so that the peak memory is the work's own.
#include "export/ExportedWorkbookLayout.h"
#include "formats/WorkbookFormat.h"

#include <QFileInfo>
#include <QString>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

inline constexpr long long readingCount = 1000000;

inline double timeValue(long long i) {
    return 46000.0 + double(i) / 86400.0;
}
inline double lampValue(long long i, int column) {
    return double((i * 37 + column * 101) % 20000) / 10.0;
}

inline const QStringList columnNames{"SIGNAL_TIME", "SIGNAL_1", "SIGNAL_2",
                                     "SIGNAL_3",    "SIGNAL_4", "SIGNAL_5"};

class BenchReadings : public ReadingsSource {
public:
    QStringList columnNames() const override { return bench::columnNames; }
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

inline std::vector<QStringList> benchLamps() {
    std::vector<QStringList> rows;
    for (int run = 0; run < 2; ++run) {
        for (int channel = 1; channel <= 5; ++channel)
            rows.push_back({QString::number(channel), QStringLiteral("R%1L%2").arg(run).arg(channel)});
    }
    return rows;
}

inline void exportWith(WorkbookFormat format, const QString& path) {
    BenchReadings readings;
    LampsList lamps({"CHANNEL", "SN"}, benchLamps());
    auto sink = createWorkbookSink(format, path);
    writeExportedWorkbook(readings, lamps, *sink, perSheetRecordLimit(format));
}

struct Measurement {
    double seconds = 0;
    double cpuSeconds = 0;
    double peakMegabytes = 0;
    double fileMegabytes = 0;
};

inline Measurement measure(const char* label, const QString& path,
                           const std::function<void(const QString&)>& work) {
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

} // namespace bench
