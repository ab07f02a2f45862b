#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace biff {

// Where finished bytes of a stream go.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void write(const uint8_t* data, size_t size) = 0;
};

// BIFF records built in memory, little endian, with the stream position of every byte known:
// the buffer starts at `basePosition` of its stream and can be drained into a sink piece by piece.
class RecordBuffer {
public:
    explicit RecordBuffer(uint64_t basePosition = 0) : m_base(basePosition) {}

    void begin(uint16_t type);
    // Closes the open record; throws KandeloError when its data exceeds one record.
    void end();
    // Data bytes of the open record so far.
    size_t recordDataSize() const { return m_bytes.size() - m_recordStart - 4; }

    void u8(uint8_t value) { m_bytes.push_back(value); }
    void u16(uint16_t value);
    void u32(uint32_t value);
    void f64(double value);
    void raw(const uint8_t* data, size_t size) { m_bytes.insert(m_bytes.end(), data, data + size); }
    // Characters of `text` from `from` on, `count` of them, one byte each or two.
    void characters(const QString& text, qsizetype from, qsizetype count, bool compressed);
    // A string with an 8-bit (short) or 16-bit length and the option byte, not split.
    void unicodeString(const QString& text, bool shortLength);

    // Stream position of the next byte written.
    uint64_t position() const { return m_base + m_bytes.size(); }
    // Overwrites four bytes written earlier and not yet drained.
    void patchU32(uint64_t position, uint32_t value);

    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    void drainTo(ByteSink& sink);
    // Forgets every byte; the next one is at `basePosition`.
    void reset(uint64_t basePosition) {
        m_bytes.clear();
        m_base = basePosition;
        m_open = false;
    }

private:
    std::vector<uint8_t> m_bytes;
    uint64_t m_base;
    size_t m_recordStart = 0;
    bool m_open = false;
};

// True when every character fits in one byte, so a string can be stored compressed.
bool fitsOneByte(const QString& text);

} // namespace biff
