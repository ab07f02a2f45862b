#pragma once

#include <QString>
#include <QStringList>

class DbConnection;
struct DbCredentials;

// The data file: a Firebird database (page size 16384, SQL dialect 3, default character set NONE)
// owned by the configured user, holding the tables SIGNALS and LAMPS and nothing else.
namespace DataFileFormat {

extern const char* const kSignalsTable;
extern const char* const kCreateSignalsSql;
extern const char* const kCreateLampsSql;
// The fixed text of a tester page's query on LAMPS.
extern const char* const kLampsQuerySql;
extern const char* const kLampType;

constexpr int kPageSize = 16384;
constexpr int kDialect = 3;

// Creates an empty database file at path and leaves no connection open. Any path works, quotes
// included: it travels to the engine as a value, never inside a statement. A file that exists
// already is not touched: the engine refuses.
void createDataFile(const QString& path, const DbCredentials& credentials);

// Creates SIGNALS, then LAMPS, each committed at once.
void createTables(DbConnection& connection);

// Appends one LAMPS row: the channel, the serial number as typed (bound, so any character is
// stored as typed), the type "Hg" and the start time as a day number with two decimals. The engine
// converts the texts to the column types.
void insertLampRow(DbConnection& connection, int channel, const QString& serialNumber, double startTime);

// The bytes the SN column takes: a letter outside ASCII takes two or more of them.
constexpr int kSerialNumberBytes = 10;
// Whether the serial number fits the SN column as the engine stores it.
bool serialNumberFits(const QString& serialNumber);

// Appends one LAMPS row a channel, from 1 on, as insertLampRow does, in one transaction: a row that
// fails leaves none of them in the file.
void insertLampRows(DbConnection& connection, const QStringList& serialNumbers, double startTime);

} // namespace DataFileFormat
