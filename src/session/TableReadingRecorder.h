#pragma once

#include "session/ReadingRecorder.h"

class DbTable;

// Records each reading as one row of the page's readings table, committed at once.
class TableReadingRecorder final : public ReadingRecorder {
public:
    explicit TableReadingRecorder(DbTable& table) : m_table(table) {}
    void appendReading(double time, const std::array<QString, 5>& valueTexts) override;

private:
    DbTable& m_table;
};
