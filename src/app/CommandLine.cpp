/*
 * Reads the program's parameters one by one into flags and the file to open.
 */
#include "app/CommandLine.h"

#include "datafile/DataFileName.h"

CommandLine CommandLine::parse(const QStringList& parameters) {
    CommandLine result;
    for (const QString& parameter : parameters) {
        const QString lower = parameter.toLower();
        if (lower == "exit")
            result.exitRequested = true;
        else if (lower == "view")
            result.viewRequested = true;
        else if ((parameter.startsWith('/') && !parameter.startsWith("//")) ||
                 DataFileName::isOnServer(parameter))
            result.fileToOpen = parameter;
    }
    return result;
}
