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

    // The present as a moment, for a thread that must not wait while taking it (a serial port's
    // reader stamps arrivals with it): safe on any thread and free of the process-wide locks of
    // local time, which a busy thread of low priority may hold for long. dayOf, called later on
    // any thread, turns it into the day count now() gave at that moment.
    virtual double moment() const { return now(); }
    virtual double dayOf(double moment) const { return moment; }
};

class SystemClock final : public Clock {
public:
    double now() const override;
    quint64 tickCount() const override;
    // Milliseconds since the epoch, UTC.
    double moment() const override;
    double dayOf(double moment) const override;
};
