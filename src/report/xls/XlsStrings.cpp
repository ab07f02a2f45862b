#include "report/xls/XlsStrings.h"

#include "formats/biff/BiffRecordTypes.h"
#include "util/KandeloError.h"

#include <algorithm>

namespace xls {

namespace {

[[noreturn]] void damaged() {
    throw KandeloError(QStringLiteral("The template's shared string table (SST record) is damaged"));
}

// The least a string takes in the table: its length and its option byte.
constexpr size_t kSmallestString = 3;

// Reads across the SST record and its CONTINUE records. Characters that continue in the next
// record start behind a fresh option byte; other bytes simply go on.
class SegmentReader {
public:
    SegmentReader(const std::vector<Record>& records, size_t first) {
        m_segments.push_back(&records[first].data);
        for (size_t i = first + 1; i < records.size() && records[i].type == biff::record::Continue; ++i)
            m_segments.push_back(&records[i].data);
    }

    bool atEnd() {
        skipEmpty();
        return m_segment >= m_segments.size();
    }
    uint8_t u8() {
        skipEmpty();
        if (m_segment >= m_segments.size())
            damaged();
        return (*m_segments[m_segment])[m_at++];
    }
    uint16_t u16() { return uint16_t(u8() | (u8() << 8)); }
    uint32_t u32() { return uint32_t(u16()) | (uint32_t(u16()) << 16); }
    // The bytes left in the table, across the CONTINUE records still to come.
    size_t remaining() const {
        size_t left = 0;
        for (size_t i = m_segment; i < m_segments.size(); ++i)
            left += m_segments[i]->size() - (i == m_segment ? std::min(m_at, m_segments[i]->size()) : 0);
        return left;
    }
    std::vector<uint8_t> bytes(size_t count) {
        // Counts come from the file: they are believed only as far as the bytes go.
        if (count > remaining())
            damaged();
        std::vector<uint8_t> out;
        out.reserve(count);
        while (out.size() < count)
            out.push_back(u8());
        return out;
    }
    QString characters(size_t count, bool wide) {
        QString text;
        text.reserve(qsizetype(count));
        while (size_t(text.size()) < count) {
            if (m_at >= current().size()) {
                ++m_segment;
                m_at = 0;
                if (m_segment >= m_segments.size() || current().empty())
                    damaged();
                wide = (current()[m_at++] & 1) != 0;
                continue;
            }
            text.append(wide ? QChar(u16()) : QChar(u8()));
        }
        return text;
    }

private:
    const std::vector<uint8_t>& current() const { return *m_segments[m_segment]; }
    void skipEmpty() {
        while (m_segment < m_segments.size() && m_at >= current().size()) {
            ++m_segment;
            m_at = 0;
        }
    }

    std::vector<const std::vector<uint8_t>*> m_segments;
    size_t m_segment = 0;
    size_t m_at = 0;
};

} // namespace

std::vector<SstString> readSharedStrings(const std::vector<Record>& records, size_t sst) {
    SegmentReader in(records, sst);
    in.u32(); // references, recounted when written
    const uint32_t unique = in.u32();
    // The count is the file's claim; the bytes that follow bound it.
    if (unique > in.remaining() / kSmallestString)
        throw KandeloError(
            QStringLiteral("The template's shared string table (SST record) claims %1 strings, "
                           "more than its %2 bytes can hold")
                .arg(unique)
                .arg(in.remaining()));
    std::vector<SstString> strings;
    strings.reserve(unique);
    for (uint32_t i = 0; i < unique; ++i) {
        if (in.atEnd())
            damaged();
        SstString string;
        const uint16_t length = in.u16();
        const uint8_t options = in.u8();
        const uint16_t runs = (options & 0x08) ? in.u16() : 0;
        const uint32_t phonetic = (options & 0x04) ? in.u32() : 0;
        string.text = in.characters(length, (options & 0x01) != 0);
        string.formatting.runs = in.bytes(size_t(runs) * 4);
        string.formatting.phonetic = in.bytes(phonetic);
        strings.push_back(std::move(string));
    }
    return strings;
}

} // namespace xls
