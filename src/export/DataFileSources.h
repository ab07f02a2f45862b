#pragma once

#include "export/ExportSources.h"

class DbQuery;
class DbTable;

// The readings of an open table, from its first row on: as many rows as the table held when the
// walk began, fewer if the rows run out sooner. The table is left on its last row.
class TableReadings : public ReadingsSource {
public:
    explicit TableReadings(DbTable& table);

    QStringList columnNames() const override;
    bool next(std::vector<std::optional<double>>& values) override;
    // The rows the walk will deliver at most: the rows the table held when it began.
    qint64 count() const { return m_count; }

private:
    DbTable& m_table;
    QStringList m_names;
    qint64 m_count;
    qint64 m_remaining;
    bool m_started = false;
};

// Runs the lamps query and keeps its column names and every row as text. The query is closed
// afterwards, also when reading fails.
LampsList readLamps(DbQuery& query);
