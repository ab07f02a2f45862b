#pragma once

#include <QString>
#include <optional>

class DbConnection;
class WorkProgress;

// Which readings a CSV export writes: all of them in the order stored, or those of a time range
// (bounds included, day numbers) in time order, and either every reading or one row per interval.
struct CsvExportChoice {
    std::optional<double> from;
    std::optional<double> to;
    std::optional<double> everySeconds;

    // Readings without a time have no place in a range or an interval; they are left out then.
    bool needsTime() const { return from || to || everySeconds; }
};

// The readings query for a choice; its parameters are the bounds given, `from` first.
QString csvReadingsSql(const CsvExportChoice& choice);

// Writes the readings of the data file on `connection` to `targetPath` as CSV, one row at a time,
// so that any number of readings takes the same memory. The file is written under a temporary
// name and takes the target's place only when complete. With `progress`, the readings are counted
// first, each row counts there, and a Cancel there stops the work, leaving the target untouched.
// Throws KandeloError when the target cannot be written, with the engine's message when the file
// cannot be read.
void writeCsvExport(DbConnection& connection, const CsvExportChoice& choice, const QString& targetPath,
                    WorkProgress* progress = nullptr);
