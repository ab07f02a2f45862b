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
    // What was taken since the last look: characters, and line ends among them.
    struct Taken {
        qint64 chars = 0;
        qint64 lineEnds = 0;
    };

    void append(const QByteArray& chars, double arrival);
    // The next character; throws InputBufferEmpty when none is waiting.
    char take();
    int waiting() const { return static_cast<int>(m_end - m_readPos); }
    // When the character last taken arrived; 0 before any was taken.
    double lastArrival() const { return m_lastArrival; }
    // When the oldest character still waiting arrived; 0 when none waits.
    double oldestWaitingArrival() const;
    // What was taken since the last call.
    Taken takeTakenCount();
    void clear();

private:
    struct Chunk {
        qint64 end; // position in the stream of characters, past the chunk's last one
        double arrival;
    };
    // Characters from position m_base of the stream on; the ones before m_readPos were taken.
    QByteArray m_chars;
    qint64 m_base = 0;
    qint64 m_readPos = 0;
    qint64 m_end = 0;
    std::deque<Chunk> m_chunks;
    double m_lastArrival = 0;
    Taken m_taken;
};
