/*
 * Turns the batches a page reads from a followed file into what its displays and alarms show.
 * Batches taken before begin() feed the lamps' life through takeLife and keep the newest reading
 * and elapsed time without sending them. begin() sends what was kept and starts the 250 ms check;
 * after that, each batch goes through takeFollowedLife and is sent at once. The silence check runs
 * on the timer, on each setReachable and setRecording call, and on each batch taken while
 * following. end() stops it, clears the InstrumentSilent alarm and acknowledges lamp failures.
 */
#include "session/FollowedRecording.h"

#include "acquisition/ReadingDecoder.h"
#include "life/LampStateText.h"
#include "session/ReadingBatch.h"
#include "util/Clock.h"
#include "util/DateTime.h"
#include "util/StringHelpers.h"

#include <QLocale>
#include <QTimer>
#include <cmath>
#include <limits>

FollowedRecording::FollowedRecording(TesterSession& session, QObject* parent)
    : QObject(parent), m_session(session), m_checkTimer(new QTimer(this)) {
    m_checkTimer->setInterval(kCheckMs);
    connect(m_checkTimer, &QTimer::timeout, this, &FollowedRecording::checkSilence);
}

QString FollowedRecording::displayText(double value) {
    const QChar point = QLocale().decimalPoint().at(0);
    const double whole = std::round(value);
    // The recorders store the instrument's whole numbers; another program's file may hold tenths.
    if (whole == value && std::abs(whole) <= std::numeric_limits<qint32>::max())
        return ReadingDecoder::valueText(static_cast<qint32>(whole), point);
    return QLocale().toString(value, 'f', 1);
}

void FollowedRecording::take(const ReadingBatch& batch) {
    if (m_following)
        m_session.takeFollowedLife(batch.life);
    else
        m_session.takeLife(batch.life);
    // An empty batch still carries the lamps' life, which is why that life is taken above first.
    if (batch.size() == 0)
        return;
    ShownReading newest;
    const int last = batch.size() - 1;
    newest.lamps = ReadingBatch::kLamps;
    newest.time = batch.times[last];
    newest.plotted = true;
    for (int lamp = 0; lamp < ReadingBatch::kLamps; ++lamp) {
        newest.values[lamp] = batch.values[lamp][last];
        newest.texts[lamp] = displayText(newest.values[lamp]);
    }
    m_newest = newest;
    const LampLifeTracker& life = batch.life;
    if (life.readingCount() > 0)
        m_elapsed = formatElapsed(std::llround((life.newestTime() - life.runStart()) / DateTime::kSecond));
    if (!m_following)
        return;
    m_lastNewTicks = m_session.clock().tickCount();
    emit newestChanged(*m_newest);
    if (!m_elapsed.isEmpty())
        emit elapsedChanged(m_elapsed);
    checkSilence();
}

void FollowedRecording::begin() {
    m_following = true;
    m_lastNewTicks = m_session.clock().tickCount();
    if (m_newest)
        emit newestChanged(*m_newest);
    if (!m_elapsed.isEmpty())
        emit elapsedChanged(m_elapsed);
    m_checkTimer->start();
}

void FollowedRecording::setReachable(bool reachable) {
    // The time the server was away says nothing of the instrument.
    if (reachable && !m_reachable)
        m_lastNewTicks = m_session.clock().tickCount();
    m_reachable = reachable;
    checkSilence();
}

void FollowedRecording::setRecording(bool recording) {
    // A run seen beginning has had no time yet to fall silent.
    if (recording && !m_recording)
        m_lastNewTicks = m_session.clock().tickCount();
    m_recording = recording;
    checkSilence();
}

void FollowedRecording::end() {
    m_following = false;
    m_checkTimer->stop();
    m_session.setAlarm(PageAlarms::Kind::InstrumentSilent, QString());
    m_session.acknowledgeLampFailures();
}

void FollowedRecording::checkSilence() {
    const quint64 now = m_session.clock().tickCount();
    const double silenceMs = m_session.lifeSettings().silence * 1000.0;
    // The now > m_lastNewTicks test keeps the unsigned subtraction from wrapping. With Silence 60,
    // a last new reading at tick 1000 and now at 62000, the 61000 ms exceed 60000 and the alarm is
    // raised.
    const bool silent = m_following && m_reachable && m_recording && now > m_lastNewTicks &&
                        static_cast<double>(now - m_lastNewTicks) > silenceMs;
    m_session.setAlarm(PageAlarms::Kind::InstrumentSilent,
                       silent ? LampStateText::silenceAlarm(m_session.lifeSettings().silence) : QString());
}
