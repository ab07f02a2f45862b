#pragma once

#include "report/ReportData.h"

#include <QString>

// Fills an .xlsx report template (see docs/report-templates.md) and writes the result. Every
// check runs before the output is created: a template mistake, a missing data set or a report
// larger than a sheet leaves no file behind, and an existing file stays as it was.
namespace XlsxReport {

void fill(const QString& templatePath, const QString& outputPath, ReportDataSource& source,
          const ReportValues& values);

} // namespace XlsxReport
