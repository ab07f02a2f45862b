#include "report/SpreadsheetApplication.h"

#include <QProcess>
#include <QStandardPaths>

namespace SpreadsheetApplication {

namespace {

const char* const kWorkbookType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
const char* const kKnownPrograms[] = {
    "libreoffice", "soffice", "localc", "gnumeric", "onlyoffice-desktopeditors", "calligrasheets"};

QString find(const QString& program, const QStringList& searchPath) {
    return searchPath.isEmpty() ? QStandardPaths::findExecutable(program)
                                : QStandardPaths::findExecutable(program, searchPath);
}

bool defaultApplicationRegistered(const QStringList& searchPath) {
    QString xdgMime = find(QStringLiteral("xdg-mime"), searchPath);
    if (xdgMime.isEmpty())
        return false;
    QProcess query;
    query.start(xdgMime,
                {QStringLiteral("query"), QStringLiteral("default"), QString::fromLatin1(kWorkbookType)});
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished();
        return false;
    }
    return query.exitCode() == 0 && !query.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

bool available(const QStringList& searchPath) {
    if (defaultApplicationRegistered(searchPath))
        return true;
    for (const char* program : kKnownPrograms)
        if (!find(QString::fromLatin1(program), searchPath).isEmpty())
            return true;
    return false;
}

} // namespace SpreadsheetApplication
