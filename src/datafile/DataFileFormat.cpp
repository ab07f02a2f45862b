#include "datafile/DataFileFormat.h"

#include "datafile/DbConnection.h"
#include "datafile/DbCredentials.h"
#include "datafile/FbAttachment.h"
#include "datafile/FbMessages.h"
#include "datafile/NumberText.h"

#include <ibase.h>

namespace DataFileFormat {

const char* const kSignalsTable = "SIGNALS";

const char* const kCreateSignalsSql =
    "CREATE TABLE SIGNALS ( SIGNAL_TIME DOUBLE PRECISION DEFAULT NULL, SIGNAL_1  DECIMAL(5,1) DEFAULT NULL, "
    "SIGNAL_2  DECIMAL(5,1) DEFAULT NULL, SIGNAL_3  DECIMAL(5,1) DEFAULT NULL, SIGNAL_4  DECIMAL(5,1) "
    "DEFAULT "
    "NULL, SIGNAL_5  DECIMAL(5,1) DEFAULT NULL)";

const char* const kCreateLampsSql =
    "CREATE TABLE LAMPS ( CHANNEL  INTEGER DEFAULT NULL, SN  CHAR(10) DEFAULT "
    "NULL, TYPE  CHAR(10) DEFAULT NULL, MANUFACTURE_DATE DOUBLE PRECISION "
    "DEFAULT NULL)";

const char* const kLampsQuerySql = "SELECT Channel,Sn FROM Lamps";
const char* const kLampType = "Hg";

namespace {
const char* const kInsertLampSql =
    "INSERT INTO LAMPS (CHANNEL, SN, TYPE, MANUFACTURE_DATE) VALUES( ?, ?, ?, ? )";
}

void createDataFile(const QString& path, const DbCredentials& credentials) {
    fb::Dpb dpb;
    dpb.add(isc_dpb_page_size, kPageSize)
        .add(isc_dpb_sql_dialect, kDialect)
        .add(isc_dpb_set_db_charset, QByteArray("NONE"))
        .add(isc_dpb_force_write, 1)
        .add(isc_dpb_user_name, fb::engineText(credentials.user))
        .add(isc_dpb_password, fb::engineText(credentials.password));
    fb::Attachment::create(path, dpb).detach();
}

void createTables(DbConnection& connection) {
    connection.executeDirect(kCreateSignalsSql);
    connection.executeDirect(kCreateLampsSql);
}

namespace {
QStringList lampRowValues(int channel, const QString& serialNumber, double startTime) {
    return {QString::number(channel), serialNumber.isNull() ? QStringLiteral("") : serialNumber, kLampType,
            NumberText::fixedTwoDecimals(startTime)};
}
} // namespace

void insertLampRow(DbConnection& connection, int channel, const QString& serialNumber, double startTime) {
    connection.executeDirect(kInsertLampSql, lampRowValues(channel, serialNumber, startTime));
}

bool serialNumberFits(const QString& serialNumber) {
    return fb::engineText(serialNumber).size() <= kSerialNumberBytes;
}

void insertLampRows(DbConnection& connection, const QStringList& serialNumbers, double startTime) {
    Firebird::IAttachment* attachment = connection.attachment();
    fb::Transaction transaction(attachment, fb::TransactionKind::Write);
    fb::Statement insert(attachment, transaction, kInsertLampSql);
    for (int index = 0; index < serialNumbers.size(); ++index) {
        const fb::ParamMessage row(fb::textParams(lampRowValues(index + 1, serialNumbers[index], startTime)));
        insert.execute(transaction, &row);
    }
    transaction.commit();
}

} // namespace DataFileFormat
