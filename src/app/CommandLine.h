#pragma once

#include <QString>
#include <QStringList>

// What the program's parameters ask for.
struct CommandLine {
    bool exitRequested = false;
    // A data file to attach to tester 1 once the window is shown; empty when none.
    QString fileToOpen;
    // The file is to be shown as File > Open shows it (and followed when it is on a server),
    // rather than attached for a run.
    bool viewRequested = false;

    // Parameters after the program name, taken in order and compared in lower case: "exit" asks
    // the program to end after start-up; an absolute path or a connection string to a file on a
    // server ("host:/path/file.fdb", "host/port:/path", "host:alias") names the data file (a later
    // one wins); "open" only announces the path that follows it, so alone it opens nothing;
    // "view" asks for the file to be viewed;
    // network paths ("//host/...") and relative names are ignored.
    static CommandLine parse(const QStringList& parameters);
};
