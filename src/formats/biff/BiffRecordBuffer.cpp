/*
 * Builds little-endian BIFF records in a growing byte vector. begin writes the type and a zero
 * length, the data methods append, and end patches in the real length. Draining hands the bytes to
 * a sink and moves the base, so position() keeps counting across drains.
 */
#include "formats/biff/BiffRecordBuffer.h"

#include "formats/biff/BiffRecordTypes.h"
#include "util/KandeloError.h"

#include <cstring>

namespace biff {

void RecordBuffer::begin(uint16_t type) {
    // Only one record may be open, because end patches the length at a single remembered start.
    if (m_open)
        throw KandeloError(
            QStringLiteral("BIFF record 0x%1 begun inside another").arg(type, 4, 16, QLatin1Char('0')));
    m_recordStart = m_bytes.size();
    m_open = true;
    u16(type);
    u16(0);
}

void RecordBuffer::end() {
    const size_t size = recordDataSize();
    if (size > size_t(maxRecordData))
        throw KandeloError(QStringLiteral("BIFF record too long: %1 bytes").arg(size));
    // Example: 20 data bytes write 0x14 then 0x00 after the two type bytes.
    m_bytes[m_recordStart + 2] = uint8_t(size);
    m_bytes[m_recordStart + 3] = uint8_t(size >> 8);
    m_open = false;
}

void RecordBuffer::u16(uint16_t value) {
    m_bytes.push_back(uint8_t(value));
    m_bytes.push_back(uint8_t(value >> 8));
}

void RecordBuffer::u32(uint32_t value) {
    u16(uint16_t(value));
    u16(uint16_t(value >> 16));
}

void RecordBuffer::f64(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    u32(uint32_t(bits));
    u32(uint32_t(bits >> 32));
}

void RecordBuffer::characters(const QString& text, qsizetype from, qsizetype count, bool compressed) {
    const char16_t* chars = reinterpret_cast<const char16_t*>(text.utf16()) + from;
    for (qsizetype i = 0; i < count; ++i) {
        // The compressed form keeps only the low byte, so it suits only text that fitsOneByte
        // accepts, as unicodeString checks.
        if (compressed)
            u8(uint8_t(chars[i]));
        else
            u16(uint16_t(chars[i]));
    }
}

void RecordBuffer::unicodeString(const QString& text, bool shortLength) {
    const bool compressed = fitsOneByte(text);
    if (shortLength)
        u8(uint8_t(text.size()));
    else
        u16(uint16_t(text.size()));
    // The option byte is 0 for one byte per character and 1 for two. The length above counts
    // UTF-16 code units.
    u8(compressed ? 0 : 1);
    characters(text, 0, text.size(), compressed);
}

void RecordBuffer::patchU32(uint64_t position, uint32_t value) {
    if (position < m_base || position + 4 > this->position())
        throw KandeloError(QStringLiteral("BIFF patch outside the buffered bytes"));
    // position is a stream position; subtracting the base gives its index among the bytes still
    // held.
    const size_t at = size_t(position - m_base);
    for (int i = 0; i < 4; ++i)
        m_bytes[at + i] = uint8_t(value >> (8 * i));
}

void RecordBuffer::drainTo(ByteSink& sink) {
    // Draining inside a record would remove the bytes whose length end() still has to patch.
    if (m_open)
        throw KandeloError(QStringLiteral("BIFF buffer drained inside a record"));
    if (!m_bytes.empty())
        sink.write(m_bytes.data(), m_bytes.size());
    m_base += m_bytes.size();
    m_bytes.clear();
}

bool fitsOneByte(const QString& text) {
    for (QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}

} // namespace biff
