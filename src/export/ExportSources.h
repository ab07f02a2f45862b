#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The readings table as the exported workbook needs it: its column names in table order and its
// rows, read forward once. A NULL value arrives as an empty optional.
class ReadingsSource {
public:
    virtual ~ReadingsSource() = default;

    virtual QStringList columnNames() const = 0;
    // Fills `values` with the next row, one entry per column; false when there are no more rows.
    virtual bool next(std::vector<std::optional<double>>& values) = 0;
};

// The lamps query as the exported workbook needs it: its column names as the database reports
// them and its rows with every value as text (a NULL as an empty text).
class LampsSource {
public:
    virtual ~LampsSource() = default;

    virtual QStringList columnNames() const = 0;
    // Fills `values` with the next row; false when there are no more rows.
    virtual bool next(QStringList& values) = 0;
};

// Lamps held in memory: the export reads the lamps query before it asks for the format, and the
// query is small (five rows per run).
class LampsList : public LampsSource {
public:
    LampsList() = default;
    LampsList(QStringList columnNames, std::vector<QStringList> rows)
        : m_columnNames(std::move(columnNames)), m_rows(std::move(rows)) {}

    QStringList columnNames() const override { return m_columnNames; }
    bool next(QStringList& values) override {
        if (m_next >= m_rows.size())
            return false;
        values = m_rows[m_next++];
        return true;
    }

private:
    QStringList m_columnNames;
    std::vector<QStringList> m_rows;
    size_t m_next = 0;
};
