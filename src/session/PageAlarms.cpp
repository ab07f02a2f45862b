/*
 * Keeps one text per alarm kind, listed in kind order, and reports whether a call changed what the
 * operator sees; the two watches turn failed rows and the port's backlog into raising or clearing
 * their alarm.
 */
#include "session/PageAlarms.h"

bool PageAlarms::raise(Kind kind, const QString& text) {
    // try_emplace leaves an existing entry alone, so a repeat with equal text changes nothing and
    // returns false.
    auto [position, added] = m_active.try_emplace(kind, text);
    if (added)
        return true;
    if (position->second == text)
        return false;
    position->second = text;
    return true;
}

bool PageAlarms::clear(Kind kind) {
    return m_active.erase(kind) != 0;
}

QStringList PageAlarms::texts() const {
    QStringList result;
    for (const auto& [kind, text] : m_active)
        result.append(text);
    return result;
}

QString PageAlarms::statusLine(const QString& testerName) const {
    if (m_active.empty())
        return QString();
    return testerName + ": " + texts().join("; ");
}

void RecordingWatch::rowFailed(const QString& reason) {
    ++m_failedInRow;
    // An engine message may span lines; the status bar shows one.
    m_reason = reason.simplified();
}

void RecordingWatch::rowRecorded() {
    m_failedInRow = 0;
    m_reason.clear();
}

bool RecordingWatch::updateAlarms(PageAlarms& alarms) const {
    // Below two failed rows in a row the alarm goes, which reports a change only if it was raised.
    if (!alarming())
        return alarms.clear(PageAlarms::Kind::RecordingFailed);
    const QString text = QString("%1 readings not recorded: %2").arg(m_failedInRow).arg(m_reason);
    return alarms.raise(PageAlarms::Kind::RecordingFailed, text);
}

bool BacklogWatch::updateAlarms(PageAlarms& alarms, qint64 waiting, double oldestWaitingSeconds,
                                qint64 dropped) const {
    // The port counts anew when it is opened again during the run.
    const qint64 droppedInRun = dropped >= m_droppedBefore ? dropped - m_droppedBefore : dropped;
    QString text;
    if (oldestWaitingSeconds > kBehindSeconds)
        text = QString("falling behind: %1 lines waiting").arg(waiting);
    // With 5 dropped before the run and 8 now, 3 were dropped in the run; a count of 2 after
    // reopening is below 5 and is taken whole.
    if (droppedInRun > 0) {
        const QString droppedText = QString("%1 lines dropped").arg(droppedInRun);
        text = text.isEmpty() ? "fell behind: " + droppedText : text + ", " + droppedText;
    }
    return text.isEmpty() ? alarms.clear(PageAlarms::Kind::FallingBehind)
                          : alarms.raise(PageAlarms::Kind::FallingBehind, text);
}
