#include "acquisition/StampedBuffer.h"

void StampedBuffer::append(const QByteArray& chars, double arrival) {
    if (chars.isEmpty())
        return;
    m_chars.append(chars);
    m_chunks.push_back(Chunk{m_chars.size(), arrival});
}

char StampedBuffer::take() {
    if (m_readPos >= m_chars.size())
        throw InputBufferEmpty();
    while (m_chunks.front().end <= m_readPos)
        m_chunks.pop_front();
    m_lastArrival = m_chunks.front().arrival;
    const char c = m_chars[m_readPos++];
    // Emptied, it starts over, so it never holds more than what was announced since.
    if (m_readPos == m_chars.size())
        clear();
    return c;
}

void StampedBuffer::clear() {
    m_chars.clear();
    m_chunks.clear();
    m_readPos = 0;
}
