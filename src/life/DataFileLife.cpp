/*
 * Reads lamp life from a data file without changing it. `readLamps` first takes the serial numbers
 * from the LAMPS table, then runs one time-ordered reading scan into a LampLifeTracker. It pairs
 * each of the five channels with its serial number and tracked life. `observationsInHours` then
 * turns those lamps into hour-based observations for life statistics.
 */
#include "life/DataFileLife.h"

#include "datafile/DataFileFormat.h"
#include "datafile/DataFileName.h"
#include "datafile/DbConnection.h"
#include "datafile/FbAttachment.h"
#include "datafile/ReadingScan.h"
#include "util/KandeloError.h"

#include <cmath>

namespace {

const char* const kLampsTable = "LAMPS";
constexpr double kSecondsPerHour = 3600.0;

} // namespace

namespace DataFileLife {

void requireDataFile(DbConnection& connection) {
    if (connection.tableNames(DataFileFormat::kSignalsTable).isEmpty())
        throw KandeloError(
            QString("%1: not a Kandelo data file").arg(DataFileName::displayForm(connection.database())));
}

std::array<QString, LampLifeTracker::kLamps> readSerialNumbers(DbConnection& connection) {
    std::array<QString, LampLifeTracker::kLamps> numbers;
    // With no LAMPS table, all five numbers stay empty.
    if (connection.tableNames(kLampsTable).isEmpty())
        return numbers;
    for (fb::Cursor cursor(connection.attachment(), DataFileFormat::kLampsQuerySql,
                           fb::TransactionKind::Read);
         !cursor.atEnd(); cursor.next()) {
        const fb::RowMessage& row = cursor.row();
        // The channel is read as a number and rounded, so 2.0 fills numbers[1]. NULL becomes 0 and
        // is skipped, as is anything outside 1 to 5. A later row for the same channel overwrites
        // an earlier one.
        const double channel = row.isNull(0) ? 0 : std::round(row.asDouble(0));
        if (channel >= 1 && channel <= LampLifeTracker::kLamps)
            numbers[static_cast<int>(channel) - 1] = row.asText(1).trimmed();
    }
    return numbers;
}

qint64 readingCount(DbConnection& connection) {
    fb::Cursor count(connection.attachment(),
                     QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SIGNAL_TIME IS NOT NULL")
                         .arg(QString::fromLatin1(DataFileFormat::kSignalsTable)),
                     fb::TransactionKind::Read);
    // COUNT arrives through asDouble and is truncated back to an integer.
    return static_cast<qint64>(count.row().asDouble(0));
}

void feedReadings(DbConnection& connection, LampLifeTracker& tracker, WorkProgress* progress) {
    ReadingScan::forEach(
        connection, ReadingScan::Order::ByTime,
        [&](double time, const ReadingScan::LampValues& values) { tracker.addReading(time, values); },
        progress);
}

std::vector<FileLamp> readLamps(DbConnection& connection, const LifeSettings& settings,
                                WorkProgress* progress) {
    const auto numbers = readSerialNumbers(connection);
    LampLifeTracker tracker(settings);
    feedReadings(connection, tracker, progress);
    std::vector<FileLamp> lamps;
    // Every channel gets an entry, including lamps that were never fitted.
    for (int channel = 1; channel <= LampLifeTracker::kLamps; ++channel)
        lamps.push_back({DataFileName::displayForm(connection.database()), channel, numbers[channel - 1],
                         tracker.lamp(channel)});
    return lamps;
}

std::vector<LifeObservation> observationsInHours(const std::vector<FileLamp>& lamps) {
    std::vector<LifeObservation> observations;
    for (const FileLamp& lamp : lamps) {
        // A Failed state from the tracker always carries lifeSeconds, which the dereference needs.
        // The flag is true for failed lamps and false for burning ones, and not-fitted lamps add
        // nothing.
        if (lamp.life.state == LampState::Failed)
            observations.push_back({*lamp.life.lifeSeconds / kSecondsPerHour, true});
        else if (lamp.life.state == LampState::Burning)
            observations.push_back({lamp.life.burnSeconds / kSecondsPerHour, false});
    }
    return observations;
}

} // namespace DataFileLife
