#include "PageDataFile.h"
#include "ReportTestSupport.h"
#include "datafile/DataFileFormat.h"
#include "datafile/DbConnection.h"
#include "datafile/DbCredentials.h"
#include "datafile/DbQuery.h"
#include "datafile/DbTable.h"
#include "report/DataFileReportSets.h"
#include "report/ReadingDigest.h"
#include "report/TemplateReport.h"

#include <QDateTime>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace {

constexpr double kMillisecondsPerDay = 86400000.0;
constexpr qint64 kMillisecondsPerHour = 3600000;
// 2025-12-09 06:00, on the hour; readings are placed by whole milliseconds after it.
constexpr double kBaseDay = 46000.25;

struct Reading {
    qint64 milliseconds = 0; // after kBaseDay
    ReadingDigest::Values values;
    double time() const { return kBaseDay + static_cast<double>(milliseconds) / kMillisecondsPerDay; }
};

// Readings over a few hours with a pause between two runs, some stamped exactly on the hour, a
// lamp that never has a value and NULLs here and there, in no particular order (the engine keeps
// none either).
std::vector<Reading> sampleReadings() {
    std::mt19937 random(13);
    std::uniform_int_distribution<int> tenths(0, 99999);
    std::vector<Reading> readings;
    auto addRun = [&](qint64 start, int count, qint64 step) {
        for (int i = 0; i < count; ++i) {
            Reading reading{start + i * step, {}};
            for (int lamp = 0; lamp < 4; ++lamp)
                if (random() % 9 != 0)
                    reading.values[lamp] = tenths(random) / 10.0;
            readings.push_back(reading);
        }
    };
    addRun(0, 300, 20000);                              // 6:00 to 7:39:40, one reading on 7:00
    addRun(5 * kMillisecondsPerHour, 200, 45000);       // 11:00 to 13:29:15 after a pause
    readings.push_back({3 * kMillisecondsPerHour, {}}); // on 9:00, no value at all
    std::shuffle(readings.begin(), readings.end(), random);
    return readings;
}

// Each lamp's minimum, maximum and mean over some readings, worked out directly.
void expectStatistics(const std::vector<const Reading*>& readings, const std::vector<ReportValue>& record,
                      std::size_t firstColumn, std::size_t stride, bool extremes) {
    for (int lamp = 0; lamp < ReadingDigest::kLamps; ++lamp) {
        std::vector<double> values;
        for (const Reading* reading : readings)
            if (reading->values[lamp])
                values.push_back(*reading->values[lamp]);
        const std::size_t column = firstColumn + static_cast<std::size_t>(lamp) * stride;
        if (values.empty()) {
            for (std::size_t offset = 0; offset < (extremes ? 3u : 1u); ++offset)
                EXPECT_EQ(record[column + offset], ReportValue{}) << "lamp " << lamp + 1;
            continue;
        }
        double sum = 0;
        for (double value : values)
            sum += value;
        auto expectNumber = [&](std::size_t at, double expected) {
            ASSERT_TRUE(std::holds_alternative<double>(record[at])) << "lamp " << lamp + 1;
            EXPECT_NEAR(std::get<double>(record[at]), expected, 1e-9) << "lamp " << lamp + 1;
        };
        if (extremes) {
            expectNumber(column, *std::min_element(values.begin(), values.end()));
            expectNumber(column + 1, *std::max_element(values.begin(), values.end()));
        }
        expectNumber(column + (extremes ? 2 : 0), sum / static_cast<double>(values.size()));
    }
}

std::vector<std::vector<ReportValue>> readAll(ReportDataSet& dataSet) {
    std::vector<std::vector<ReportValue>> records(static_cast<std::size_t>(dataSet.rowCount()));
    for (auto& record : records)
        EXPECT_TRUE(dataSet.next(record));
    std::vector<ReportValue> extra;
    EXPECT_FALSE(dataSet.next(extra));
    return records;
}

double dayOf(const ReportValue& value) {
    return std::get<ReportDateTime>(value).days;
}

// Readings further apart than this (the default [LampLife] Gap) part the records with an empty one.
constexpr qint64 kGapMilliseconds = 60000;

bool isEmptyRecord(const std::vector<ReportValue>& record) {
    return std::all_of(record.begin(), record.end(),
                       [](const ReportValue& value) { return value == ReportValue{}; });
}

// The records of readings gathered in groups, in time order, with the empty record expected
// before a group whose first reading came more than the gap after the previous group's last:
// the index of each group's record.
std::vector<std::size_t> recordsOfGroups(const std::vector<std::vector<const Reading*>>& groups,
                                         const std::vector<std::vector<ReportValue>>& records) {
    auto byTime = [](const Reading* a, const Reading* b) { return a->milliseconds < b->milliseconds; };
    std::vector<std::size_t> indexes;
    std::size_t index = 0;
    const Reading* previousLast = nullptr;
    for (const auto& group : groups) {
        const auto [first, last] = std::minmax_element(group.begin(), group.end(), byTime);
        if (previousLast && (*first)->milliseconds - previousLast->milliseconds > kGapMilliseconds) {
            EXPECT_TRUE(index < records.size() && isEmptyRecord(records[index]))
                << "an empty record at " << index;
            ++index;
        }
        indexes.push_back(index++);
        previousLast = *last;
    }
    EXPECT_EQ(records.size(), index);
    return indexes;
}

// A data file holding the sample readings and a page over it, as the report command sees one.
struct SampleFile : PageDataFile {
    std::vector<Reading> readings = sampleReadings();

    SampleFile() : PageDataFile("long.fdb") {
        for (const Reading& reading : readings) {
            table->insert();
            table->setFieldValue(QStringLiteral("SIGNAL_TIME"), reading.time());
            for (int lamp = 0; lamp < ReadingDigest::kLamps; ++lamp)
                if (reading.values[lamp])
                    table->setFieldValue(QStringLiteral("SIGNAL_%1").arg(lamp + 1),
                                         QString::number(*reading.values[lamp], 'f', 1));
            table->post();
        }
        // A reading without a time has no place in a time line and is left out.
        table->insert();
        table->setFieldValue(QStringLiteral("SIGNAL_1"), QStringLiteral("5000"));
        table->post();
    }
};

class ThinnedReadings : public testing::TestWithParam<int> {};

// The thinned readings of a file against a direct computation: the span from the first to the
// last reading cut into equal buckets, each with its first time and each lamp's extremes and mean.
TEST_P(ThinnedReadings, MatchADirectComputationOverTheFile) {
    const int points = GetParam();
    SampleFile file;
    ReportSettings settings;
    settings.chartPoints = points;
    DataFileReportPage page(*file.table, *file.query, settings);
    page.openLampsQuery();
    const auto records = readAll(*page.dataSet(QStringLiteral("ztable1thinned")));

    auto [first, last] = std::minmax_element(
        file.readings.begin(), file.readings.end(),
        [](const Reading& a, const Reading& b) { return a.milliseconds < b.milliseconds; });
    const double width = static_cast<double>(last->milliseconds - first->milliseconds) / points;
    std::vector<std::vector<const Reading*>> buckets(static_cast<std::size_t>(points));
    for (const Reading& reading : file.readings) {
        double offset = static_cast<double>(reading.milliseconds - first->milliseconds);
        buckets[std::min<std::size_t>(static_cast<std::size_t>(offset / width), points - 1)].push_back(
            &reading);
    }
    std::erase_if(buckets, [](const auto& bucket) { return bucket.empty(); });
    const std::vector<std::size_t> indexes = recordsOfGroups(buckets, records);
    ASSERT_EQ(records.size(), indexes.back() + 1);
    EXPECT_EQ(records.size() - buckets.size(), points == 1 ? 0u : 2u) << "the pauses before 9:00 and 11:00";
    EXPECT_LE(buckets.size(), static_cast<std::size_t>(points));
    qint64 counted = 0;
    for (std::size_t group = 0; group < buckets.size(); ++group) {
        const auto& bucket = buckets[group];
        const auto& record = records[indexes[group]];
        const Reading* earliest = *std::min_element(
            bucket.begin(), bucket.end(), [](auto* a, auto* b) { return a->milliseconds < b->milliseconds; });
        EXPECT_NEAR(dayOf(record[0]), earliest->time(), 1e-9);
        expectStatistics(bucket, record, 1, 3, true);
        EXPECT_EQ(record[16], ReportValue{static_cast<double>(bucket.size())});
        counted += static_cast<qint64>(bucket.size());
    }
    EXPECT_EQ(counted, static_cast<qint64>(file.readings.size()));
}

INSTANTIATE_TEST_SUITE_P(BucketCounts, ThinnedReadings, testing::Values(1, 7, 2000));

// One record per clock hour that holds readings, a reading stamped on the hour opening its hour;
// and the totals over every reading as named values.
TEST(HourlyReadings, MatchADirectComputationOverTheFile) {
    SampleFile file;
    DataFileReportPage page(*file.table, *file.query);
    page.openLampsQuery();
    const auto records = readAll(*page.dataSet(QStringLiteral("Hourly")));

    std::map<qint64, std::vector<const Reading*>> hours;
    for (const Reading& reading : file.readings)
        hours[reading.milliseconds / kMillisecondsPerHour].push_back(&reading);
    std::vector<std::vector<const Reading*>> groups;
    for (const auto& [hour, readings] : hours)
        groups.push_back(readings);
    const std::vector<std::size_t> indexes = recordsOfGroups(groups, records);
    EXPECT_EQ(records.size(), 8u) << "6 and 7 o'clock, an empty row, 9, an empty row, 11, 12 and 13 o'clock";
    std::size_t group = 0;
    for (const auto& [hour, readings] : hours) {
        const auto& record = records[indexes[group++]];
        EXPECT_NEAR(dayOf(record[0]), kBaseDay + hour / 24.0, 1e-9);
        expectStatistics(readings, record, 1, 1, false);
        EXPECT_EQ(record[6], ReportValue{static_cast<double>(readings.size())});
    }

    std::vector<const Reading*> all;
    for (const Reading& reading : file.readings)
        all.push_back(&reading);
    auto latest = *std::max_element(all.begin(), all.end(),
                                    [](auto* a, auto* b) { return a->milliseconds < b->milliseconds; });
    EXPECT_EQ(page.value("Readings_Count"), ReportValue{static_cast<double>(all.size())});
    EXPECT_NEAR(dayOf(*page.value("readings_first")), kBaseDay, 1e-9);
    EXPECT_NEAR(dayOf(*page.value("Readings_Last")), latest->time(), 1e-9);
    std::vector<ReportValue> totals;
    for (int lamp = 1; lamp <= 5; ++lamp)
        for (const char* statistic : {"Min", "Max", "Mean"})
            totals.push_back(*page.value(QStringLiteral("Signal_%1_%2").arg(lamp).arg(statistic)));
    expectStatistics(all, totals, 0, 3, true);
    for (int lamp = 1; lamp <= 5; ++lamp) {
        const auto& expected = latest->values[lamp - 1];
        const ReportValue value = *page.value(QStringLiteral("Signal_%1_Last").arg(lamp));
        if (expected) {
            EXPECT_NEAR(std::get<double>(value), *expected, 1e-9) << "lamp " << lamp;
        } else {
            EXPECT_EQ(value, ReportValue{}) << "lamp " << lamp;
        }
    }
    EXPECT_FALSE(page.value("Signal_6_Mean")) << "no such lamp";
}

// A file without readings gives no records and empty totals; readings all stamped alike fall into
// one bucket.
TEST(ReadingDigest, EmptyAndInstantRuns) {
    ReadingDigest empty(0, 0, 2000);
    EXPECT_TRUE(empty.thinned().empty());
    EXPECT_TRUE(empty.hours().empty());
    EXPECT_EQ(empty.total().readings, 0);

    ReadingDigest instant(kBaseDay, kBaseDay, 2000);
    instant.addReading(kBaseDay, {1.0, std::nullopt, 3.0, 4.0, 5.0});
    instant.addReading(kBaseDay, {2.0, std::nullopt, 3.0, 4.0, 6.0});
    ASSERT_EQ(instant.thinned().size(), 1u);
    EXPECT_EQ(instant.thinned()[0].readings, 2);
    EXPECT_EQ(instant.thinned()[0].lamps[0].mean(), 1.5);
    EXPECT_EQ(instant.thinned()[0].lamps[1].mean(), std::nullopt);
    EXPECT_EQ(instant.lastValues()[4], 6.0) << "of readings stamped alike, the one read last";
}

// A stamp a microsecond short of the hour (what rounding leaves of a time stamped on the hour)
// opens that hour; a millisecond short still belongs to the hour before.
TEST(ReadingDigest, ReadingsOnTheHourOpenIt) {
    const double seven = kBaseDay + 1 / 24.0;
    ReadingDigest digest(kBaseDay, seven, 10);
    digest.addReading(seven - 0.001 / 86400, {1.0});
    digest.addReading(seven - 0.000001 / 86400, {2.0});
    const auto hours = digest.hours();
    ASSERT_EQ(hours.size(), 2u);
    EXPECT_EQ(hours[0].lamps[0].mean(), 1.0);
    EXPECT_NEAR(hours[1].firstTime, seven, 1e-12);
    EXPECT_EQ(hours[1].lamps[0].mean(), 2.0);
}

} // namespace

// The shipped chart template filled from the file and read back: the empty rows that part the runs,
// where a spreadsheet's chart breaks its lines, on the thinned readings' sheet and the hourly one.
TEST(ThinnedReadingsWorkbook, EmptyRowsPartTheRunsInTheShippedTemplate) {
    SampleFile file;
    DataFileReportPage page(*file.table, *file.query);
    page.openLampsQuery();
    TemplateReport report(QStringLiteral(KANDELO_PROGRAM_DIR));
    report.setDataSource(&page);
    report.setTemplateFile(QStringLiteral("Chart.template.xlsx"));
    report.setOutputFile(file.dir.filePath(QStringLiteral("report.xlsx")));
    report.setValue(QStringLiteral("Current_Date"), ReportDateTime{46001.5});
    report.setValue(QStringLiteral("ReportCaption"), QStringLiteral("long.fdb"));
    report.run();
    page.closeLampsQuery();
    const QJsonObject book = dumpWorkbook(file.dir.filePath(QStringLiteral("report.xlsx")));

    for (const QString sheet : {QStringLiteral("Readings"), QStringLiteral("Hourly")}) {
        const int lastRow = at(book, {"sheets", sheet, "max_row"}).toInt();
        QList<QDateTime> times;
        QList<int> emptyAt; // the index in times of the row after each empty one
        for (int row = 3; row <= lastRow; ++row) {
            const QString address = QString::number(row);
            const QJsonValue time = cell(book, sheet, "A" + address);
            if (!time.isUndefined()) {
                times.append(QDateTime::fromString(time.toString(), Qt::ISODate));
                ASSERT_TRUE(times.back().isValid()) << sheet.toStdString() << " A" << row;
                continue;
            }
            emptyAt.append(static_cast<int>(times.size()));
            for (QChar column : QStringLiteral("BCDEFGHIJKLMNOPQ"))
                EXPECT_TRUE(cell(book, sheet, column + address).isUndefined())
                    << sheet.toStdString() << " " << column.toLatin1() << row << " of an empty row";
        }
        ASSERT_EQ(emptyAt.size(), 2) << sheet.toStdString() << ": the pauses before 9:00 and 11:00";
        for (int after : emptyAt) {
            ASSERT_GT(after, 0);
            ASSERT_LT(after, times.size());
            EXPECT_GT(times[after - 1].secsTo(times[after]), kGapMilliseconds / 1000) << sheet.toStdString();
        }
        EXPECT_EQ(times[emptyAt[1]].addSecs(1).time().hour(), 11) << sheet.toStdString();
    }
}
