#include "export/DataFileWorkbook.h"

#include "datafile/DataFileFormat.h"
#include "datafile/DbQuery.h"
#include "datafile/DbTable.h"
#include "export/DataFileSources.h"
#include "export/ExportedWorkbookLayout.h"
#include "util/WorkProgress.h"

void writeDataFileWorkbook(DbConnection& connection, WorkbookFormat format, const QString& targetPath,
                           WorkProgress* progress) {
    DbTable table(&connection);
    table.setTableName(DataFileFormat::kSignalsTable);
    DbQuery lampsQuery(&connection);
    lampsQuery.setSql(DataFileFormat::kLampsQuerySql);
    table.open();
    LampsList lamps = readLamps(lampsQuery);
    TableReadings readings(table);
    if (progress)
        progress->setTotal(readings.count());
    requireFormatHolds(format, readings.count(), int(readings.columnNames().size()));
    const auto sink = createWorkbookSink(format, targetPath);
    writeExportedWorkbook(readings, lamps, *sink, perSheetRecordLimit(format), progress);
    table.close();
}
