#pragma once

#include "formats/WorkbookSink.h"

#include <QString>
#include <QtGlobal>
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

// The largest file the .xls container holds.
constexpr qint64 kXlsLargestFile = (qint64(1) << 31) - 1;
// The most bytes an .xls workbook of `rows` rows of `columns` numbers takes, every value stored at
// full width as values that are no short decimals need, with the records that index the rows and
// the container's own tables.
qint64 xlsBytesAtMost(qint64 rows, int columns);
// Refuses, before anything is written, a workbook of that many rows of numbers that the format
// could not hold, suggesting what can.
void requireFormatHolds(WorkbookFormat format, qint64 rows, int columns);

// A writer of the given format that saves to `targetPath`, replacing an existing file.
std::unique_ptr<WorkbookSink> createWorkbookSink(WorkbookFormat format, const QString& targetPath);
