#pragma once

#include "util/Clock.h"
#include "util/DateTime.h"

#include <cmath>

// A clock for simulated runs: date and elapsed time move only when the benchmark advances them,
// and always together.
class SteppedClock final : public Clock {
public:
    explicit SteppedClock(double startDay) : m_start(startDay) {}
    // At whole milliseconds, as the system clock gives them.
    double now() const override {
        return DateTime::fromMilliseconds(std::llround(m_start * 86400000.0) + std::llround(m_ticks));
    }
    quint64 tickCount() const override { return static_cast<quint64>(m_ticks); }
    void advance(double milliseconds) { m_ticks += milliseconds; }

private:
    double m_start;
    double m_ticks = 1000;
};
