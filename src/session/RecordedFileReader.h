#pragma once

#include "datafile/DbConnection.h"
#include "datafile/StoredRowKey.h"
#include "life/LampLifeTracker.h"
#include "session/ReadingBatch.h"

#include "util/KandeloError.h"

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

struct DbCredentials;

// The file's rows changed other than by appending (rows deleted, or stored in the room they left):
// following by keys cannot go on, and the file has to be read again.
class RowsNotAppended : public KandeloError {
public:
    using KandeloError::KandeloError;
};
namespace fb {
class RowMessage;
class Transaction;
} // namespace fb

// Reads the readings of a data file on a connection of its own, for a page that shows them: first
// every row in stored order, in batches, then, while another program goes on recording into the
// file, only the rows stored since. It remembers the key of the last row it read and looks up the
// keys that can follow it, so following a file costs a few page reads a poll however long the file
// is. Following by keys holds only while rows are appended and never deleted (the recorders only
// append); a look that counts the rows tells when that did not hold. Used by one thread at a time.
// Failures throw KandeloError (ServerUnreachable when the server cannot be reached).
class RecordedFileReader {
public:
    // Takes a batch; returns false to stop the reading.
    using Sink = std::function<bool(ReadingBatch&& batch)>;

    RecordedFileReader(const QString& database, const DbCredentials& credentials, const LifeSettings& life);

    // Every row in stored order. The first batch is small, so that something can be shown at once;
    // the rest come in batches of batchRows. Stops early when a stop is requested or the sink says
    // so. The last batch has percent 100 and carries the lamps' life in time order, also when the
    // rows were not stored in time order.
    void readAll(const Sink& sink, const std::stop_token& stop, int batchRows = kBatchRows);
    // The rows stored since the last row read, as one batch when there are any; returns how many.
    // countRows: also counts the file's rows, and throws RowsNotAppended when the file holds other
    // rows than those read, so that following by keys would show a wrong chart.
    qint64 readNew(const Sink& sink, bool countRows = false);
    // Whether another program records into the file now (a run holds it), within the same limit
    // as readNew.
    bool isRecordedInto();
    // A limit on each readNew's wait for the server, after which the connection is cut and
    // ServerNotAnswering thrown; zero: none.
    void setFollowLimit(std::chrono::milliseconds limit) { m_followLimit = limit; }
    // A limit on readAll's waits for the server, each stretch of reading between two batches (an
    // attach then waits a few seconds at most); past it the connection is cut and
    // ServerNotAnswering thrown. Zero: none.
    void setReadAllLimit(std::chrono::milliseconds limit);
    // Cuts the readAll or readNew under way, from any thread.
    void cutCall() { m_connection.cutCall(); }
    // Drops the connection, so that the next read attaches again (after the server was away).
    void disconnect();

    static constexpr int kBatchRows = 50000;
    static constexpr int kFirstBatchRows = 2000;

private:
    struct Reading {
        std::optional<double> time;
        LampLifeTracker::Values values;
    };
    struct StoredReading {
        StoredRowKey key;
        Reading reading;
    };
    // The reading whose time is in column timeColumn, the five values after it.
    static Reading readingAt(const fb::RowMessage& row, int timeColumn);

    void connect();
    void take(const Reading& reading, ReadingBatch& batch);
    bool send(const Sink& sink, ReadingBatch& batch, int percent);
    // The sequence number of the table's last data page, found by looking up the first lines of
    // pages.
    quint64 lastPage(fb::Transaction& transaction);
    // The rows stored with record numbers first to end (not included), looked up by key.
    std::vector<StoredReading> rowsInRange(fb::Transaction& transaction, quint64 first, quint64 end);

    void readAllRows(const Sink& sink, const std::stop_token& stop, int batchRows);
    qint64 readNewRows(const Sink& sink, bool countRows);

    DbConnection m_connection;
    std::chrono::milliseconds m_followLimit{0};
    std::chrono::milliseconds m_readAllLimit{0};
    LifeSettings m_lifeSettings;
    LampLifeTracker m_life;
    bool m_lifeInOrder = true;
    bool m_following = false;
    double m_previousTime = 0;
    qint64 m_readingsDone = 0;
    quint16 m_relation = 0;
    quint64 m_linesPerPage = 0;
    std::optional<StoredRowKey> m_lastKey;
};
