#pragma once

#include "life/DataFileLife.h"
#include "report/StoredReportDataSet.h"

#include <optional>

class DbConnection;
class WorkProgress;

// The lamp life of a data file as a report sees it: the data set Life, one record per lamp, and the
// named values of the Weibull fit over its lamps.
namespace LifeReportSets {

struct FileLife {
    std::vector<FileLamp> lamps;
    std::optional<WeibullEstimate> fit;
};

// The five lamps of the attached file and their fit, as kandelo-cli life gives them.
FileLife readLife(DbConnection& connection, const LifeSettings& settings, WorkProgress* progress = nullptr);

std::vector<ReportColumn> columns();
// STATE is "burning", "failed" or "not fitted"; FAILED_AT is empty unless the lamp failed.
StoredReportDataSet::Records records(const FileLife& life);

// True for Life_Shape, Life_Scale (hours), Life_B10 and Life_B50 (hours).
bool isFitValue(const QString& name);
// Empty when there is no fit.
ReportValue fitValue(const FileLife& life, const QString& name);

} // namespace LifeReportSets
