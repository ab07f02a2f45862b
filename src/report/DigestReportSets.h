#pragma once

#include "report/ReadingDigest.h"
#include "report/StoredReportDataSet.h"

class DbConnection;
class WorkProgress;

// The thinned and hourly readings of a data file and its totals over every reading, as a report
// sees them.
namespace DigestReportSets {

// One pass over the SIGNALS rows that have a time, in the order the engine keeps them (no sort);
// a first query for the time span sets the buckets' width. Pauses longer than gapSeconds part the
// rows with an empty one, where a spreadsheet's chart breaks its line.
ReadingDigest readDigest(DbConnection& connection, int buckets, double gapSeconds,
                         WorkProgress* progress = nullptr);

std::vector<ReportColumn> thinnedColumns();
StoredReportDataSet::Records thinnedRecords(const ReadingDigest& digest);
std::vector<ReportColumn> hourlyColumns();
StoredReportDataSet::Records hourlyRecords(const ReadingDigest& digest);

// True for the names of the totals: Readings_Count, Readings_First, Readings_Last and
// Signal_<n>_Min, _Max, _Mean and _Last.
bool isTotalValue(const QString& name);
// The total of that name; empty where no reading has a value.
ReportValue totalValue(const ReadingDigest& digest, const QString& name);

} // namespace DigestReportSets
