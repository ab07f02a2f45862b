#pragma once

#include "report/ReportData.h"

#include <QString>

// The report engine for Excel 97-2003 templates: works on the BIFF8 records of the template's
// workbook stream and copies the compound file's other streams as they are.
namespace XlsReport {

// Fills the template at `templatePath` and writes `outputPath`; throws KandeloError on any
// failure, in which case no output was written (an existing file is kept).
void fill(const QString& templatePath, const QString& outputPath, ReportDataSource& source,
          const ReportValues& values);

} // namespace XlsReport
