#pragma once

#include "util/Clock.h"

#include <atomic>

// A clock the test sets; a serial port's reader thread may read it meanwhile.
class FakeClock final : public Clock {
public:
    std::atomic<double> nowDays = 0;
    std::atomic<quint64> ticks = 0;
    double now() const override { return nowDays; }
    quint64 tickCount() const override { return ticks; }
};
