/*
 * Builds the workbook's shared string table and writes it as SST, CONTINUE and EXTSST records.
 * `add` reuses an existing index for plain text and counts one reference per call. `append` keeps
 * a workbook's strings in their own order and stores their formatting runs and phonetic bytes by
 * index. `write` lays out the strings and opens a CONTINUE record whenever the next string's
 * header and first character would not fit. It notes where the first string of each bucket starts,
 * and EXTSST lists those places afterwards.
 */
#include "formats/biff/BiffSharedStrings.h"

#include "formats/biff/BiffRecordTypes.h"

#include "util/KandeloError.h"

#include <algorithm>

namespace biff {

namespace {

// The type and length fields before a record's data, added so an EXTSST offset counts from the
// start of the record.
constexpr int recordHeaderSize = 4;
// EXTSST keeps at most this many buckets, each of at least eight strings.
constexpr size_t maxBuckets = 128;
constexpr size_t minBucketSize = 8;
constexpr qsizetype maxTextLength = 32767;

} // namespace

namespace {

// QString::size counts UTF-16 code units, so the limit is in those units, and it keeps the 16-bit
// length field in range.
void checkLength(const QString& text) {
    if (text.size() > maxTextLength)
        throw KandeloError(
            QStringLiteral("A .xls text cell holds at most 32,767 characters, not %1").arg(text.size()));
}

// Bytes that may split anywhere between records, `unit` bytes at a time, with no option byte.
void writeSplittable(RecordBuffer& out, const std::vector<uint8_t>& bytes, size_t unit) {
    size_t written = 0;
    while (written < bytes.size()) {
        // Rounds down to whole units so a four-byte run never splits: with 10 bytes left and unit
        // 4, room is 8. When fewer than `unit` bytes are left, room is 0 and a CONTINUE begins.
        const size_t room = (size_t(maxRecordData) - out.recordDataSize()) / unit * unit;
        if (room == 0) {
            out.end();
            out.begin(record::Continue);
            continue;
        }
        const size_t count = std::min(room, bytes.size() - written);
        out.raw(bytes.data() + written, count);
        written += count;
    }
}

} // namespace

uint32_t SharedStrings::append(const QString& text, Formatting formatting) {
    checkLength(text);
    const auto index = uint32_t(m_strings.size());
    m_strings.push_back(text);
    // Formatted strings never enter m_index, so `add` never hands out their index for plain text.
    // For duplicate plain text, only the first index is kept.
    if (!formatting.runs.empty() || !formatting.phonetic.empty())
        m_formatting.emplace(index, std::move(formatting));
    else if (!m_index.contains(text))
        m_index.insert(text, index);
    return index;
}

const SharedStrings::Formatting* SharedStrings::formattingOf(size_t index) const {
    auto found = m_formatting.find(index);
    return found == m_formatting.end() ? nullptr : &found->second;
}

uint32_t SharedStrings::add(const QString& text) {
    checkLength(text);
    // Counted whether the text is new or found.
    ++m_references;
    const auto found = m_index.constFind(text);
    if (found != m_index.constEnd())
        return found.value();
    const auto index = uint32_t(m_strings.size());
    m_index.insert(text, index);
    m_strings.push_back(text);
    return index;
}

void SharedStrings::writeString(RecordBuffer& out, const QString& text, const Formatting* formatting) const {
    const bool compressed = fitsOneByte(text);
    const size_t charSize = compressed ? 1 : 2;
    const bool runs = formatting && !formatting->runs.empty();
    const bool phonetic = formatting && !formatting->phonetic.empty();
    out.u16(uint16_t(text.size()));
    // Option bits: 0x01 two-byte characters, 0x04 phonetic block follows, 0x08 run count and runs
    // follow.
    out.u8(uint8_t((compressed ? 0 : 1) | (phonetic ? 0x04 : 0) | (runs ? 0x08 : 0)));
    if (runs)
        out.u16(uint16_t(formatting->runs.size() / 4));
    if (phonetic)
        out.u32(uint32_t(formatting->phonetic.size()));
    qsizetype written = 0;
    while (written < text.size()) {
        // Whole characters only: 5 bytes left with two-byte characters gives room 2, and the odd
        // byte stays unused.
        const size_t room = (size_t(maxRecordData) - out.recordDataSize()) / charSize;
        if (room == 0) {
            out.end();
            out.begin(record::Continue);
            // A continued string's option byte repeats only the character-size bit.
            out.u8(compressed ? 0 : 1);
            continue;
        }
        const qsizetype count = std::min<qsizetype>(qsizetype(room), text.size() - written);
        out.characters(text, written, count, compressed);
        written += count;
    }
    if (runs)
        writeSplittable(out, formatting->runs, 4);
    if (phonetic)
        writeSplittable(out, formatting->phonetic, 1);
}

void SharedStrings::write(RecordBuffer& out) const {
    // Rounds up so at most 128 buckets are needed, with at least eight strings each: 2000 strings
    // give 16, and 100 strings give 8.
    const size_t bucketSize = std::max(minBucketSize, (m_strings.size() + maxBuckets - 1) / maxBuckets);
    std::vector<Bucket> buckets;
    out.begin(record::Sst);
    out.u32(m_references);
    out.u32(uint32_t(m_strings.size()));
    for (size_t i = 0; i < m_strings.size(); ++i) {
        const QString& text = m_strings[i];
        const Formatting* formatting = formattingOf(i);
        // The header and the first character stay together in one record.
        const size_t header = 3 + (formatting && !formatting->runs.empty() ? 2 : 0) +
                              (formatting && !formatting->phonetic.empty() ? 4 : 0);
        // An empty string has no first character to keep with its header.
        const size_t headerAndFirst = header + (text.isEmpty() ? 0 : (fitsOneByte(text) ? 1 : 2));
        if (out.recordDataSize() + headerAndFirst > size_t(maxRecordData)) {
            out.end();
            out.begin(record::Continue);
        }
        // Taken after any record switch, so the entry points at the string's own header.
        if (i % bucketSize == 0)
            buckets.push_back({out.position(), uint16_t(out.recordDataSize() + recordHeaderSize)});
        writeString(out, text, formatting);
    }
    out.end();

    out.begin(record::ExtSst);
    out.u16(uint16_t(bucketSize));
    for (const Bucket& bucket : buckets) {
        out.u32(uint32_t(bucket.streamPosition));
        out.u16(bucket.offsetInRecord);
        // Reserved field, written as zero.
        out.u16(0);
    }
    out.end();
}

} // namespace biff
