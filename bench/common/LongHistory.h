#pragma once

#include "session/ChartReadings.h"

#include <QVector>
#include <algorithm>

namespace bench {

// The instrument's full line rate.
constexpr double kLineSeconds = 1 / 9.6;

// Gives every lamp `readings` readings from start at the full line rate, in batches as opening a
// file does; values drift slowly down with some noise, as a lamp's do.
inline void appendLongHistory(ChartReadings& shown, double start, qint64 readings) {
    constexpr int kBatch = 100000;
    constexpr double kSecond = 1.0 / 86400;
    QVector<double> xs, ys;
    for (qint64 at = 0; at < readings; at += kBatch) {
        xs.clear();
        ys.clear();
        for (qint64 i = at; i < std::min(readings, at + kBatch); ++i) {
            xs.append(start + i * kLineSeconds * kSecond);
            ys.append(1500 - 300.0 * i / readings + (i * 7919) % 400 / 10.0);
        }
        for (int lamp = 1; lamp <= ChartReadings::kLamps; ++lamp)
            shown.append(lamp, xs, ys);
    }
}

} // namespace bench
