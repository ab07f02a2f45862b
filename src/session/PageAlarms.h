#pragma once

#include <QString>
#include <QStringList>
#include <map>

// The alarms a tester page has raised and not yet cleared, each with the text the operator reads.
// A page with any alarm shows its light red, a mark on its tab and a line in the status bar.
class PageAlarms {
public:
    // In the order their texts are listed.
    enum class Kind {
        LampFailed,
        InstrumentSilent,
        RecordingFailed,
        FallingBehind,
        ReadingsRejected,
        ServerUnreachable
    };

    // Both return whether anything the operator sees changed.
    bool raise(Kind kind, const QString& text);
    bool clear(Kind kind);

    bool isEmpty() const { return m_active.empty(); }
    bool isActive(Kind kind) const { return m_active.count(kind) != 0; }
    // The text of that alarm; empty when it is not raised.
    QString text(Kind kind) const {
        const auto found = m_active.find(kind);
        return found == m_active.end() ? QString() : found->second;
    }
    QStringList texts() const;
    // One status-bar line naming the tester, such as "Test Unit 2: ..."; empty without alarms.
    QString statusLine(const QString& testerName) const;

private:
    std::map<Kind, QString> m_active;
};

// Watches the rows a run records. A single failed row is dropped silently, as the reading path
// always has; from the second failed row in a row the run no longer records and must say so.
class RecordingWatch {
public:
    void rowFailed(const QString& reason);
    void rowRecorded();

    // Readings lost since the last row that was recorded.
    int failedInRow() const { return m_failedInRow; }
    bool alarming() const { return m_failedInRow >= 2; }
    // Raises or clears the recording alarm; returns whether the alarms changed.
    bool updateAlarms(PageAlarms& alarms) const;

private:
    int m_failedInRow = 0;
    QString m_reason;
};

// Watches the lines waiting between the port and the reading path during a run. Lines that wait
// longer than a few seconds mean the page falls behind the instrument; lines that could not be
// kept at all stay in the alarm until the next run starts.
class BacklogWatch {
public:
    static constexpr double kBehindSeconds = 3;

    // A run starts; dropped is what the port had dropped before it.
    void restart(qint64 dropped) { m_droppedBefore = dropped; }
    // waiting: lines waiting now; oldestWaitingSeconds: how long the oldest character has waited;
    // dropped: lines the port has dropped in all. Returns whether the alarms changed.
    bool updateAlarms(PageAlarms& alarms, qint64 waiting, double oldestWaitingSeconds, qint64 dropped) const;

private:
    qint64 m_droppedBefore = 0;
};
