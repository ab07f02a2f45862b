#include "export/DataFileSources.h"

#include "datafile/DbQuery.h"
#include "datafile/DbTable.h"

#include <QScopeGuard>

TableReadings::TableReadings(DbTable& table)
    : m_table(table), m_names(table.fieldNames()), m_count(table.recordCount()), m_remaining(m_count) {
    m_table.first();
}

QStringList TableReadings::columnNames() const {
    return m_names;
}

bool TableReadings::next(std::vector<std::optional<double>>& values) {
    if (m_started)
        m_table.next();
    m_started = true;
    if (m_remaining <= 0 || m_table.eof())
        return false;
    --m_remaining;
    values.resize(size_t(m_names.size()));
    for (int c = 0; c < m_names.size(); ++c) {
        const QString& name = m_names[c];
        values[size_t(c)] =
            m_table.fieldIsNull(name) ? std::nullopt : std::optional(m_table.fieldAsDouble(name));
    }
    return true;
}

LampsList readLamps(DbQuery& query) {
    const auto closed = qScopeGuard([&] { query.close(); });
    query.open();
    const QStringList names = query.fieldNames();
    std::vector<QStringList> rows;
    for (; !query.eof(); query.next()) {
        QStringList row;
        for (const QString& name : names)
            row.append(query.fieldAsText(name));
        rows.push_back(row);
    }
    return LampsList(names, std::move(rows));
}
