/*
 * Carries out the tracker's per-reading update. `addReading` works out the step since the previous
 * reading and whether it lies within Gap, then hands both to `addValue` for each lamp before
 * moving the run start and newest time on. `lamp` turns a channel's counters into a LampLife.
 */
#include "life/LampLifeTracker.h"

#include "util/DateTime.h"

#include <algorithm>

namespace {
// Day numbers near 46000 carry about a microsecond of rounding, and readings are timed to the
// millisecond: a step or stretch within a millisecond of Gap or Settle counts as equal to it.
constexpr double kTimeTolerance = 0.001;
} // namespace

LampLifeTracker::LampLifeTracker(const LifeSettings& settings) : m_settings(settings) {}

void LampLifeTracker::addReading(double time, const Values& values) {
    // The first reading has no step. A time earlier than the previous one gives zero rather than a
    // negative step. Dividing by DateTime::kSecond turns day numbers into seconds.
    const double stepSeconds =
        m_readings == 0 ? 0 : std::max(0.0, (time - m_previousTime) / DateTime::kSecond);
    // With Gap 10, a step of 10.0005 s still counts, but 10.002 s does not.
    const bool countedStep = m_readings > 0 && stepSeconds <= m_settings.gap + kTimeTolerance;
    for (int lamp = 0; lamp < kLamps; ++lamp)
        addValue(m_channels[lamp], stepSeconds, countedStep, time, values[lamp]);
    if (!countedStep)
        m_runStart = time;
    // The newest time never moves backwards.
    m_previousTime = std::max(time, m_readings == 0 ? time : m_previousTime);
    ++m_readings;
}

void LampLifeTracker::addValue(Channel& channel, double stepSeconds, bool countedStep, double time,
                               const std::optional<double>& value) const {
    // Credits the step to the lamp that burned at the previous reading, before this reading's
    // value is looked at.
    if (countedStep && channel.burningBefore)
        channel.burnSeconds += stepSeconds;
    const bool burning = value.has_value() && *value >= m_settings.threshold;
    if (burning) {
        channel.everBurned = true;
        channel.inStretch = false;
    } else if (channel.everBurned && !channel.failed) {
        // A stretch's first reading opens it with length zero. A later step beyond Gap adds
        // nothing but does not end the stretch.
        if (!channel.inStretch) {
            channel.inStretch = true;
            channel.stretchStart = time;
            channel.stretchSeconds = 0;
            channel.burnAtStretchStart = channel.burnSeconds;
        } else if (countedStep) {
            channel.stretchSeconds += stepSeconds;
        }
        // With Settle 60 and readings every 10 s below Threshold, the sixth step after the
        // stretch's first reading reaches 60 and the lamp fails. Its life includes the step into
        // that first reading.
        if (channel.stretchSeconds >= m_settings.settle - kTimeTolerance) {
            channel.failed = true;
            channel.failedAt = channel.stretchStart;
            channel.lifeSeconds = channel.burnAtStretchStart;
        }
    }
    channel.burningBefore = burning;
}

LampLife LampLifeTracker::lamp(int channel) const {
    // at() throws for a channel outside 1 to 5.
    const Channel& state = m_channels.at(channel - 1);
    LampLife life;
    life.burnSeconds = state.burnSeconds;
    if (state.failed) {
        life.state = LampState::Failed;
        life.failedAt = state.failedAt;
        life.lifeSeconds = state.lifeSeconds;
    } else {
        life.state = state.everBurned ? LampState::Burning : LampState::NotFitted;
    }
    return life;
}
