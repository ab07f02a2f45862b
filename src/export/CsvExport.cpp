#include "export/CsvExport.h"

#include "datafile/DataFileFormat.h"
#include "datafile/DbConnection.h"
#include "datafile/FbAttachment.h"
#include "export/CsvRows.h"
#include "export/IntervalRows.h"
#include "formats/TargetFile.h"
#include "util/KandeloError.h"
#include "util/WorkProgress.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <utility>

namespace {

// Written out whenever this much has gathered: large enough that the system sees few writes.
constexpr std::size_t kFlushSize = 1 << 18;

QString signalsTable() {
    return QString::fromLatin1(DataFileFormat::kSignalsTable);
}

// The rows a choice takes: all of them, or those with a time within the bounds given.
QString condition(const CsvExportChoice& choice) {
    if (!choice.needsTime())
        return {};
    QString where = QStringLiteral(" WHERE SIGNAL_TIME IS NOT NULL");
    if (choice.from)
        where += QStringLiteral(" AND SIGNAL_TIME >= ?");
    if (choice.to)
        where += QStringLiteral(" AND SIGNAL_TIME <= ?");
    return where;
}

std::unique_ptr<fb::ParamMessage> bounds(const CsvExportChoice& choice) {
    std::vector<fb::Param> values;
    if (choice.from)
        values.emplace_back(*choice.from);
    if (choice.to)
        values.emplace_back(*choice.to);
    return values.empty() ? nullptr : std::make_unique<fb::ParamMessage>(values);
}

qint64 countReadings(DbConnection& connection, const CsvExportChoice& choice) {
    const auto parameters = bounds(choice);
    fb::Cursor count(connection.attachment(),
                     QStringLiteral("SELECT COUNT(*) FROM %1").arg(signalsTable()) + condition(choice),
                     fb::TransactionKind::SnapshotRead, parameters.get());
    return count.atEnd() ? 0 : static_cast<qint64>(count.row().asDouble(0));
}

// The CSV text on its way to the temporary file, written in large pieces.
class CsvFile {
public:
    explicit CsvFile(const TargetFile& target) : m_target(target.targetPath()) {
        m_file = std::fopen(QFile::encodeName(target.temporaryPath()).constData(), "wb");
        if (!m_file)
            fail();
        m_text.reserve(kFlushSize * 2);
    }
    ~CsvFile() {
        if (m_file)
            std::fclose(m_file);
    }
    CsvFile(const CsvFile&) = delete;
    CsvFile& operator=(const CsvFile&) = delete;

    std::string& text() { return m_text; }
    void flushWhenFull() {
        if (m_text.size() >= kFlushSize)
            flush();
    }
    void close() {
        flush();
        std::FILE* file = std::exchange(m_file, nullptr);
        if (std::fclose(file) != 0)
            fail();
    }

private:
    void flush() {
        if (std::fwrite(m_text.data(), 1, m_text.size(), m_file) != m_text.size())
            fail();
        m_text.clear();
    }
    [[noreturn]] void fail() const { throw KandeloError(cannotWriteMessage(m_target, errno)); }

    QString m_target;
    std::FILE* m_file = nullptr;
    std::string m_text;
};

void readValues(const fb::RowMessage& row, ReadingScan::LampValues& values) {
    for (int lamp = 0; lamp < ReadingScan::kLamps; ++lamp) {
        if (row.isNull(lamp + 1))
            values[static_cast<std::size_t>(lamp)].reset();
        else
            values[static_cast<std::size_t>(lamp)] = row.asDouble(lamp + 1);
    }
}

} // namespace

QString csvReadingsSql(const CsvExportChoice& choice) {
    QString sql =
        QStringLiteral("SELECT SIGNAL_TIME, SIGNAL_1, SIGNAL_2, SIGNAL_3, SIGNAL_4, SIGNAL_5 FROM %1")
            .arg(signalsTable()) +
        condition(choice);
    // Intervals need the readings in time order; so does a range, which is read as a stretch of
    // time. All readings come as stored, with no sort to wait for.
    return choice.needsTime() ? sql + QStringLiteral(" ORDER BY SIGNAL_TIME") : sql;
}

void writeCsvExport(DbConnection& connection, const CsvExportChoice& choice, const QString& targetPath,
                    WorkProgress* progress) {
    TargetFile target(targetPath);
    if (progress)
        progress->setTotal(countReadings(connection, choice));
    CsvFile file(target);
    CsvRows rows;
    std::optional<IntervalRows> intervals;
    if (choice.everySeconds)
        intervals.emplace(*choice.everySeconds / 86400.0);
    file.text() = intervals ? CsvRows::intervalsHeader() : CsvRows::readingsHeader();

    const auto parameters = bounds(choice);
    ReadingScan::LampValues values;
    for (fb::Cursor cursor(connection.attachment(), csvReadingsSql(choice), fb::TransactionKind::SnapshotRead,
                           parameters.get());
         !cursor.atEnd(); cursor.next()) {
        const fb::RowMessage& row = cursor.row();
        readValues(row, values);
        const std::optional<double> time = row.isNull(0) ? std::nullopt : std::optional(row.asDouble(0));
        if (!intervals) {
            rows.appendReading(file.text(), time, values);
        } else if (const std::optional<ReadingBucket> closed = intervals->add(*time, values)) {
            rows.appendInterval(file.text(), *closed);
        }
        file.flushWhenFull();
        if (progress)
            progress->advance();
    }
    if (intervals)
        if (const std::optional<ReadingBucket> last = intervals->finish())
            rows.appendInterval(file.text(), *last);
    file.close();
    if (progress)
        progress->throwIfCancelled();
    target.commit();
}
