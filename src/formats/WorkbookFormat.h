#pragma once

#include "formats/WorkbookSink.h"

#include <QString>
#include <memory>

enum class WorkbookFormat { Xlsx, Xls };

// Readings a sheet takes: one row of every sheet holds the header.
int perSheetRecordLimit(WorkbookFormat format);

// ".xlsx" or ".xls".
QString workbookExtension(WorkbookFormat format);

// Where Export writes the workbook of a data file: the "XLS" folder of `programFolder`, under the
// data file's name with its extension (from the last full stop on) replaced by the workbook's;
// a name without a full stop gets the extension added.
QString exportTargetPath(const QString& programFolder, const QString& dataFilePath, WorkbookFormat format);

// The format Save As writes for a chosen name: ".xls" in any letter case gives the binary
// workbook, every other extension (or none) the Office Open XML workbook.
WorkbookFormat saveAsFormat(const QString& chosenPath);

// A writer of the given format that saves to `targetPath`, replacing an existing file.
std::unique_ptr<WorkbookSink> createWorkbookSink(WorkbookFormat format, const QString& targetPath);
