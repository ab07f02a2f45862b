#include "app/CommandConnection.h"

#include "datafile/DataFileFormat.h"
#include "datafile/DbCredentials.h"
#include "export/DataFileSources.h"
#include "util/IniFile.h"

CommandConnection::CommandConnection(const QString& path, const IniFile& config) {
    m_connection.setDatabase(path);
    m_connection.setCredentials(DbCredentials::fromSettings(&config));
    m_connection.connectDatabase();
    table.setTableName(DataFileFormat::kSignalsTable);
    lampsQuery.setSql(DataFileFormat::kLampsQuerySql);
    table.open();
    lamps = readLamps(lampsQuery);
}

CommandConnection::~CommandConnection() {
    // The command has ended, well or not; an engine complaint while letting go of the file
    // would only hide its outcome.
    try {
        table.close();
        m_connection.disconnectDatabase();
    } catch (const std::exception&) {
    }
}
