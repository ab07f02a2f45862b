#include "session/RecordedFileReader.h"

#include "datafile/DataFileFormat.h"
#include "datafile/DbCredentials.h"
#include "datafile/FbAttachment.h"
#include "datafile/RecordingClaim.h"
#include "life/DataFileLife.h"
#include "util/KandeloError.h"

#include <QStringList>
#include <algorithm>

namespace {

// Every reading in stored order, in the order the chart and the life tracker take the columns. The
// whole read asks for no row's key: producing it costs the engine a tenth more per row.
QString readingsSql() {
    return QStringLiteral("SELECT SIGNAL_TIME, SIGNAL_1, SIGNAL_2, SIGNAL_3, SIGNAL_4, SIGNAL_5 FROM %1")
        .arg(QString::fromLatin1(DataFileFormat::kSignalsTable));
}

// The rows of a range of record numbers with their keys, looked up one key after the other inside
// the engine: one short statement whatever the range, each lookup a read of a page the engine
// mostly has at hand.
QString rowsInRangeSql() {
    return QStringLiteral(
               "EXECUTE BLOCK (FIRST_RECORD BIGINT = ?, END_RECORD BIGINT = ?, RELATION INTEGER = ?) "
               "RETURNS (ROW_KEY CHAR(8) CHARACTER SET OCTETS, SIGNAL_TIME DOUBLE PRECISION, "
               "SIGNAL_1 DECIMAL(5,1), SIGNAL_2 DECIMAL(5,1), SIGNAL_3 DECIMAL(5,1), SIGNAL_4 DECIMAL(5,1), "
               "SIGNAL_5 DECIMAL(5,1)) AS "
               "DECLARE RECORD_NUMBER BIGINT; DECLARE WANTED CHAR(8) CHARACTER SET OCTETS; "
               "BEGIN RECORD_NUMBER = FIRST_RECORD; "
               "WHILE (RECORD_NUMBER < END_RECORD) DO BEGIN "
               "WANTED = %1; "
               "FOR SELECT RDB$DB_KEY, SIGNAL_TIME, SIGNAL_1, SIGNAL_2, SIGNAL_3, SIGNAL_4, SIGNAL_5 FROM %2 "
               "WHERE RDB$DB_KEY = :WANTED INTO :ROW_KEY, :SIGNAL_TIME, :SIGNAL_1, :SIGNAL_2, "
               ":SIGNAL_3, :SIGNAL_4, :SIGNAL_5 DO SUSPEND; "
               "RECORD_NUMBER = RECORD_NUMBER + 1; END END")
        .arg(StoredRowKeys::keyExpression(QStringLiteral("RELATION"), QStringLiteral("RECORD_NUMBER")),
             QString::fromLatin1(DataFileFormat::kSignalsTable));
}

// A page's first lines: one of them holds the first row stored on it.
constexpr quint64 kPageProbeLines = 4;

} // namespace

RecordedFileReader::Reading RecordedFileReader::readingAt(const fb::RowMessage& row, int timeColumn) {
    Reading reading;
    if (!row.isNull(timeColumn))
        reading.time = row.asDouble(timeColumn);
    for (int lamp = 0; lamp < LampLifeTracker::kLamps; ++lamp) {
        const int column = timeColumn + 1 + lamp;
        if (!row.isNull(column))
            reading.values[lamp] = row.asDouble(column);
    }
    return reading;
}
RecordedFileReader::RecordedFileReader(const QString& database, const DbCredentials& credentials,
                                       const LifeSettings& life)
    : m_lifeSettings(life), m_life(life) {
    m_connection.setDatabase(database);
    m_connection.setCredentials(credentials);
}

void RecordedFileReader::connect() {
    if (m_connection.isConnected())
        return;
    m_connection.connectDatabase();
    fb::Cursor pageSize(m_connection.attachment(), "SELECT MON$PAGE_SIZE FROM MON$DATABASE",
                        fb::TransactionKind::Read);
    m_linesPerPage = StoredRowKeys::linesPerPage(static_cast<int>(pageSize.row().asDouble(0)));
    const QString relationSql = QStringLiteral("SELECT RDB$RELATION_ID FROM RDB$RELATIONS WHERE "
                                               "RDB$RELATION_NAME = '%1'")
                                    .arg(QString::fromLatin1(DataFileFormat::kSignalsTable));
    fb::Cursor relation(m_connection.attachment(), relationSql, fb::TransactionKind::Read);
    if (relation.atEnd())
        throw KandeloError(QStringLiteral("Table '%1' not found").arg(DataFileFormat::kSignalsTable));
    m_relation = static_cast<quint16>(relation.row().asDouble(0));
}

void RecordedFileReader::disconnect() {
    try {
        m_connection.disconnectDatabase();
    } catch (const std::exception&) {
        // A connection to a server that went away cannot be closed cleanly; it is gone all the same.
    }
}

void RecordedFileReader::take(const Reading& reading, ReadingBatch& batch) {
    // The chart has always shown a missing time or value as 0.
    const double time = reading.time.value_or(0);
    batch.times.append(time);
    for (int lamp = 0; lamp < ReadingBatch::kLamps; ++lamp)
        batch.values[lamp].append(reading.values[lamp].value_or(0));
    // The first read feeds the life while the rows come in time order; otherwise it is taken again
    // from the file, sorted, at the end of that read. Rows that come later follow a run as it
    // records them.
    const bool usable = reading.time && time > 0;
    m_lifeInOrder = m_lifeInOrder && usable && time >= m_previousTime;
    m_previousTime = time;
    if (m_lifeInOrder || (m_following && usable))
        m_life.addReading(time, reading.values);
    ++m_readingsDone;
}

bool RecordedFileReader::send(const Sink& sink, ReadingBatch& batch, int percent) {
    batch.life = m_life;
    batch.readingsDone = m_readingsDone;
    batch.percent = percent;
    // The page may take its time over a batch; that is no wait for the server.
    const bool goOn = m_connection.beyondLimit([&] { return sink(std::move(batch)); });
    batch = ReadingBatch();
    return goOn;
}

quint64 RecordedFileReader::lastPage(fb::Transaction& transaction) {
    const auto holdsRows = [&](quint64 page) {
        std::vector<StoredRowKey> keys;
        for (quint64 line = 0; line < kPageProbeLines; ++line)
            keys.push_back({m_relation, page * m_linesPerPage + line});
        fb::Cursor probe(m_connection.attachment(), transaction,
                         QStringLiteral("SELECT FIRST 1 1 FROM %1 WHERE %2")
                             .arg(QString::fromLatin1(DataFileFormat::kSignalsTable),
                                  StoredRowKeys::lookupCondition(keys)));
        return !probe.atEnd();
    };
    // Pages are taken one after the other, so the pages holding rows are 0 to the last: doubling,
    // then halving, finds the last in a few dozen lookups.
    quint64 below = 0;
    if (!holdsRows(0))
        return 0;
    quint64 above = 1;
    while (holdsRows(above)) {
        below = above;
        above *= 2;
    }
    while (above - below > 1) {
        const quint64 middle = below + (above - below) / 2;
        (holdsRows(middle) ? below : above) = middle;
    }
    return below;
}

std::vector<RecordedFileReader::StoredReading> RecordedFileReader::rowsInRange(fb::Transaction& transaction,
                                                                               quint64 first, quint64 end) {
    const fb::ParamMessage range(
        fb::textParams({QString::number(first), QString::number(end), QString::number(m_relation)}));
    std::vector<StoredReading> found;
    for (fb::Cursor cursor(m_connection.attachment(), transaction, rowsInRangeSql(), &range); !cursor.atEnd();
         cursor.next()) {
        const std::optional<StoredRowKey> key = StoredRowKey::fromBytes(cursor.row().bytesView(0));
        if (!key)
            throw KandeloError("The data file gave a row without its key");
        found.push_back({*key, readingAt(cursor.row(), 1)});
    }
    return found;
}

void RecordedFileReader::setReadAllLimit(std::chrono::milliseconds limit) {
    m_readAllLimit = limit;
    // An attach cannot be cut from outside: the client's own limit holds it, short enough that a
    // Cancel meanwhile is not kept waiting long.
    constexpr int kConnectTimeoutSeconds = 3;
    m_connection.setConnectTimeout(limit.count() == 0 ? 0 : kConnectTimeoutSeconds);
}

void RecordedFileReader::readAll(const Sink& sink, const std::stop_token& stop, int batchRows) {
    if (m_readAllLimit.count() == 0)
        return readAllRows(sink, stop, batchRows);
    m_connection.withinLimit(m_readAllLimit, [&] { readAllRows(sink, stop, batchRows); });
}

void RecordedFileReader::readAllRows(const Sink& sink, const std::stop_token& stop, int batchRows) {
    connect();
    // One stable view for the read and the lookups around it: the last row it finds on the last
    // page is the last row the read gives, also while another program goes on recording.
    fb::Transaction view(m_connection.attachment(), fb::TransactionKind::SnapshotRead);
    const quint64 pages = lastPage(view) + 1;
    // Rows are alike, so every full page holds about as many as the first: the progress is told
    // from that without counting the rows first.
    std::vector<StoredReading> firstPage = rowsInRange(view, 0, m_linesPerPage);
    const double expectedRows = double(std::max<quint64>(1, pages * firstPage.size()));
    ReadingBatch batch;
    int limit = std::min(kFirstBatchRows, batchRows);
    batch.reserve(limit);
    for (fb::Cursor cursor(m_connection.attachment(), view, readingsSql()); !cursor.atEnd(); cursor.next()) {
        if (stop.stop_requested())
            return;
        take(readingAt(cursor.row(), 0), batch);
        if (batch.size() >= limit) {
            const int percent = static_cast<int>(std::min(99.0, double(m_readingsDone) * 100 / expectedRows));
            if (!send(sink, batch, percent))
                return;
            limit = batchRows;
            batch.reserve(limit);
        }
    }
    if (stop.stop_requested())
        return;
    const std::vector<StoredReading> lastRows =
        pages == 1 ? std::move(firstPage)
                   : rowsInRange(view, (pages - 1) * m_linesPerPage, pages * m_linesPerPage);
    if (!lastRows.empty())
        m_lastKey = lastRows.back().key;
    if (!m_lifeInOrder) {
        m_life = LampLifeTracker(m_lifeSettings);
        // Sorting a long file takes the server long by its nature.
        m_connection.beyondLimit([&] { DataFileLife::feedReadings(m_connection, m_life); });
    }
    m_following = true;
    send(sink, batch, 100);
}

qint64 RecordedFileReader::readNew(const Sink& sink, bool countRows) {
    if (m_followLimit.count() == 0)
        return readNewRows(sink, countRows);
    qint64 count = 0;
    m_connection.withinLimit(m_followLimit, [&] { count = readNewRows(sink, countRows); });
    return count;
}

bool RecordedFileReader::isRecordedInto() {
    connect();
    if (m_followLimit.count() == 0)
        return RecordingClaim::isClaimedByAnother(m_connection);
    bool recorded = false;
    m_connection.withinLimit(m_followLimit,
                             [&] { recorded = RecordingClaim::isClaimedByAnother(m_connection); });
    return recorded;
}

qint64 RecordedFileReader::readNewRows(const Sink& sink, bool countRows) {
    connect();
    m_following = true;
    ReadingBatch batch;
    // Counting looks at the same state of the file as the lookups, so rows stored meanwhile do not
    // count as a change.
    fb::Transaction look(m_connection.attachment(),
                         countRows ? fb::TransactionKind::SnapshotRead : fb::TransactionKind::Read);
    for (;;) {
        const auto [first, end] = StoredRowKeys::recordsAfter(m_lastKey, m_linesPerPage);
        const quint64 secondPage = (end - 1) / m_linesPerPage;
        const std::vector<StoredReading> found = rowsInRange(look, first, end);
        for (const StoredReading& stored : found)
            take(stored.reading, batch);
        if (!found.empty())
            m_lastKey = found.back().key;
        // Rows on the second page mean the writer may have gone on to a third: look again from
        // there before waiting for the next poll.
        if (found.empty() || found.back().key.page(m_linesPerPage) < secondPage)
            break;
    }
    if (countRows) {
        fb::Cursor stored(m_connection.attachment(), look,
                          QStringLiteral("SELECT COUNT(*) FROM %1")
                              .arg(QString::fromLatin1(DataFileFormat::kSignalsTable)));
        if (static_cast<qint64>(stored.row().asDouble(0)) != m_readingsDone)
            throw RowsNotAppended(
                QStringLiteral("Rows of %1 were removed or replaced since it was read; it is read again.")
                    .arg(m_connection.database()));
    }
    look.commit();
    const qint64 count = batch.size();
    if (count > 0)
        send(sink, batch, 100);
    return count;
}
