/*
 * Builds the settings of the main window's file dialogs for opening a data file, saving a workbook
 * and exporting CSV; each function only fills a FileDialogSpec, and the caller shows the dialog.
 */
#include "app/MainWindowDialogs.h"

namespace MainWindowDialogs {

FileDialogSpec openDataFile(const QString& docDataPath) {
    // No separator is added, so docDataPath must end in one: "C:/Docs/" gives "C:/Docs/Data".
    return FileDialogSpec{.caption = "Open",
                          .directory = docDataPath + "Data",
                          .filter = "Data File (*.fdb)",
                          .defaultSuffix = "fdb"};
}

FileDialogSpec saveWorkbook(const QString& docDataPath) {
    return FileDialogSpec{.caption = "Save As",
                          .directory = docDataPath + "XLS",
                          .filter = "Excel Workbook (*.xlsx);;Excel 97-2003 Workbook (*.xls)",
                          .defaultSuffix = "xlsx",
                          .overwritePrompt = true};
}

FileDialogSpec saveCsv(const QString& docDataPath) {
    // CSV exports start in the same XLS folder as workbooks.
    return FileDialogSpec{.caption = "Export to CSV",
                          .directory = docDataPath + "XLS",
                          .filter = "CSV (*.csv)",
                          .defaultSuffix = "csv",
                          .overwritePrompt = true};
}

} // namespace MainWindowDialogs
