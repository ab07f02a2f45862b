#pragma once

#include "life/LampLifeTracker.h"

#include <QMetaType>
#include <QVector>
#include <array>

// Readings of a data file handed from the thread that reads them to the page that shows them, with
// the lamps' life as it stands after them.
struct ReadingBatch {
    static constexpr int kLamps = LampLifeTracker::kLamps;

    QVector<double> times;
    std::array<QVector<double>, kLamps> values;
    LampLifeTracker life;
    // Readings read so far, this batch included.
    qint64 readingsDone = 0;
    // How far the first read of the file has come, 0 to 100; once it is done, 100.
    int percent = 0;

    int size() const { return static_cast<int>(times.size()); }
    // Room for rows readings, so that filling a batch of millions does not move it again and again.
    void reserve(int rows) {
        times.reserve(rows);
        for (QVector<double>& lamp : values)
            lamp.reserve(rows);
    }
};

Q_DECLARE_METATYPE(ReadingBatch)
