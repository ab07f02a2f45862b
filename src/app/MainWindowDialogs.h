#pragma once

#include "util/Prompts.h"

// The main window's file dialogs, with the settings every command that shows them uses.
namespace MainWindowDialogs {

// The open dialog: a data file, starting in the Data folder below `docDataPath`.
FileDialogSpec openDataFile(const QString& docDataPath);

// The save dialog: a workbook, starting in the XLS folder below `docDataPath`, asking before an
// existing file is replaced.
FileDialogSpec saveWorkbook(const QString& docDataPath);

// The save dialog of Export to CSV: a CSV file, starting in the XLS folder below `docDataPath`,
// asking before an existing file is replaced.
FileDialogSpec saveCsv(const QString& docDataPath);

} // namespace MainWindowDialogs
