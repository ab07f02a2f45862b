#include "DataFileFixture.h"

#include "datafile/DataFileFormat.h"
#include "datafile/DbTable.h"
#include "datafile/DbTableModel.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <memory>

namespace {

void postReading(DbTable& table, double time, const QString& value) {
    table.insert();
    table.setFieldValue("SIGNAL_TIME", time);
    table.setFieldValue("SIGNAL_1", value);
    table.post();
}

QString cell(const DbTableModel& model, int row, int column) {
    return model.data(model.index(row, column)).toString();
}

} // namespace

TEST_F(DataFileTest, GridModelFetchesLazilyAndFollowsPostedRows) {
    const int existing = DbTableModel::kFetchBatch + 44;
    auto connection = newDataFile("grid.fdb");
    DbTable table(connection.get());
    table.setTableName("SIGNALS");
    table.open();
    for (int n = 0; n < existing; ++n)
        postReading(table, n, QString::number(n % 100));
    table.close();

    DbTableModel model(&table);
    table.open();
    EXPECT_EQ(model.columnCount(), 6);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "SIGNAL_1");
    EXPECT_EQ(model.rowCount(), 0);
    ASSERT_TRUE(model.canFetchMore(QModelIndex()));
    model.fetchMore(QModelIndex());
    EXPECT_EQ(model.rowCount(), DbTableModel::kFetchBatch);

    // Posted while older rows are still to come: it shows after them.
    postReading(table, 1000, "4.398E4");
    EXPECT_EQ(model.rowCount(), DbTableModel::kFetchBatch);
    model.fetchMore(QModelIndex());
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
    ASSERT_EQ(model.rowCount(), existing + 1);
    EXPECT_EQ(cell(model, existing - 1, 1), QString::number((existing - 1) % 100));
    EXPECT_EQ(cell(model, existing, 0), "1000");
    EXPECT_EQ(cell(model, existing, 1), "43980");
    EXPECT_EQ(cell(model, existing, 2), "");

    // Following a run: one inserted row per posted row, nothing read again.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    postReading(table, 1001, "2100");
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), existing + 1);
    EXPECT_EQ(inserted[0][2].toInt(), existing + 1);
    EXPECT_EQ(cell(model, existing + 1, 1), "2100");

    // Suspended: nothing announced until the refresh resumes, then once.
    {
        DbTable::ControlsDisabled suspended(table);
        postReading(table, 1002, "1");
        postReading(table, 1003, "2");
        EXPECT_EQ(model.rowCount(), existing + 2);
        EXPECT_EQ(inserted.count(), 1);
    }
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), existing + 4);
    EXPECT_EQ(cell(model, existing + 3, 1), "2");

    table.close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
}

TEST_F(DataFileTest, GridModelOfAnEmptyTableShowsPostedRowsAtOnce) {
    auto connection = newDataFile("empty.fdb");
    DbTable table(connection.get());
    table.setTableName("SIGNALS");
    table.open();
    DbTableModel model(&table);
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
    postReading(table, 1, "1");
    EXPECT_EQ(model.rowCount(), 1);
    connection->disconnectDatabase();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(DataFileTest, ATableGoingAwayLetsItsGridLetGoOfTheFile) {
    auto connection = newDataFile("gone.fdb");
    connection->executeDirect("INSERT INTO SIGNALS (SIGNAL_1) VALUES (1)");
    DbTableModel* model = nullptr;
    {
        DbTable table(connection.get());
        table.setTableName("SIGNALS");
        table.open();
        model = new DbTableModel(&table, connection.get());
        EXPECT_TRUE(model->canFetchMore(QModelIndex()));
    }
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_NO_THROW(connection->disconnectDatabase());
}

TEST_F(DataFileTest, GridModelWithAnIntervalAnnouncesARunsRowsTogether) {
    // The interval runs on the event loop.
    static char programName[] = "datafile_tests";
    static char* arguments[] = {programName, nullptr};
    int count = 1;
    std::unique_ptr<QCoreApplication> application;
    if (!QCoreApplication::instance())
        application = std::make_unique<QCoreApplication>(count, arguments);

    auto connection = newDataFile("coalesced.fdb");
    DbTable table(connection.get());
    table.setTableName("SIGNALS");
    table.open();
    DbTableModel model(&table);
    model.setAnnounceInterval(100);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    for (int n = 0; n < 30; ++n)
        postReading(table, n, QString::number(n));
    EXPECT_EQ(model.rowCount(), 0);
    ASSERT_TRUE(inserted.wait(2000));
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 29);
    EXPECT_EQ(model.rowCount(), 30);
    EXPECT_EQ(cell(model, 29, 1), "29");
}

TEST_F(DataFileTest, GridModelKeepsAWindowOfTheNewestRows) {
    auto connection = newDataFile("window.fdb");
    connection->executeDirect(
        "EXECUTE BLOCK AS DECLARE n INT = 0; BEGIN WHILE (n < 100) DO BEGIN "
        "INSERT INTO SIGNALS (SIGNAL_TIME, SIGNAL_1) VALUES (:n, 1); n = n + 1; END END");
    DbTable table(connection.get());
    table.setTableName("SIGNALS");
    table.open();
    constexpr int kLimit = 40;
    // Rows leave in blocks, so the window may run over by an eighth.
    constexpr int kMost = kLimit + kLimit / 8;
    DbTableModel model(&table);
    model.setRowLimit(kLimit);
    // The rows shown are consecutive and end with the newest.
    auto endsWith = [&](DbTableModel& m, int newest) {
        const int rows = m.rowCount();
        EXPECT_GE(rows, kLimit);
        EXPECT_LE(rows, kMost);
        for (int r = 0; r < rows; ++r)
            ASSERT_EQ(cell(m, r, 0), QString::number(newest - (rows - 1 - r))) << "row " << r;
    };

    // Scrolling through a file: the oldest rows read leave as newer ones come in.
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    while (model.canFetchMore(QModelIndex()))
        model.fetchMore(QModelIndex());
    endsWith(model, 99);
    EXPECT_GT(removed.count(), 0);
    // Following a run.
    for (int n = 100; n < 150; ++n)
        postReading(table, n, "2");
    endsWith(model, 149);

    // A run's rows piling up behind older rows not yet read: the grid follows the run.
    table.close();
    table.open();
    DbTableModel behind(&table);
    behind.setRowLimit(kLimit);
    ASSERT_TRUE(behind.canFetchMore(QModelIndex()));
    for (int n = 150; n < 150 + kLimit + 5; ++n)
        postReading(table, n, "3");
    EXPECT_FALSE(behind.canFetchMore(QModelIndex()));
    endsWith(behind, 150 + kLimit + 4);
}
