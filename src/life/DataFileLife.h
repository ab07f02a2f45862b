#pragma once

#include "life/LampLifeTracker.h"
#include "life/WeibullFit.h"

#include <QString>
#include <array>
#include <vector>

class DbConnection;
class WorkProgress;

// One lamp of a data file, as the life statistics see it.
struct FileLamp {
    QString file;
    int channel = 0;
    QString serialNumber;
    LampLife life;
};

// Lamp life read from a data file. Nothing here changes the file.
namespace DataFileLife {

// Throws KandeloError naming the file when it has no SIGNALS table: not one of our data files.
void requireDataFile(DbConnection& connection);

// The readings with a time, the ones a pass over the file visits; a pass of its own through the
// engine's count.
qint64 readingCount(DbConnection& connection);

// The SN of each channel's last LAMPS row, trimmed, in the order the lamps query returns them (as
// File > Open fills the serial-number boxes); empty where a channel has no row or there is no
// LAMPS table.
std::array<QString, LampLifeTracker::kLamps> readSerialNumbers(DbConnection& connection);

// Feeds every reading with a time, in time order, to the tracker through one forward cursor.
void feedReadings(DbConnection& connection, LampLifeTracker& tracker, WorkProgress* progress = nullptr);

// The five lamps of an attached data file.
std::vector<FileLamp> readLamps(DbConnection& connection, const LifeSettings& settings,
                                WorkProgress* progress = nullptr);

// Failed lamps at their life, burning ones at their burn time, in hours; not-fitted lamps are left
// out.
std::vector<LifeObservation> observationsInHours(const std::vector<FileLamp>& lamps);

} // namespace DataFileLife
