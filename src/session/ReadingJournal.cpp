/*
 * Builds and reads back the journal's text. header() picks the old or the named header, and line()
 * writes one reading. parse() walks the text line by line and stops at the first line that is cut
 * off or malformed, keeping how many bytes were good. committedPrefix() matches the journal's rows
 * against rows read from the data file, keyed by time and by values rounded to tenths, to count
 * how many leading rows the file already holds.
 */
#include "session/ReadingJournal.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <map>

namespace ReadingJournal {

const char* const kHeader = "kandelo reading journal 1\n";

namespace {
const char* const kNamedHeaderStart = "kandelo reading journal 2 ";
}

QByteArray header(const QString& dataFile) {
    if (dataFile.isEmpty())
        return kHeader;
    // Percent encoding turns spaces and line ends in the name into escapes such as %20 and %0A, so
    // parse can take the first '\n' as the header's end.
    return kNamedHeaderStart + dataFile.toUtf8().toPercentEncoding() + '\n';
}

namespace {
// What the reading path gives as a value text: digits, a sign, a point, an exponent.
const QRegularExpression kValuePattern(R"(^-?[0-9]+(\.[0-9]+)?(E[0-9]+)?$)");
// A row as the file keeps it: the time, and each value in tenths (the columns are DECIMAL(5,1)).
using StoredKey = std::pair<double, std::array<qint64, 5>>;

StoredKey storedKey(const SignalRow& row) {
    StoredKey key{row.time, {}};
    for (std::size_t i = 0; i < row.values.size(); ++i)
        key.second[i] = std::llround(row.values[i].toDouble() * 10);
    return key;
}

} // namespace

QByteArray line(const SignalRow& row) {
    // Seventeen significant digits are enough for any double to parse back to the very same value.
    QByteArray text = QByteArray::number(row.time, 'g', 17);
    for (const QString& value : row.values)
        text += ' ' + value.toLatin1();
    return text + '\n';
}

Parsed parse(const QByteArray& text, bool header) {
    Parsed parsed;
    qint64 position = 0;
    if (header) {
        if (text.startsWith(kHeader)) {
            position = QByteArray(kHeader).size();
        } else if (text.startsWith(kNamedHeaderStart)) {
            const qint64 end = text.indexOf('\n');
            // A named header cut before its line end leaves hasHeader false and validLength 0, as
            // if the text held no journal.
            if (end < 0)
                return parsed;
            const qint64 nameStart = QByteArray(kNamedHeaderStart).size();
            parsed.dataFile =
                QString::fromUtf8(QByteArray::fromPercentEncoding(text.mid(nameStart, end - nameStart)));
            position = end + 1;
        } else {
            return parsed;
        }
        parsed.hasHeader = true;
        parsed.headerLength = position;
    }
    // With only a header, validLength is the header's length, so the first line is written just
    // after it.
    parsed.validLength = position;
    while (position < text.size()) {
        const qint64 end = text.indexOf('\n', position);
        // A last line without its line end was torn while it was written; it and anything after it
        // are left out of validLength.
        if (end < 0)
            break;
        const QList<QByteArray> fields = text.mid(position, end - position).split(' ');
        // The time and the five values make six fields; a doubled or missing space ends the parse
        // here.
        if (fields.size() != 6)
            break;
        SignalRow row;
        bool ok = false;
        row.time = fields[0].toDouble(&ok);
        if (!ok || !std::isfinite(row.time))
            break;
        for (std::size_t i = 0; i < row.values.size() && ok; ++i) {
            row.values[i] = QString::fromLatin1(fields[static_cast<int>(i) + 1]);
            ok = kValuePattern.match(row.values[i]).hasMatch();
        }
        if (!ok)
            break;
        parsed.rows.push_back(std::move(row));
        position = end + 1;
        parsed.validLength = position;
    }
    return parsed;
}

std::size_t committedPrefix(const std::vector<SignalRow>& rows, const std::vector<SignalRow>& fileRows) {
    std::map<StoredKey, int> stored;
    for (const SignalRow& row : fileRows)
        ++stored[storedKey(row)];
    std::size_t count = 0;
    for (; count < rows.size(); ++count) {
        const auto found = stored.find(storedKey(rows[count]));
        // A count of 0 means earlier rows used up every file row with this key. For example, rows
        // A, A, B against a file holding A once gives 1.
        if (found == stored.end() || found->second == 0)
            break;
        --found->second;
    }
    return count;
}

} // namespace ReadingJournal
