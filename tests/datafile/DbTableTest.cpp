#include "DataFileFixture.h"

#include "datafile/DataFileFormat.h"
#include "datafile/DbTable.h"

#include <QSignalSpy>

namespace {

struct StoredText {
    const char* given;
    const char* stored; // as isql shows the DECIMAL(5,1), or nullptr when the engine must refuse
    const char* error;  // part of the engine's message when it refuses
};

} // namespace

TEST_F(DataFileTest, ValueTextsAreConvertedByTheEngineAndBadOnesRaiseItsError) {
    auto connection = newDataFile("texts.fdb");
    DbTable table(connection.get());
    table.setTableName(DataFileFormat::kSignalsTable);
    table.open();

    const StoredText cases[] = {
        {"4.398E4", "43980.0", nullptr},
        {"2100", "2100.0", nullptr},
        {"0", "0.0", nullptr},
        {"65535", "65535.0", nullptr},
        {"1E4", "10000.0", nullptr},
        {"-2", "-2.0", nullptr},
        {"1E9", nullptr, "overflow"},
        {"4,398E4", nullptr, "conversion error"},
        {"ABCD", nullptr, "conversion error"},
    };
    QStringList expected;
    for (const StoredText& c : cases) {
        table.insert();
        table.setFieldValue("SIGNAL_1", QString(c.given));
        if (c.stored) {
            table.post();
            expected << c.stored;
            continue;
        }
        const QString message = thrownMessage([&] { table.post(); });
        EXPECT_TRUE(message.contains(c.error)) << c.given << ": " << message.toStdString();
    }
    connection->disconnectDatabase();
    EXPECT_EQ(isql(pathOf("texts.fdb"), "SELECT SIGNAL_1 || '' FROM SIGNALS;"), expected);
}

TEST_F(DataFileTest, AppendedRowsReadBackAndCount) {
    auto connection = newDataFile("rows.fdb");
    DbTable table(connection.get());
    table.setTableName("signals");
    table.open();
    EXPECT_EQ(table.recordCount(), 0);
    EXPECT_EQ(table.fieldNames(),
              QStringList({"SIGNAL_TIME", "SIGNAL_1", "SIGNAL_2", "SIGNAL_3", "SIGNAL_4", "SIGNAL_5"}));

    QSignalSpy posted(&table, &DbTable::rowPosted);
    for (int n = 0; n < 3; ++n) {
        table.insert();
        table.setFieldValue("SIGNAL_TIME", 46004.5 + n);
        table.setFieldValue("SIGNAL_1", QString("4.398E4"));
        table.setFieldValue("signal_2", QString::number(n));
        if (n != 1)
            table.setFieldValue("SIGNAL_4", QString("2748"));
        table.post();
    }
    EXPECT_EQ(table.recordCount(), 3);
    ASSERT_EQ(posted.count(), 3);
    EXPECT_EQ(posted[1][0].value<QVariantList>(),
              QVariantList({46005.5, 43980.0, 1.0, QVariant(), QVariant(), QVariant()}));

    QStringList read;
    for (; !table.eof(); table.next()) {
        read << QString("%1 %2 %3 %4 [%5]")
                    .arg(table.fieldAsDouble("SIGNAL_TIME"), 0, 'f', 1)
                    .arg(table.fieldAsDouble("SIGNAL_1"))
                    .arg(table.fieldAsText("SIGNAL_2"))
                    .arg(table.fieldAsDouble("SIGNAL_4"))
                    .arg(table.fieldAsText("SIGNAL_4"));
    }
    EXPECT_EQ(read, QStringList({"46004.5 43980 0 2748 [2748]", "46005.5 43980 1 0 []",
                                 "46006.5 43980 2 2748 [2748]"}));
    EXPECT_THROW(table.fieldAsDouble("SIGNAL_9"), KandeloError);
    connection->disconnectDatabase();

    EXPECT_EQ(isql(pathOf("rows.fdb"), "SELECT COUNT(*), COUNT(SIGNAL_4), SUM(SIGNAL_2) FROM SIGNALS;")
                  .join(' ')
                  .simplified(),
              "3 2 3.0");
}

TEST_F(DataFileTest, ARowBegunButNotPostedOrFailingIsDiscarded) {
    auto connection = newDataFile("discard.fdb");
    DbTable table(connection.get());
    table.setTableName("SIGNALS");
    table.open();
    EXPECT_THROW(table.setFieldValue("SIGNAL_1", QString("1")), KandeloError);
    EXPECT_THROW(table.post(), KandeloError);

    table.insert();
    table.setFieldValue("SIGNAL_1", QString("1"));
    table.insert(); // discards the row above
    table.setFieldValue("SIGNAL_2", QString("2"));
    table.post();

    table.insert();
    table.setFieldValue("SIGNAL_1", QString("1E9"));
    EXPECT_THROW(table.post(), KandeloError);
    EXPECT_FALSE(table.isInserting());
    EXPECT_THROW(table.post(), KandeloError);
    table.insert();
    table.post(); // a row of defaults only
    connection->disconnectDatabase();

    EXPECT_EQ(isql(pathOf("discard.fdb"),
                   "SELECT COALESCE(SIGNAL_1 || '', '-') || ' ' || COALESCE(SIGNAL_2 || '', '-')"
                   " FROM SIGNALS;"),
              QStringList({"- 2.0", "- -"}));
}

TEST_F(DataFileTest, OpeningAMissingTableGivesTheEnginesMessage) {
    auto connection = newDataFile("missing.fdb");
    connection->executeDirect("DROP TABLE SIGNALS");
    DbTable table(connection.get());
    table.setTableName("SIGNALS");
    const QString message = thrownMessage([&] { table.open(); });
    EXPECT_TRUE(message.contains("Table unknown")) << message.toStdString();
    EXPECT_FALSE(table.isOpen());
}
