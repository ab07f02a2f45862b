#include "report/DigestReportSets.h"

#include "datafile/DataFileFormat.h"
#include "datafile/DbConnection.h"
#include "datafile/FbAttachment.h"
#include "datafile/ReadingScan.h"
#include "report/ReportNames.h"

using namespace ReportNames;

namespace {

// The span and the number of the readings that have a time (the others have no place in a time
// line).
const QString kSpanSql =
    QStringLiteral("SELECT MIN(SIGNAL_TIME), MAX(SIGNAL_TIME), COUNT(SIGNAL_TIME) FROM %1");

ReportValue optionalNumber(const std::optional<double>& value) {
    return value ? ReportValue{*value} : ReportValue{};
}

ReportValue statistic(const LampStatistics& lamp, const QString& suffix) {
    if (lamp.count == 0)
        return {};
    if (suffix == kMinimumSuffix)
        return lamp.minimum;
    if (suffix == kMaximumSuffix)
        return lamp.maximum;
    return optionalNumber(lamp.mean());
}

} // namespace

namespace DigestReportSets {

ReadingDigest readDigest(DbConnection& connection, int buckets, double gapSeconds, WorkProgress* progress) {
    double first = 0;
    double last = 0;
    {
        fb::Cursor span(connection.attachment(),
                        kSpanSql.arg(QString::fromLatin1(DataFileFormat::kSignalsTable)),
                        fb::TransactionKind::SnapshotRead);
        if (span.atEnd() || span.row().asDouble(2) == 0)
            return ReadingDigest(0, 0, buckets, gapSeconds);
        first = span.row().asDouble(0);
        last = span.row().asDouble(1);
    }
    ReadingDigest digest(first, last, buckets, gapSeconds);
    ReadingScan::forEach(
        connection, ReadingScan::Order::AsStored,
        [&](double time, const ReadingScan::LampValues& values) { digest.addReading(time, values); },
        progress);
    return digest;
}

std::vector<ReportColumn> thinnedColumns() {
    std::vector<ReportColumn> columns{{kSignalTime, ReportColumnType::DateTime}};
    for (int lamp = 1; lamp <= ReadingDigest::kLamps; ++lamp)
        for (const QString& suffix : {kMinimumSuffix, kMaximumSuffix, kMeanSuffix})
            columns.push_back({lampColumn(lamp, suffix), ReportColumnType::Number});
    columns.push_back({kReadingCount, ReportColumnType::Number});
    return columns;
}

StoredReportDataSet::Records thinnedRecords(const ReadingDigest& digest) {
    StoredReportDataSet::Records records;
    const std::size_t columns = thinnedColumns().size();
    for (const auto& bucket : digest.thinned()) {
        if (bucket.afterGap)
            records.emplace_back(columns);
        std::vector<ReportValue> record{ReportDateTime{bucket.firstTime}};
        for (const LampStatistics& lamp : bucket.lamps)
            for (const QString& suffix : {kMinimumSuffix, kMaximumSuffix, kMeanSuffix})
                record.push_back(statistic(lamp, suffix));
        record.push_back(static_cast<double>(bucket.readings));
        records.push_back(std::move(record));
    }
    return records;
}

std::vector<ReportColumn> hourlyColumns() {
    std::vector<ReportColumn> columns{{kHourStart, ReportColumnType::DateTime}};
    for (int lamp = 1; lamp <= ReadingDigest::kLamps; ++lamp)
        columns.push_back({lampColumn(lamp, kMeanSuffix), ReportColumnType::Number});
    columns.push_back({kReadingCount, ReportColumnType::Number});
    return columns;
}

StoredReportDataSet::Records hourlyRecords(const ReadingDigest& digest) {
    StoredReportDataSet::Records records;
    const std::size_t columns = hourlyColumns().size();
    for (const auto& hour : digest.hours()) {
        if (hour.afterGap)
            records.emplace_back(columns);
        std::vector<ReportValue> record{ReportDateTime{hour.firstTime}};
        for (const LampStatistics& lamp : hour.lamps)
            record.push_back(optionalNumber(lamp.mean()));
        record.push_back(static_cast<double>(hour.readings));
        records.push_back(std::move(record));
    }
    return records;
}

bool isTotalValue(const QString& name) {
    if (name.compare(kReadingsCountValue, Qt::CaseInsensitive) == 0 ||
        name.compare(kReadingsFirstValue, Qt::CaseInsensitive) == 0 ||
        name.compare(kReadingsLastValue, Qt::CaseInsensitive) == 0)
        return true;
    for (int lamp = 1; lamp <= ReadingDigest::kLamps; ++lamp)
        for (const QString& suffix : {kMinimumSuffix, kMaximumSuffix, kMeanSuffix, kLastSuffix})
            if (name.compare(lampValue(lamp, suffix), Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

ReportValue totalValue(const ReadingDigest& digest, const QString& name) {
    const ReadingDigest::Bucket& total = digest.total();
    if (name.compare(kReadingsCountValue, Qt::CaseInsensitive) == 0)
        return static_cast<double>(total.readings);
    if (total.readings == 0)
        return {};
    if (name.compare(kReadingsFirstValue, Qt::CaseInsensitive) == 0)
        return ReportDateTime{total.firstTime};
    if (name.compare(kReadingsLastValue, Qt::CaseInsensitive) == 0)
        return ReportDateTime{digest.lastTime()};
    for (int lamp = 1; lamp <= ReadingDigest::kLamps; ++lamp) {
        if (name.compare(lampValue(lamp, kLastSuffix), Qt::CaseInsensitive) == 0)
            return optionalNumber(digest.lastValues()[lamp - 1]);
        for (const QString& suffix : {kMinimumSuffix, kMaximumSuffix, kMeanSuffix})
            if (name.compare(lampValue(lamp, suffix), Qt::CaseInsensitive) == 0)
                return statistic(total.lamps[lamp - 1], suffix);
    }
    return {};
}

} // namespace DigestReportSets
