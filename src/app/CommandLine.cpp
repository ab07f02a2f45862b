#include "app/CommandLine.h"

CommandLine CommandLine::parse(const QStringList& parameters) {
    CommandLine result;
    for (const QString& parameter : parameters) {
        const QString lower = parameter.toLower();
        if (lower == "exit")
            result.exitRequested = true;
        else if (parameter.startsWith('/') && !parameter.startsWith("//"))
            result.fileToOpen = parameter;
    }
    return result;
}
