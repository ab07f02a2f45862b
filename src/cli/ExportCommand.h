#pragma once

#include <QString>
#include <QStringList>
#include <cstdio>

// The one line of usage the command prints when its arguments are wrong.
extern const char* const kExportUsage;

// "kandelo-cli export": a data file's readings as CSV (all of them, a time range, or one row per
// interval) or as the fixed-layout workbook. Credentials come from the Config.ini in
// configFolder, as the window's. Returns the exit status: 0 done, 2 bad arguments or a data file
// that cannot be used, 1 the export failed (the target cannot be written, or reading failed);
// a failed export leaves no partial target behind.
int runExportCommand(const QStringList& arguments, const QString& configFolder, std::FILE* err);
