#pragma once

#include <QString>

// Gathers the characters of the serial line into instrument lines. A line ends at a carriage
// return; only a line of exactly lineLength characters is handed on, anything else is dropped.
// A line feed is an ordinary character, so CR LF endings make every later line one too long.
class LineAssembler {
public:
    static constexpr int kLineLength = 24;
    // Past this the characters of an unended line are not kept; such a line is dropped at its
    // carriage return anyway, so only memory is saved.
    static constexpr int kMaxPending = 4096;

    enum class Result { Pending, LineEnded };

    // Adds one character. LineEnded means a carriage return arrived; completedLine() then holds
    // the line when it had the right length, or is empty.
    Result feed(QChar c);
    const QString& completedLine() const { return m_completed; }

    // The part of a line gathered so far is lost (the port had nothing to give, or a line failed).
    void discardPending() { m_pending.clear(); }
    const QString& pending() const { return m_pending; }

private:
    QString m_pending;
    QString m_completed;
};
