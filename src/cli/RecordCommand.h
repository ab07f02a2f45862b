#pragma once

#include <QString>
#include <QStringList>
#include <cstdio>

extern const char* const kRecordUsage;

// "kandelo-cli record": records one tester without a display, through the same port map, reading
// path, rows and journal as a tester page. Runs until SIGTERM or SIGINT, then waits a little for
// the last rows to reach the data file (what does not stays in the journal) and returns 0. A bad
// argument, a port without a device or a data file that cannot be used at start returns 2. A port
// lost during the run raises an alarm and is opened again when its device is back. journalFolder
// is the program's Data folder; runFolder keeps the record of the run, with which a start after a
// crash, a power cut or a signal goes on with the same run ([Resume] Runs= in Config.ini).
int runRecordCommand(const QStringList& arguments, const QString& configFolder, const QString& journalFolder,
                     const QString& runFolder, std::FILE* out, std::FILE* err);
