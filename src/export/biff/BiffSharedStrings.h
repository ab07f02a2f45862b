#pragma once

#include "export/biff/BiffRecordBuffer.h"

#include <QHash>
#include <QString>
#include <vector>

namespace biff {

// The workbook's shared string table: every text cell refers to its string by index.
class SharedStrings {
public:
    // Index of `text`, added when new; every call counts one reference.
    uint32_t add(const QString& text);
    size_t uniqueCount() const { return m_strings.size(); }

    // Writes SST with its CONTINUE records and EXTSST at the buffer's position. A string's length
    // and option byte never split; characters that run over a record continue in the next one
    // behind a fresh option byte.
    void write(RecordBuffer& out) const;

private:
    struct Bucket {
        uint64_t streamPosition;
        uint16_t offsetInRecord;
    };
    void writeString(RecordBuffer& out, const QString& text) const;

    QHash<QString, uint32_t> m_index;
    std::vector<QString> m_strings;
    uint32_t m_references = 0;
};

} // namespace biff
