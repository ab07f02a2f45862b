#include "life/LampStateText.h"

#include "util/DateTime.h"

#include <algorithm>
#include <cmath>

namespace LampStateText {

namespace {
const QString kMinuteFormat = QStringLiteral("yyyy-MM-dd hh:mm");

QString failedAtText(const LampLife& life) {
    return DateTime::formatTime(life.failedAt.value_or(0), kMinuteFormat);
}
} // namespace

QString hoursText(double seconds) {
    return QString::number(seconds / 3600.0, 'f', 1);
}

QString durationText(double seconds) {
    if (!(seconds < 10 * 3600.0 - 30)) // what would round to ten hours or more; NaN too
        return hoursText(seconds) + " h";
    const long long wholeSeconds = std::llround(std::max(seconds, 0.0));
    if (wholeSeconds < 60)
        return QString("%1 s").arg(wholeSeconds);
    const long long minutes = (wholeSeconds + 30) / 60;
    if (minutes < 60)
        return QString("%1 min").arg(minutes);
    return QString("%1 h %2 min").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString stateWord(LampState state) {
    switch (state) {
    case LampState::Burning:
        return QStringLiteral("burning");
    case LampState::Failed:
        return QStringLiteral("failed");
    case LampState::NotFitted:
        break;
    }
    return QStringLiteral("not fitted");
}

QString stateLine(const LampLife& life) {
    switch (life.state) {
    case LampState::Failed:
        return QString("FAILED %1 after %2")
            .arg(failedAtText(life), durationText(life.lifeSeconds.value_or(0)));
    case LampState::Burning:
        // A running count changes its text once a minute, not every second: each change of the
        // five lamps' texts is a change assistive technology hears of, and one each second
        // drowned the alarm's announcement.
        return QString("burning %1")
            .arg(life.burnSeconds < 60 ? QStringLiteral("under 1 min") : durationText(life.burnSeconds));
    case LampState::NotFitted:
        break;
    }
    return stateWord(LampState::NotFitted);
}

QString failureAlarm(int channel, const QString& serialNumber, const LampLife& life) {
    const QString serial = serialNumber.trimmed().isEmpty() ? QStringLiteral("no SN")
                                                            : QStringLiteral("SN ") + serialNumber.trimmed();
    return QString("Lamp %1 (%2) failed at %3 after %4")
        .arg(channel)
        .arg(serial, failedAtText(life), durationText(life.lifeSeconds.value_or(0)));
}

QString silenceAlarm(double silenceSeconds) {
    return QString("instrument silent for more than %1 s").arg(silenceSeconds);
}

} // namespace LampStateText
