#pragma once

#include <QByteArray>
#include <deque>
#include <stdexcept>

// Taking a character from an empty input buffer.
class InputBufferEmpty : public std::runtime_error {
public:
    InputBufferEmpty() : std::runtime_error("The input buffer is empty") {}
};

// Characters of the serial line in order, each remembering when the read that brought it took
// place, so that a line can carry the arrival time of its last character however late it is
// looked at.
class StampedBuffer {
public:
    void append(const QByteArray& chars, double arrival);
    // The next character; throws InputBufferEmpty when none is waiting.
    char take();
    int waiting() const { return static_cast<int>(m_chars.size() - m_readPos); }
    // When the character last taken arrived; 0 before any was taken.
    double lastArrival() const { return m_lastArrival; }
    void clear();

private:
    struct Chunk {
        qsizetype end;
        double arrival;
    };
    QByteArray m_chars;
    qsizetype m_readPos = 0;
    std::deque<Chunk> m_chunks;
    double m_lastArrival = 0;
};
