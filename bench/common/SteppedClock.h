#pragma once

#include "util/Clock.h"

// A clock for simulated runs: date and elapsed time move only when the benchmark advances them,
// and always together.
class SteppedClock final : public Clock {
public:
    explicit SteppedClock(double startDay) : m_start(startDay) {}
    double now() const override { return m_start + m_ticks / 1000.0 / 86400; }
    quint64 tickCount() const override { return static_cast<quint64>(m_ticks); }
    void advance(double milliseconds) { m_ticks += milliseconds; }

private:
    double m_start;
    double m_ticks = 1000;
};
