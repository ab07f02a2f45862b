#pragma once

#include "platform/Prompts.h"

// The main window's file dialogs, with the settings every command that shows them uses.
namespace MainWindowDialogs {

// OpenDialog1: a data file, starting in the Data folder below `docDataPath`.
FileDialogSpec openDataFile(const QString& docDataPath);

// SaveDialog1: a workbook, starting in the XLS folder below `docDataPath`, asking before an
// existing file is replaced.
FileDialogSpec saveWorkbook(const QString& docDataPath);

} // namespace MainWindowDialogs
