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
