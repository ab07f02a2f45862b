#pragma once

#include "datafile/DbConnection.h"
#include "datafile/DbQuery.h"
#include "datafile/DbTable.h"
#include "export/ExportSources.h"

class IniFile;

// A data file read by a long command through a connection of the command's own: the walk over
// its readings may then run on a worker thread, and the page's grid keeps its place. The
// readings table is open and the lamps are read when it is made; the file is let go when it goes.
class CommandConnection {
public:
    CommandConnection(const QString& path, const IniFile& config);
    ~CommandConnection();
    CommandConnection(const CommandConnection&) = delete;
    CommandConnection& operator=(const CommandConnection&) = delete;

private:
    // Declared before the table and the query, so that both are released before it detaches.
    DbConnection m_connection;

public:
    DbTable table{&m_connection};
    DbQuery lampsQuery{&m_connection};
    // Read before any question is asked: the lamps query is small, five rows a run.
    LampsList lamps;
};
