#include "cli/RecordSession.h"

#include "life/LampStateText.h"
#include "tester/ReadingDecoder.h"

#include <QDateTime>

namespace {
// Operators and their scripts watch for these.
const char* const kLampFailedAlarm = "ALARM lamp %1 failed";
const char* const kSilenceAlarm = "ALARM instrument silent for more than %1 s";
const char* const kStatusLine = "recorded %1, waiting %2, bad lines %3, lamps: %4";
} // namespace

RecordSession::RecordSession(JournalingRecorder& recorder, const LifeSettings& settings, const Clock& clock,
                             std::FILE* out)
    : m_recorder(recorder), m_settings(settings), m_clock(clock), m_out(out), m_tracker(settings) {
    m_lastLineTick = m_lastStatusTick = m_clock.tickCount();
}

void RecordSession::print(const QString& text) {
    const QString stamp = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss");
    std::fputs(QString("%1 %2\n").arg(stamp, text).toLocal8Bit().constData(), m_out);
    std::fflush(m_out);
}

void RecordSession::feed(const QByteArray& characters) {
    for (const char c : characters) {
        if (m_assembler.feed(QChar::fromLatin1(c)) != LineAssembler::Result::LineEnded)
            continue;
        m_lastLineTick = m_clock.tickCount();
        m_silenceAlarmed = false;
        if (m_assembler.completedLine().isEmpty())
            ++m_badLines;
        else
            onLine(m_assembler.completedLine());
    }
}

void RecordSession::onLine(const QString& line) {
    const auto values = ReadingDecoder::recordableValues(line);
    if (!values) {
        ++m_badLines;
        return;
    }
    const double time = m_clock.now();
    std::array<QString, LampLifeTracker::kLamps> texts;
    LampLifeTracker::Values lifeValues;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        texts[i] = ReadingDecoder::valueText((*values)[i], '.');
        lifeValues[i] = (*values)[i];
    }
    m_recorder.appendReading(time, texts);
    m_tracker.addReading(time, lifeValues);
    for (int channel = 1; channel <= LampLifeTracker::kLamps; ++channel) {
        const LampState state = m_tracker.lamp(channel).state;
        if (state == LampState::Failed && m_states[channel - 1] != LampState::Failed)
            print(QString(kLampFailedAlarm).arg(channel));
        m_states[channel - 1] = state;
    }
}

void RecordSession::tick(int statusSeconds) {
    const quint64 now = m_clock.tickCount();
    if (!m_silenceAlarmed && now - m_lastLineTick > m_settings.silence * 1000) {
        print(QString(kSilenceAlarm).arg(m_settings.silence));
        m_silenceAlarmed = true;
    }
    const RecorderStatus status = m_recorder.status();
    noticeReachability(status);
    if (now - m_lastStatusTick >= static_cast<quint64>(statusSeconds) * 1000) {
        m_lastStatusTick = now;
        printStatus(status);
    }
}

void RecordSession::noticeReachability(const RecorderStatus& status) {
    if (status.reachable == m_reachable)
        return;
    m_reachable = status.reachable;
    print(m_reachable ? status.waitingNotice() : status.waitingNotice() + ": " + status.problem.simplified());
}

void RecordSession::printStatus() {
    const RecorderStatus status = m_recorder.status();
    // The notice comes first, from the same look at the recorder, so a status line never
    // contradicts the last notice, also in the line printed at the end of a run.
    noticeReachability(status);
    printStatus(status);
}

void RecordSession::printStatus(const RecorderStatus& status) {
    QStringList lamps;
    for (int channel = 1; channel <= LampLifeTracker::kLamps; ++channel)
        lamps << QString("%1 %2").arg(channel).arg(LampStateText::stateWord(m_tracker.lamp(channel).state));
    QString line =
        QString(kStatusLine).arg(status.recorded).arg(status.waiting).arg(m_badLines).arg(lamps.join(", "));
    if (!status.reachable)
        line += ", server unreachable";
    print(line);
}
