#include "util/Clock.h"

#include "util/DateTime.h"

#include <chrono>

double SystemClock::now() const {
    return DateTime::fromQDateTime(QDateTime::currentDateTime());
}

quint64 SystemClock::tickCount() const {
    using namespace std::chrono;
    return static_cast<quint64>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

double SystemClock::moment() const {
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch());
}

double SystemClock::dayOf(double moment) const {
    return DateTime::fromQDateTime(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(moment)));
}
