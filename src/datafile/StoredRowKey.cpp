#include "datafile/StoredRowKey.h"

#include <QStringList>

namespace {

// The key's layout: the table's id in two bytes, the record number's fifth byte, a byte kept for
// the engine, then the record number's low four bytes; numbers with their low byte first. The key
// holds the record number plus one, so that no row's key is all zero.
constexpr int kKeyLength = 8;
// The engine refuses longer IN lists.
constexpr int kMaxListLength = 1000;
// A data page's header, and per line its slot in the page's index plus the shortest record header.
constexpr int kDataPageHeader = 24;
constexpr int kLineCost = 4 + 13;

quint64 byteAt(const QByteArray& bytes, int index) {
    return static_cast<quint8>(bytes[index]);
}

} // namespace

std::optional<StoredRowKey> StoredRowKey::fromBytes(const QByteArray& bytes) {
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

std::vector<StoredRowKey> keysAfter(quint16 relation, const std::optional<StoredRowKey>& after,
                                     quint64 linesPerPage) {
    const quint64 first = after ? after->record + 1 : 0;
    const quint64 end = (first / linesPerPage + 2) * linesPerPage;
    std::vector<StoredRowKey> keys;
    keys.reserve(end - first);
    for (quint64 record = first; record < end; ++record)
        keys.push_back({relation, record});
    return keys;
}

QStringList lookupConditions(const std::vector<StoredRowKey>& keys) {
    QStringList conditions;
    for (std::size_t start = 0; start < keys.size(); start += kMaxListLength) {
        QStringList literals;
        for (std::size_t i = start; i < std::min(keys.size(), start + kMaxListLength); ++i)
            literals << keys[i].literal();
        conditions << QStringLiteral("RDB$DB_KEY IN (%1)").arg(literals.join(','));
    }
    return conditions;
}

} // namespace StoredRowKeys
