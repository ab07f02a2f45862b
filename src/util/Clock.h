#pragma once

#include <QtGlobal>

// Wall clock and run clock in one seam, so tests can set the time.
class Clock {
public:
    virtual ~Clock() = default;
    // Current local date-time as a day count (see DateTime).
    virtual double now() const = 0;
    // Monotonic milliseconds; never wraps in the life of a run.
    virtual quint64 tickCount() const = 0;
};

class SystemClock final : public Clock {
public:
    double now() const override;
    quint64 tickCount() const override;
};
