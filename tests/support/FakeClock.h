#pragma once

#include "util/Clock.h"

// A clock the test sets.
class FakeClock final : public Clock {
public:
    double nowDays = 0;
    quint64 ticks = 0;
    double now() const override { return nowDays; }
    quint64 tickCount() const override { return ticks; }
};
