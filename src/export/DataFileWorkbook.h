#pragma once

#include "formats/WorkbookFormat.h"

#include <QString>

class DbConnection;
class WorkProgress;

// Writes the fixed-layout workbook (every reading, and the lamps) of the data file on `connection`
// to `targetPath`, reading through tables of its own. A file the format cannot hold is refused
// before anything is written. With `progress`, each reading counts there and a Cancel there stops
// the work.
void writeDataFileWorkbook(DbConnection& connection, WorkbookFormat format, const QString& targetPath,
                           WorkProgress* progress = nullptr);
