#include "acquisition/StampedBuffer.h"

#include <utility>

namespace {

// A buffer that is never emptied (its taker always behind) lets go of what was taken once that
// much has piled up, so it holds no more than what waits plus this.
constexpr qint64 kTakenKept = 64 * 1024;

} // namespace

void StampedBuffer::append(const QByteArray& chars, double arrival) {
    if (chars.isEmpty())
        return;
    if (m_readPos - m_base > kTakenKept && m_readPos - m_base > m_end - m_readPos) {
        m_chars.remove(0, m_readPos - m_base);
        m_base = m_readPos;
    }
    m_chars.append(chars);
    m_end += chars.size();
    m_chunks.push_back(Chunk{m_end, arrival});
}

char StampedBuffer::take() {
    if (m_readPos >= m_end)
        throw InputBufferEmpty();
    while (m_chunks.front().end <= m_readPos)
        m_chunks.pop_front();
    m_lastArrival = m_chunks.front().arrival;
    const char c = m_chars[m_readPos - m_base];
    ++m_readPos;
    ++m_taken.chars;
    if (c == '\r')
        ++m_taken.lineEnds;
    // Emptied, it starts over, so it never holds more than what was announced since.
    if (m_readPos == m_end) {
        m_chars.clear();
        m_chunks.clear();
        m_base = m_readPos;
    }
    return c;
}

double StampedBuffer::oldestWaitingArrival() const {
    for (const Chunk& chunk : m_chunks) {
        if (chunk.end > m_readPos)
            return chunk.arrival;
    }
    return 0;
}

StampedBuffer::Taken StampedBuffer::takeTakenCount() {
    return std::exchange(m_taken, Taken{});
}

void StampedBuffer::clear() {
    m_chars.clear();
    m_chunks.clear();
    m_base = m_readPos = m_end = 0;
    m_taken = Taken{};
}
