#pragma once

#include "export/ExportSources.h"
#include "formats/WorkbookSink.h"

class WorkProgress;

// Writes the exported workbook: the lamps block in columns J and K of the first sheet, and the
// readings from column A on, with a header row on every sheet and at most `perSheetLimit`
// readings a sheet; a full sheet is followed by a new one. Ends by saving the sink. Each reading
// written counts on `progress`, when given, and a Cancel there stops the walk before the save.
void writeExportedWorkbook(ReadingsSource& readings, LampsSource& lamps, WorkbookSink& sink,
                           int perSheetLimit, WorkProgress* progress = nullptr);
