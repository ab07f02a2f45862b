#include "datafile/StoredRowKey.h"

#include <QStringList>

namespace {

// The key's layout: the table's id in two bytes, the record number's fifth byte, a byte kept for
// the engine, then the record number's low four bytes; numbers with their low byte first. The key
// holds the record number plus one, so that no row's key is all zero.
constexpr int kKeyLength = 8;
// A data page's header, and per line its slot in the page's index plus the shortest record header.
constexpr int kDataPageHeader = 24;
constexpr int kLineCost = 4 + 13;

quint64 byteAt(QByteArrayView bytes, int index) {
    return static_cast<quint8>(bytes[index]);
}

} // namespace

std::optional<StoredRowKey> StoredRowKey::fromBytes(QByteArrayView bytes) {
    if (bytes.size() != kKeyLength)
        return std::nullopt;
    StoredRowKey key;
    key.relation = static_cast<quint16>(byteAt(bytes, 0) | byteAt(bytes, 1) << 8);
    const quint64 stored = byteAt(bytes, 4) | byteAt(bytes, 5) << 8 | byteAt(bytes, 6) << 16 |
                           byteAt(bytes, 7) << 24 | byteAt(bytes, 2) << 32;
    if (stored == 0)
        return std::nullopt;
    key.record = stored - 1;
    return key;
}

QByteArray StoredRowKey::bytes() const {
    const quint64 stored = record + 1;
    QByteArray bytes(kKeyLength, '\0');
    bytes[0] = static_cast<char>(relation & 0xff);
    bytes[1] = static_cast<char>(relation >> 8);
    bytes[2] = static_cast<char>((stored >> 32) & 0xff);
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<char>((stored >> (8 * i)) & 0xff);
    return bytes;
}

QString StoredRowKey::literal() const {
    return QStringLiteral("x'%1'").arg(QString::fromLatin1(bytes().toHex().toUpper()));
}

namespace StoredRowKeys {

quint64 linesPerPage(int pageSize) {
    return static_cast<quint64>((pageSize - kDataPageHeader) / kLineCost);
}

std::pair<quint64, quint64> recordsAfter(const std::optional<StoredRowKey>& after, quint64 linesPerPage) {
    const quint64 first = after ? after->record + 1 : 0;
    return {first, (first / linesPerPage + 2) * linesPerPage};
}

QString lookupCondition(const std::vector<StoredRowKey>& keys) {
    QStringList literals;
    for (const StoredRowKey& key : keys)
        literals << key.literal();
    return QStringLiteral("RDB$DB_KEY IN (%1)").arg(literals.join(','));
}

QString keyExpression(const QString& relation, const QString& record) {
    const QString stored = QStringLiteral("(%1 + 1)").arg(record);
    const auto byte = [](const QString& number, int shift) {
        return QStringLiteral("ASCII_CHAR(BIN_AND(BIN_SHR(%1, %2), 255))").arg(number).arg(shift);
    };
    return QStringList{
        byte(relation, 0), byte(relation, 8), byte(stored, 32), QStringLiteral("ASCII_CHAR(0)"),
        byte(stored, 0),   byte(stored, 8),   byte(stored, 16), byte(stored, 24)}
        .join(QStringLiteral(" || "));
}

} // namespace StoredRowKeys
