// kandelo-cli: work on data files without a display. It links the same core as the window, so the
// two never disagree.
#include "cli/ExportCommand.h"
#include "cli/LifeCommand.h"
#include "cli/RecordCommand.h"
#include "util/ProgramFolders.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString command = arguments.isEmpty() ? QString() : arguments.takeFirst();
    // Installed, Config.ini lives in the user's config folder; run from its build folder, beside it.
    const ProgramFolders folders = ProgramFolders::locate(QCoreApplication::applicationFilePath());
    if (command == "life")
        return runLifeCommand(arguments, folders.config, stdout, stderr);
    if (command == "record")
        return runRecordCommand(arguments, folders.config, folders.documents + "Data", folders.state, stdout,
                                stderr);
    if (command == "export")
        return runExportCommand(arguments, folders.config, stderr);
    std::fputs(kLifeUsage, stderr);
    std::fputs(kRecordUsage, stderr);
    std::fputs(kExportUsage, stderr);
    return 2;
}
