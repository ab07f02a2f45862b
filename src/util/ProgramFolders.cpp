#include "util/ProgramFolders.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kProgramFolderName = QStringLiteral("kandelo");

QString xdgFolder(const char* variable, const QString& fallbackBelowHome) {
    QString folder = qEnvironmentVariable(variable);
    // The XDG rules ignore a relative path: it would depend on the working folder.
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        folder = QDir::homePath() + "/" + fallbackBelowHome;
    return QDir::cleanPath(folder) + "/" + kProgramFolderName + "/";
}

} // namespace

ProgramFolders ProgramFolders::locate(const QString& programFile, const QString& installedDataDir) {
    const QString programFolder = QFileInfo(programFile).absolutePath() + "/";
    const QString shared = QDir::cleanPath(programFolder + installedDataDir) + "/";
    ProgramFolders folders;
    // The templates folder marks an installation: a build folder has its templates beside the
    // executable and no share/ tree next to it.
    if (!installedDataDir.isEmpty() && QFileInfo(shared + "templates").isDir()) {
        folders.installed = true;
        folders.config = xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config"));
        folders.documents = xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share"));
        folders.templates = shared + "templates/";
        folders.state = xdgFolder("XDG_STATE_HOME", QStringLiteral(".local/state"));
    } else {
        folders.config = programFolder;
        folders.documents = programFolder;
        folders.templates = programFolder;
        folders.state = programFolder;
    }
    return folders;
}

ProgramFolders ProgramFolders::locate(const QString& programFile) {
    return locate(programFile, QStringLiteral(KANDELO_INSTALLED_DATA_DIR));
}
