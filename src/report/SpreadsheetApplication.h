#pragma once

#include <QStringList>

// Whether the desktop can open a workbook in a spreadsheet application: a default application
// registered for the .xlsx type (xdg-mime), or a known spreadsheet program on the search path.
namespace SpreadsheetApplication {

// `searchPath` lists the folders to look in; empty means the PATH of the environment.
bool available(const QStringList& searchPath = {});

} // namespace SpreadsheetApplication
