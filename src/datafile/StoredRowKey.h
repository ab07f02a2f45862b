#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <utility>
#include <vector>

// The engine's key of a stored row (RDB$DB_KEY): the table's id and the row's record number. A
// record number is the sequence number of the row's data page within the table times the lines a
// data page can hold, plus the row's line on that page. Rows that are only ever appended fill one
// page after the other, line by line, so the rows stored after a known one are found by looking up
// keys after it; a lookup by key reads one page, where a condition on any column of a table without
// an index reads the whole table.
struct StoredRowKey {
    quint16 relation = 0;
    quint64 record = 0;

    // Nullopt unless bytes is the engine's eight-byte key.
    static std::optional<StoredRowKey> fromBytes(QByteArrayView bytes);
    QByteArray bytes() const;
    // The key as a literal for a statement's text.
    QString literal() const;

    quint64 page(quint64 linesPerPage) const { return record / linesPerPage; }
    quint64 line(quint64 linesPerPage) const { return record % linesPerPage; }

    bool operator==(const StoredRowKey&) const = default;
};

namespace StoredRowKeys {

// The most rows a data page of that size holds: the step of record numbers from one page to the
// next.
quint64 linesPerPage(int pageSize);

// The record numbers, first to end (not included), that a row stored after `after` can take on
// its own page and on the next one; with no row yet, those of the table's first two pages.
std::pair<quint64, quint64> recordsAfter(const std::optional<StoredRowKey>& after, quint64 linesPerPage);

// "RDB$DB_KEY IN (...)" over a few keys.
QString lookupCondition(const std::vector<StoredRowKey>& keys);

// The statements' text that makes a row's key from the table's id and record number (parameters or
// variables of PSQL, given by name), as StoredRowKey::bytes does.
QString keyExpression(const QString& relation, const QString& record);

} // namespace StoredRowKeys
