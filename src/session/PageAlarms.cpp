#include "session/PageAlarms.h"

bool PageAlarms::raise(Kind kind, const QString& text) {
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
    if (!alarming())
        return alarms.clear(PageAlarms::Kind::RecordingFailed);
    const QString text = QString("%1 readings not recorded: %2").arg(m_failedInRow).arg(m_reason);
    return alarms.raise(PageAlarms::Kind::RecordingFailed, text);
}
