#include "cli/DataFileAttach.h"

#include "datafile/DataFileName.h"
#include "datafile/DbConnection.h"
#include "life/DataFileLife.h"
#include "util/KandeloError.h"

#include <QFileInfo>

std::unique_ptr<DbConnection> attachDataFile(const QString& path, const DbCredentials& credentials) {
    // The engine would create nothing here, but a missing path gives a clearer message of our own.
    const bool onServer = DataFileName::isOnServer(path);
    if (!onServer && !QFileInfo(path).isFile())
        throw KandeloError(QString("%1: no such file").arg(path));
    auto connection = std::make_unique<DbConnection>();
    connection->setDatabase(onServer ? path : QFileInfo(path).absoluteFilePath());
    connection->setCredentials(credentials);
    try {
        connection->connectDatabase();
    } catch (const KandeloError& error) {
        throw KandeloError(QString("%1: %2").arg(path, errorMessage(error)));
    }
    DataFileLife::requireDataFile(*connection);
    return connection;
}
