#pragma once

#include "life/LifeSettings.h"

#include <array>
#include <optional>

#include <QString>

enum class LampState { NotFitted, Burning, Failed };

// What is known of one lamp after the readings so far. Times are date-time day numbers, durations
// seconds.
struct LampLife {
    LampState state = LampState::NotFitted;
    double burnSeconds = 0;
    std::optional<double> failedAt;    // time of the first reading of the failing stretch
    std::optional<double> lifeSeconds; // burn time up to that reading
};

// Follows the five lamps of a tester through its readings, given in time order one at a time.
// Each lamp keeps a few numbers, whatever the number of readings, and a reading allocates nothing,
// so a running page and a file of millions of readings use the same code.
//
// Burn time adds each step t(i+1) - t(i) for which the lamp burned at reading i, when the step is
// at most Gap: pauses between runs and silent instruments do not count. A failure is the first
// stretch of readings below Threshold (or without a value) after the lamp has burned once, from
// the moment that stretch has lasted Settle seconds; its length counts steps within Gap only, as
// burn time does, so a short dip on either side of a pause is no failure. A failed lamp that
// burns again stays failed.
class LampLifeTracker {
public:
    static constexpr int kLamps = 5;
    using Values = std::array<std::optional<double>, kLamps>;

    explicit LampLifeTracker(const LifeSettings& settings = {});

    // One reading: its time and the five values (empty: NULL, which does not burn). A time before
    // the previous one counts as a step of zero.
    void addReading(double time, const Values& values);
    // Channel 1 to 5.
    LampLife lamp(int channel) const;
    long readingCount() const { return m_readings; }
    // The time of the newest reading so far.
    double newestTime() const { return m_previousTime; }
    // The time of the first reading after the last pause longer than Gap (or of the first reading):
    // where the run that is going on, or that ended last, began.
    double runStart() const { return m_runStart; }

private:
    struct Channel {
        bool everBurned = false;
        bool burningBefore = false;
        double burnSeconds = 0;
        bool inStretch = false;
        double stretchStart = 0;
        double stretchSeconds = 0;
        double burnAtStretchStart = 0;
        bool failed = false;
        double failedAt = 0;
        double lifeSeconds = 0;
    };

    void addValue(Channel& channel, double stepSeconds, bool countedStep, double time,
                  const std::optional<double>& value) const;

    LifeSettings m_settings;
    std::array<Channel, kLamps> m_channels{};
    double m_previousTime = 0;
    double m_runStart = 0;
    long m_readings = 0;
};
