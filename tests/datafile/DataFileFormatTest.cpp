#include "DataFileFixture.h"

#include "datafile/DataFileFormat.h"
#include "datafile/DbQuery.h"

#include <QDir>
#include <QFile>

namespace {

const char* const kLayoutQuery =
    "SELECT 'FILE', MON$PAGE_SIZE, MON$SQL_DIALECT, TRIM(MON$OWNER), MON$FORCED_WRITES FROM MON$DATABASE;\n"
    "SELECT 'CHARSET', TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE;\n"
    "SELECT 'COLUMN', TRIM(rf.RDB$RELATION_NAME), TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, "
    "f.RDB$FIELD_SCALE,"
    " COALESCE(f.RDB$FIELD_PRECISION, 0), f.RDB$FIELD_LENGTH, COALESCE(f.RDB$CHARACTER_SET_ID, -1),"
    " COALESCE(rf.RDB$NULL_FLAG, 0)"
    " FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE"
    " WHERE COALESCE(rf.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 2, rf.RDB$FIELD_POSITION;\n"
    "SELECT 'TABLE', TRIM(RDB$RELATION_NAME), TRIM(RDB$OWNER_NAME) FROM RDB$RELATIONS"
    " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 2;\n"
    "SELECT 'OTHER', (SELECT COUNT(*) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0),"
    " (SELECT COUNT(*) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0),"
    " (SELECT COUNT(*) FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0),"
    " (SELECT COUNT(*) FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0) FROM RDB$DATABASE;\n"
    "SELECT 'ROWS', (SELECT COUNT(*) FROM SIGNALS), (SELECT COUNT(*) FROM LAMPS) FROM RDB$DATABASE;\n";

QStringList simplified(const QStringList& lines) {
    QStringList result;
    for (const QString& line : lines)
        result << line.simplified();
    return result;
}

} // namespace

TEST_F(DataFileTest, NewFileHasExactlyTheTwoTablesAndFileParameters) {
    newDataFile("run1.fdb")->disconnectDatabase();

    // Field types: 27 DOUBLE PRECISION, 8 INTEGER (DECIMAL(5,1) is a scaled INTEGER), 14 CHAR.
    const QStringList expected = {
        "FILE 16384 3 ORVANE 1",
        "CHARSET NONE",
        "COLUMN LAMPS CHANNEL 8 0 0 4 -1 0",
        "COLUMN LAMPS SN 14 0 0 10 0 0",
        "COLUMN LAMPS TYPE 14 0 0 10 0 0",
        "COLUMN LAMPS MANUFACTURE_DATE 27 0 0 8 -1 0",
        "COLUMN SIGNALS SIGNAL_TIME 27 0 0 8 -1 0",
        "COLUMN SIGNALS SIGNAL_1 8 -1 5 4 -1 0",
        "COLUMN SIGNALS SIGNAL_2 8 -1 5 4 -1 0",
        "COLUMN SIGNALS SIGNAL_3 8 -1 5 4 -1 0",
        "COLUMN SIGNALS SIGNAL_4 8 -1 5 4 -1 0",
        "COLUMN SIGNALS SIGNAL_5 8 -1 5 4 -1 0",
        "TABLE LAMPS ORVANE",
        "TABLE SIGNALS ORVANE",
        "OTHER 0 0 0 0",
        "ROWS 0 0",
    };
    EXPECT_EQ(simplified(isql(pathOf("run1.fdb"), kLayoutQuery)), expected);
}

TEST_F(DataFileTest, PathWithApostrophesIsCreatedAndOpened) {
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("it's"));
    const QString path = pathOf("it's/o'brien's run.fdb");
    auto connection = newDataFile("it's/o'brien's run.fdb");
    EXPECT_EQ(connection->database(), path);
    connection->disconnectDatabase();

    EXPECT_EQ(
        simplified(isql(path, "SELECT 'ROWS', COUNT(*) FROM SIGNALS; SELECT 'ROWS', COUNT(*) FROM LAMPS;")),
        QStringList({"ROWS 0", "ROWS 0"}));
}

TEST_F(DataFileTest, CreatingOverAnExistingFileFailsAndLeavesItUntouched) {
    const QString path = pathOf("taken.fdb");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("operator's own file");
    }
    const QString message = thrownMessage([&] { DataFileFormat::createDataFile(path, m_credentials); });
    EXPECT_TRUE(message.contains(path)) << message.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("operator's own file"));
}

TEST_F(DataFileTest, LampRowsKeepSerialNumbersAsTypedAndTheStartTime) {
    auto connection = newDataFile("lamps.fdb");
    const QStringList serials = {"O'BRIEN'S", "", "A\"B;--", "1234567890", QString()};
    DataFileFormat::insertLampRows(*connection, serials, 43509.6458);

    DbQuery query(connection.get());
    query.setSql(DataFileFormat::kLampsQuerySql);
    query.open();
    QStringList read;
    for (; !query.eof(); query.next())
        read << QString("%1=%2").arg(query.fieldAsInteger("Channel")).arg(query.fieldAsText("Sn"));
    query.close();
    // CHAR(10) is stored padded with blanks (as isql shows below) and read back as typed.
    EXPECT_EQ(read, QStringList({"1=O'BRIEN'S", "2=", "3=A\"B;--", "4=1234567890", "5="}));
    connection->disconnectDatabase();

    EXPECT_EQ(
        isql(pathOf("lamps.fdb"),
             "SELECT CHANNEL || '|' || SN || '|' || TYPE || '|' || CAST(MANUFACTURE_DATE * 100 AS INTEGER)"
             " FROM LAMPS;"),
        QStringList({"1|O'BRIEN'S |Hg        |4350965", "2|          |Hg        |4350965",
                     "3|A\"B;--    |Hg        |4350965", "4|1234567890|Hg        |4350965",
                     "5|          |Hg        |4350965"}));
}

TEST_F(DataFileTest, TooLongSerialNumberRaisesTheEnginesErrorAndStoresNoLampOfTheRun) {
    auto connection = newDataFile("long.fdb");
    EXPECT_TRUE(DataFileFormat::serialNumberFits("GLÜHLAMP1"));
    EXPECT_FALSE(DataFileFormat::serialNumberFits("GLÜHLAMPE1")) << "ten letters, eleven bytes";
    const QString message = thrownMessage([&] {
        DataFileFormat::insertLampRows(*connection, {"L1", "L2", "L3", "L4", "12345678901"}, 1.0);
    });
    EXPECT_TRUE(message.contains("truncation")) << message.toStdString();
    DbQuery count(connection.get());
    count.setSql("SELECT COUNT(*) AS N FROM LAMPS");
    count.open();
    EXPECT_EQ(count.fieldAsInteger("N"), 0);
}
