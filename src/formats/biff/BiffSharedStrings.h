#pragma once

#include "formats/biff/BiffRecordBuffer.h"

#include <QHash>
#include <QString>
#include <map>
#include <vector>

namespace biff {

// The workbook's shared string table: every text cell refers to its string by index.
class SharedStrings {
public:
    // Index of `text`, added when new; every call counts one reference.
    uint32_t add(const QString& text);
    size_t uniqueCount() const { return m_strings.size(); }

    // What a string read from a workbook may carry besides its characters: its formatting runs
    // (four bytes each) and its phonetic block, kept as they were.
    struct Formatting {
        std::vector<uint8_t> runs;
        std::vector<uint8_t> phonetic;
    };
    // Appends a string as the next index, even when its text is held already, and counts no
    // reference: the strings of a workbook keep their indices this way.
    uint32_t append(const QString& text, Formatting formatting);
    // Counts one more reference to a string already held.
    void reference() { ++m_references; }

    // Writes SST with its CONTINUE records and EXTSST at the buffer's position. A string's length
    // and option byte never split; characters that run over a record continue in the next one
    // behind a fresh option byte.
    void write(RecordBuffer& out) const;

private:
    struct Bucket {
        uint64_t streamPosition;
        uint16_t offsetInRecord;
    };
    void writeString(RecordBuffer& out, const QString& text, const Formatting* formatting) const;
    const Formatting* formattingOf(size_t index) const;

    QHash<QString, uint32_t> m_index;
    std::vector<QString> m_strings;
    std::map<size_t, Formatting> m_formatting; // only the strings that have some
    uint32_t m_references = 0;
};

} // namespace biff
