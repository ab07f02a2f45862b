#include "DataFileFixture.h"

#include "datafile/StoredRowKey.h"
#include "life/DataFileLife.h"
#include "session/RecordedFileReader.h"

namespace {

// Keys as the engine showed them for the rows of a table with id 128 in a file of 16 KB pages:
// the first row, a row 13092 pages in, and the first rows of the first two pages.
TEST(StoredRowKey, readsAndWritesTheEnginesKeys) {
    struct Case {
        const char* hex;
        quint16 relation;
        quint64 record;
    };
    const Case cases[] = {
        {"8000000001000000", 128, 0},
        {"80000000CB2DC000", 128, 0x00C02DCB - 1},
        {"80000000C3030000", 128, 962},
        {"8100050001000000", 129, (quint64(5) << 32)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        const std::optional<StoredRowKey> key = StoredRowKey::fromBytes(QByteArray::fromHex(c.hex));
        ASSERT_TRUE(key);
        EXPECT_EQ(key->relation, c.relation);
        EXPECT_EQ(key->record, c.record);
        EXPECT_EQ(key->bytes().toHex().toUpper(), QByteArray(c.hex));
    }
    EXPECT_EQ(StoredRowKey::fromBytes(QByteArray::fromHex("80000000010000")), std::nullopt);
    EXPECT_EQ(StoredRowKey::fromBytes(QByteArray(8, '\0')), std::nullopt);
    EXPECT_EQ(StoredRowKeys::linesPerPage(16384), 962u);
}

TEST(StoredRowKey, looksUpTheRestOfThePageAndTheNext) {
    using Range = std::pair<quint64, quint64>;
    EXPECT_EQ(StoredRowKeys::recordsAfter(std::nullopt, 962), Range(0, 1924));
    EXPECT_EQ(StoredRowKeys::recordsAfter(StoredRowKey{128, 5}, 962), Range(6, 1924));
    EXPECT_EQ(StoredRowKeys::recordsAfter(StoredRowKey{128, 961}, 962), Range(962, 2886));
    EXPECT_EQ(StoredRowKeys::lookupCondition({{128, 0}, {128, 962}}),
              "RDB$DB_KEY IN (x'8000000001000000',x'80000000C3030000')");
}

class RecordedFileReaderTest : public DataFileTest {
protected:
    void SetUp() override {
        m_writer = newDataFile("followed.fdb");
        m_reader =
            std::make_unique<RecordedFileReader>(pathOf("followed.fdb"), m_credentials, LifeSettings{});
    }
    // Readings first to first + count - 1: lamp 1 reads the reading's number.
    void append(int first, int count) {
        m_writer->executeDirect(
            QString("EXECUTE BLOCK AS DECLARE i INTEGER = %1; BEGIN WHILE (i < %2) DO BEGIN "
                    "INSERT INTO SIGNALS VALUES (46000 + CAST(:i AS DOUBLE PRECISION) / 86400, :i, 1, 2, "
                    "3, 4); "
                    "i = i + 1; END END")
                .arg(first)
                .arg(first + count));
    }
    RecordedFileReader::Sink collect() {
        return [this](ReadingBatch&& batch) {
            m_batches.push_back(std::move(batch));
            return true;
        };
    }
    QVector<double> lampOne() const {
        QVector<double> values;
        for (const ReadingBatch& batch : m_batches)
            values += batch.values[0];
        return values;
    }
    static QVector<double> numbers(int first, int count) {
        QVector<double> values;
        for (int i = first; i < first + count; ++i)
            values.append(i);
        return values;
    }

    std::unique_ptr<DbConnection> m_writer;
    std::unique_ptr<RecordedFileReader> m_reader;
    std::vector<ReadingBatch> m_batches;
    std::stop_token m_stop;
};

TEST_F(RecordedFileReaderTest, readsEveryRowInBatchesThenOnlyTheRowsStoredSince) {
    append(0, 1000);
    m_reader->readAll(collect(), m_stop, 300);
    ASSERT_EQ(m_batches.size(), 4u);
    EXPECT_EQ(lampOne(), numbers(0, 1000));
    EXPECT_EQ(m_batches.back().readingsDone, 1000);
    EXPECT_EQ(m_batches.back().percent, 100);
    for (std::size_t i = 1; i < m_batches.size(); ++i)
        EXPECT_LE(m_batches[i - 1].percent, m_batches[i].percent);
    EXPECT_LT(m_batches.front().percent, 100);

    // More than two pages' worth comes in while the reader waits: it looks page after page.
    m_batches.clear();
    append(1000, 700);
    EXPECT_EQ(m_reader->readNew(collect()), 700);
    EXPECT_EQ(lampOne(), numbers(1000, 700));
    EXPECT_DOUBLE_EQ(m_batches.back().times.back(), 46000 + 1699 / 86400.0);
    EXPECT_EQ(m_batches.back().readingsDone, 1700);
    m_batches.clear();
    EXPECT_EQ(m_reader->readNew(collect()), 0);
    append(1700, 1);
    EXPECT_EQ(m_reader->readNew(collect()), 1);
    EXPECT_EQ(lampOne(), numbers(1700, 1));
}

// Rows another program stores while the whole file is being read come once, in order: either in
// that read or in the next look for new rows, never in both and never in neither.
TEST_F(RecordedFileReaderTest, rowsStoredDuringTheReadComeOnceAfterIt) {
    append(0, 1000);
    bool appended = false;
    m_reader->readAll(
        [&](ReadingBatch&& batch) {
            m_batches.push_back(std::move(batch));
            if (!appended) {
                appended = true;
                append(1000, 1500);
            }
            return true;
        },
        m_stop, 200);
    m_reader->readNew(collect());
    EXPECT_EQ(lampOne(), numbers(0, 2500));
    EXPECT_EQ(m_reader->readNew(collect()), 0);
}

TEST_F(RecordedFileReaderTest, followsAFileThatWasEmptyWhenOpened) {
    m_reader->readAll(collect(), m_stop);
    ASSERT_EQ(m_batches.size(), 1u);
    EXPECT_EQ(m_batches[0].size(), 0);
    m_batches.clear();
    append(0, 5);
    EXPECT_EQ(m_reader->readNew(collect()), 5);
    EXPECT_EQ(lampOne(), numbers(0, 5));
}

TEST_F(RecordedFileReaderTest, stopsWhenTheReceiverSaysSo) {
    append(0, 1000);
    m_reader->readAll(
        [this](ReadingBatch&& batch) {
            m_batches.push_back(std::move(batch));
            return false;
        },
        m_stop, 100);
    EXPECT_EQ(m_batches.size(), 1u);
}

// Following by keys would miss rows stored in the room deleted ones left; a look that counts the
// rows tells, while rows appended meanwhile do not count as a change.
TEST_F(RecordedFileReaderTest, aCountingLookTellsRowsThatWereNotOnlyAppended) {
    append(0, 1000);
    m_reader->readAll(collect(), m_stop);
    append(1000, 20);
    EXPECT_EQ(m_reader->readNew(collect(), true), 20);
    m_writer->executeDirect("DELETE FROM SIGNALS WHERE SIGNAL_1 < 10");
    append(1020, 5);
    EXPECT_EQ(m_reader->readNew(collect()), 5) << "a look without counting cannot tell";
    EXPECT_THROW(m_reader->readNew(collect(), true), RowsNotAppended);
}

// Rows out of time order: the lamps' life is the one the file gives in time order.
TEST_F(RecordedFileReaderTest, takesTheLifeInTimeOrder) {
    LifeSettings settings;
    settings.gap = 86400; // the rows are hours apart
    m_reader = std::make_unique<RecordedFileReader>(pathOf("followed.fdb"), m_credentials, settings);
    for (const char* row : {"(45000.50, 500, 0, 500, 500, 500)", "(45000.25, 500, 500, 0, 500, 500)",
                            "(45000.75, 500, 500, 500, 0, 500)", "(45000.60, 0, 500, 500, 500, 500)"})
        m_writer->executeDirect(QString("INSERT INTO SIGNALS VALUES ") + row);
    m_reader->readAll(collect(), m_stop);
    LampLifeTracker expected(settings);
    DataFileLife::feedReadings(*m_writer, expected);
    ASSERT_FALSE(m_batches.empty());
    for (int lamp = 1; lamp <= 5; ++lamp) {
        SCOPED_TRACE(lamp);
        EXPECT_EQ(m_batches.back().life.lamp(lamp).state, expected.lamp(lamp).state);
        EXPECT_DOUBLE_EQ(m_batches.back().life.lamp(lamp).burnSeconds, expected.lamp(lamp).burnSeconds);
    }
    EXPECT_GT(expected.lamp(5).burnSeconds, 0);
}

} // namespace
