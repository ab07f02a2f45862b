/*
 * Makes up export inputs without storing them: each reading is computed from its row index and
 * column on request. GeneratedReadings yields six columns per row until its count runs out, while
 * FailingReadings passes rows through and then throws. The lamp lists give serial numbers that are
 * padded, NULL, outside Latin-1, or long enough to cross record boundaries.
 */
#include "ExportTestData.h"

#include "util/KandeloError.h"

#include <array>
#include <limits>

namespace {

// Integers, hundredths, values exact in 30 bits, and values that need all 64 bits.
constexpr std::array<double, 14> probeValues{0.0,     1.0,         -1.0,        0.1,        1234.5,
                                             -1234.5, 536870911.0, 536870912.0, 5368709.12, 1e-300,
                                             1e300,   46000.5,     -0.0,        65535.0};
// The single NULL cell is row 3, column 4.
constexpr long long nullRow = 3;
constexpr int nullColumn = 4;

} // namespace

QStringList GeneratedReadings::names() {
    return {"SIGNAL_TIME", "SIGNAL_1", "SIGNAL_2", "SIGNAL_3", "SIGNAL_4", "SIGNAL_5"};
}

// Checked in order: the NULL cell, then probe values in column 1 for the first 14 rows, then the
// time column, which adds one second per row plus up to 6e-7 day. Other cells are tenths from 0 to
// 1999.9; for example, row 0, column 2 gives 202 / 10 = 20.2.
std::optional<double> GeneratedReadings::value(long long index, int column) {
    if (index == nullRow && column == nullColumn)
        return std::nullopt;
    if (column == 1 && index < static_cast<long long>(probeValues.size()))
        return probeValues[size_t(index)];
    if (column == 0)
        return 46000.0 + double(index) / 86400.0 + 1e-7 * double(index % 7);
    return double((index * 37 + column * 101) % 20000) / 10.0;
}

bool GeneratedReadings::next(std::vector<std::optional<double>>& values) {
    if (m_next >= m_count)
        return false;
    // Resized on every call, so the caller may pass an empty vector.
    values.resize(6);
    for (int c = 0; c < 6; ++c)
        values[size_t(c)] = value(m_next, c);
    ++m_next;
    return true;
}

bool FailingReadings::next(std::vector<std::optional<double>>& values) {
    // The count rises before the check, so 40 rows arrive and the 41st call throws, long before
    // the 1000 rows.
    if (++m_delivered > 40)
        throw KandeloError("reading failed");
    return GeneratedReadings::next(values);
}

QStringList lampColumnNames() {
    return {"CHANNEL", "SN"};
}

std::vector<QStringList> lampsOfRuns(int runs) {
    std::vector<QStringList> rows;
    for (int run = 0; run < runs; ++run) {
        for (int channel = 1; channel <= 5; ++channel)
            rows.push_back(
                {QString::number(channel), QStringLiteral("R%1L%2").arg(run).arg(channel).leftJustified(10)});
    }
    // Without a run, the list is empty and these rows do not exist. Rows 1 and 2 are run 0's
    // channels 2 and 3.
    if (runs > 0) {
        rows[1][1] = QString();                 // a NULL serial number
        rows[2][1] = QStringLiteral("Ω-12 ÄÖ"); // outside Latin-1
    }
    return rows;
}

std::vector<QStringList> manyLongLamps(int count) {
    std::vector<QStringList> rows;
    for (int i = 0; i < count; ++i) {
        // Alternating one-byte and two-byte strings of odd lengths cross record ends at every
        // possible point.
        const QString stem = (i % 2) ? QStringLiteral("Lampe-ÄÖÜ-") : QStringLiteral("Лампа-Ω-");
        // The index's digits repeat 1 + i % 9 times; for example, i = 12 gives 12121212.
        rows.push_back({QString::number(i), stem + QString::number(i).repeated(1 + i % 9)});
    }
    return rows;
}
