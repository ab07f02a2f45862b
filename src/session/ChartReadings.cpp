/*
 * Keeps each lamp's newest readings in a vector. Once the vector reaches the recent limit, it is
 * sorted by time if needed and its older half is folded into the lamp's ReadingSummary, and the
 * lamp gets a new epoch. add and append both go through take, which updates the count and X range
 * and notes any reading that arrives out of order, so foldOldest sorts only when needed. Clearing
 * replaces a lamp with a fresh one and also gives it a new epoch.
 */
#include "session/ChartReadings.h"

#include <algorithm>

ChartReadings::~ChartReadings() = default;

void ChartReadings::add(int lamp, double x, double y) {
    Lamp& readings = m_lamps[lamp - 1];
    take(readings, x, y);
    // Checked after taking the reading, so with the default limit of 32768 the vector reaches
    // 32768, folds 16384 and keeps the newest 16384.
    if (static_cast<int>(readings.recent.size()) >= m_recentLimit)
        foldOldest(readings);
}

void ChartReadings::take(Lamp& readings, double x, double y) {
    if (readings.count == 0) {
        readings.maxX = x;
        readings.minX = x;
    } else {
        readings.maxX = std::max(readings.maxX, x);
        readings.minX = std::min(readings.minX, x);
    }
    // A single reading earlier than the last one marks the whole vector unordered until the next
    // fold sorts it.
    if (!readings.recent.empty() && x < readings.recent.back().key)
        readings.recentOrdered = false;
    readings.recent.push_back({x, y});
    ++readings.count;
}

void ChartReadings::append(int lamp, const QVector<double>& xs, const QVector<double>& ys) {
    Lamp& readings = m_lamps[lamp - 1];
    // Folding as the readings come keeps a whole file handed over at once from standing in memory
    // twice.
    for (qsizetype n = 0; n < xs.size(); ++n) {
        take(readings, xs[n], ys[n]);
        if (static_cast<int>(readings.recent.size()) >= m_recentLimit)
            foldOldest(readings);
    }
}

void ChartReadings::foldOldest(Lamp& readings) {
    auto earlier = [](const ReadingPoint& a, const ReadingPoint& b) { return a.key < b.key; };
    if (!readings.recentOrdered) {
        // Stable, so readings sharing an X keep the order they came in.
        std::stable_sort(readings.recent.begin(), readings.recent.end(), earlier);
        readings.recentOrdered = true;
    }
    // For 32768 recent readings, half points at index 16384: the oldest 16384 are folded.
    const auto half = readings.recent.begin() + static_cast<std::ptrdiff_t>(readings.recent.size() / 2);
    if (!readings.older)
        readings.older = std::make_unique<ReadingSummary>(m_summaryLimits, m_cacheCloser);
    // The oldest half is copied out for the summary before it is erased from the recent readings.
    readings.older->fold(std::vector<ReadingPoint>(readings.recent.begin(), half));
    readings.recent.erase(readings.recent.begin(), half);
    // The epoch comes from one counter shared by all lamps, so no lamp sees the same value twice
    // after a fold or a clear.
    readings.epoch = ++m_epochs;
}

void ChartReadings::clear(int lamp) {
    m_lamps[lamp - 1] = Lamp();
    // A fresh Lamp starts at epoch 0, which a view may already have seen; taking a new counter
    // value makes sure the epoch changes.
    m_lamps[lamp - 1].epoch = ++m_epochs;
}

void ChartReadings::clear() {
    for (int lamp = 1; lamp <= kLamps; ++lamp)
        clear(lamp);
}

std::optional<std::pair<double, double>> ChartReadings::timeSpan() const {
    std::optional<std::pair<double, double>> span;
    for (const Lamp& readings : m_lamps) {
        if (readings.count == 0)
            continue;
        // The first lamp with readings seeds the span; the min and max after it then change
        // nothing for that lamp.
        if (!span)
            span.emplace(readings.minX, readings.maxX);
        span->first = std::min(span->first, readings.minX);
        span->second = std::max(span->second, readings.maxX);
    }
    return span;
}

qint64 ChartReadings::heldPoints(int lamp) const {
    const Lamp& readings = lampAt(lamp);
    // A bucket keeps four readings.
    constexpr qint64 kPointsPerBucket = 4;
    return static_cast<qint64>(readings.recent.size()) +
           (readings.older ? kPointsPerBucket * readings.older->bucketCount() : 0);
}

void ChartReadings::setLimits(int recentReadings, const ReadingSummary::Limits& limits) {
    // At least 2, so that size / 2 in foldOldest is never 0 and a fold always removes readings.
    m_recentLimit = std::max(recentReadings, 2);
    m_summaryLimits = limits;
}

QString ChartReadings::cacheFileName(int lamp) const {
    const Lamp& readings = lampAt(lamp);
    return readings.older ? readings.older->cacheFileName() : QString();
}

qint64 ChartReadings::cacheBytes() const {
    qint64 bytes = 0;
    for (const Lamp& readings : m_lamps)
        bytes += readings.older ? readings.older->cacheBytes() : 0;
    return bytes;
}
