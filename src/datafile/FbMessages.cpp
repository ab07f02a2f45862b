/*
 * Builds the message buffers that carry values into and out of prepared statements. ParamMessage
 * declares each parameter to the engine as a VARCHAR of the text's own length in character set
 * NONE, or as a DOUBLE PRECISION. It asks the engine for the resulting layout and copies the
 * values into a zeroed buffer at the engine's offsets. RowMessage rewrites a statement's output
 * metadata so that the engine converts every numeric column to a double and every other column to
 * text, and it records each column's offsets. A cursor fills the buffer; the accessors read from
 * it. Every type is set as type + 1, the engine's nullable form, so every field has a null flag.
 */
#include "datafile/FbMessages.h"

#include "datafile/EngineErrors.h"
#include "datafile/FbAttachment.h"
#include "datafile/FbEngine.h"
#include "util/KandeloError.h"

#include <charconv>
#include <cstring>
#include <ibase.h>

namespace fb {

namespace {

// Character set 0 is NONE: the bytes pass through without conversion.
constexpr unsigned kCharsetNone = 0;
// Room for the text of a date, time or boolean column.
constexpr unsigned kOtherTextLength = 64;

bool isNumericType(unsigned type) {
    switch (type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return true;
    default:
        return false;
    }
}

bool isTextType(unsigned type) {
    return type == SQL_TEXT || type == SQL_VARYING;
}

struct Layout {
    Ref<Firebird::IMessageMetadata> metadata;
    unsigned length = 0;
};

// Each call through status throws on an engine error, by way of Status::checkException. The
// returned length is the size that a buffer for the whole message needs.
Layout finish(Firebird::IMetadataBuilder* builder) {
    Status status;
    Layout layout;
    layout.metadata = Ref<Firebird::IMessageMetadata>(builder->getMetadata(&status));
    layout.length = layout.metadata->getMessageLength(&status);
    return layout;
}

} // namespace

// A null QString becomes NULL (monostate), while an empty but non-null one becomes an empty text,
// so the two stay distinct.
std::vector<Param> textParams(const QStringList& texts) {
    std::vector<Param> params;
    params.reserve(texts.size());
    for (const QString& text : texts) {
        if (text.isNull())
            params.emplace_back(std::monostate());
        else
            params.emplace_back(engineText(text));
    }
    return params;
}

ParamMessage::ParamMessage(const std::vector<Param>& values) {
    Status status;
    const auto count = static_cast<unsigned>(values.size());
    Ref<Firebird::IMetadataBuilder> builder(master()->getMetadataBuilder(&status, count));
    for (unsigned i = 0; i < count; ++i) {
        if (const auto* text = std::get_if<QByteArray>(&values[i])) {
            builder->setType(&status, i, SQL_VARYING + 1);
            // An empty text declares length 1 rather than 0. Its length prefix, written below,
            // still says 0, so it reads as empty.
            builder->setLength(&status, i, std::max<unsigned>(1, text->size()));
            builder->setCharSet(&status, i, kCharsetNone);
        } else {
            // Both doubles and NULLs take the DOUBLE layout. For a NULL, the field stays zero and
            // only its flag matters.
            builder->setType(&status, i, SQL_DOUBLE + 1);
            builder->setLength(&status, i, sizeof(double));
        }
    }
    Layout layout = finish(builder.get());
    m_metadata = std::move(layout.metadata);
    // The buffer is zero-filled, so the fields of NULL parameters, which are not written below,
    // hold zeros.
    m_buffer.assign(layout.length, 0);
    unsigned char* base = m_buffer.data();
    for (unsigned i = 0; i < count; ++i) {
        unsigned char* field = base + m_metadata->getOffset(&status, i);
        // The engine's null indicator is a short: -1 for NULL and 0 for a value.
        auto* nullFlag = reinterpret_cast<short*>(base + m_metadata->getNullOffset(&status, i));
        *nullFlag = std::holds_alternative<std::monostate>(values[i]) ? -1 : 0;
        if (const auto* text = std::get_if<QByteArray>(&values[i])) {
            // VARCHAR data is a 16-bit length prefix followed by the bytes.
            const auto size = static_cast<unsigned short>(text->size());
            std::memcpy(field, &size, sizeof size);
            std::memcpy(field + sizeof size, text->constData(), size);
        } else if (const auto* number = std::get_if<double>(&values[i])) {
            std::memcpy(field, number, sizeof *number);
        }
    }
}

// Starts from a builder copied from the statement's own output metadata, so names and other
// attributes carry over. Only type, scale, length and character set are overridden.
RowMessage::RowMessage(Firebird::IMessageMetadata* statementOutput) {
    Status status;
    const unsigned count = statementOutput->getCount(&status);
    Ref<Firebird::IMetadataBuilder> builder(statementOutput->getBuilder(&status));
    m_columns.resize(count);
    for (unsigned i = 0; i < count; ++i) {
        // Clearing the low bit drops the nullable mark, so the type compares with the plain SQL_
        // constants.
        const unsigned type = statementOutput->getType(&status, i) & ~1u;
        m_names << QString::fromUtf8(statementOutput->getAlias(&status, i));
        m_columns[i].numeric = isNumericType(type);
        m_columns[i].fixedWidth = type == SQL_TEXT;
        // A single blob or array column stops the whole message from being built, and the error
        // names that column.
        if (type == SQL_BLOB || type == SQL_ARRAY)
            throw KandeloError(EngineErrors::unreadableColumn(m_names.last()));
        if (m_columns[i].numeric) {
            builder->setType(&status, i, SQL_DOUBLE + 1);
            // Scale 0 has the engine apply a NUMERIC or DECIMAL column's scale while converting: a
            // NUMERIC(9,2) value stored as 12345 arrives as 123.45.
            builder->setScale(&status, i, 0);
            builder->setLength(&status, i, sizeof(double));
        } else {
            builder->setType(&status, i, SQL_VARYING + 1);
            // Text columns keep their own length and character set. Dates, times and booleans get
            // a 64-byte VARCHAR in NONE, which the engine fills with its text form of the value.
            if (!isTextType(type)) {
                builder->setLength(&status, i, kOtherTextLength);
                builder->setCharSet(&status, i, kCharsetNone);
            }
        }
    }
    Layout layout = finish(builder.get());
    m_metadata = std::move(layout.metadata);
    m_buffer.assign(layout.length, 0);
    for (unsigned i = 0; i < count; ++i) {
        // The offsets exist only once the engine has laid out the rewritten metadata, so they are
        // read after finish().
        m_columns[i].offset = m_metadata->getOffset(&status, i);
        m_columns[i].nullOffset = m_metadata->getNullOffset(&status, i);
    }
}

int RowMessage::requireColumn(const QString& name) const {
    const int column = columnIndex(name);
    if (column < 0)
        throw KandeloError(QString("Field '%1' not found").arg(name));
    return column;
}

int RowMessage::columnIndex(const QString& name) const {
    // Callers mostly spell names as the engine stores them: the exact match is the cheap one.
    const qsizetype exact = m_names.indexOf(name);
    if (exact >= 0)
        return static_cast<int>(exact);
    // Falls back to a linear scan that ignores letter case. When two names differ only in case,
    // the first one wins.
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool RowMessage::isNull(int column) const {
    short flag = 0;
    // The flag is copied out rather than read through a cast, so the read does not depend on the
    // buffer's alignment.
    std::memcpy(&flag, m_buffer.data() + m_columns[column].nullOffset, sizeof flag);
    return flag != 0;
}

double RowMessage::asDouble(int column) const {
    if (isNull(column))
        return 0.0;
    if (m_columns[column].numeric) {
        double number = 0;
        std::memcpy(&number, m_buffer.data() + m_columns[column].offset, sizeof number);
        return number;
    }
    const QString text = asText(column).trimmed();
    if (text.isEmpty())
        return 0.0;
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok)
        throw KandeloError(QString("'%1' is not a valid floating point value").arg(text));
    return number;
}

QByteArrayView RowMessage::bytesView(int column) const {
    // A numeric column has no stored text bytes, so it gives an empty view, as NULL does.
    if (isNull(column) || m_columns[column].numeric)
        return {};
    const unsigned char* field = m_buffer.data() + m_columns[column].offset;
    unsigned short length = 0;
    std::memcpy(&length, field, sizeof length);
    return {reinterpret_cast<const char*>(field + sizeof length), qsizetype(length)};
}

QString RowMessage::asText(int column) const {
    if (isNull(column))
        return QString();
    // Numbers go through doubleText, so 0.1 reads back as "0.1" rather than with a fixed number of
    // decimals.
    if (m_columns[column].numeric)
        return doubleText(asDouble(column));
    const unsigned char* field = m_buffer.data() + m_columns[column].offset;
    unsigned short length = 0;
    std::memcpy(&length, field, sizeof length);
    const char* text = reinterpret_cast<const char*>(field + sizeof length);
    // The padding is no part of what was stored: "L101" comes back as "L101", not "L101      ".
    if (m_columns[column].fixedWidth) {
        // Only trailing blanks are dropped, and only for CHAR columns. A VARCHAR keeps any
        // trailing blanks it was stored with.
        while (length > 0 && text[length - 1] == ' ')
            --length;
    }
    return QString::fromUtf8(text, length);
}

QVariant RowMessage::value(int column) const {
    if (isNull(column))
        return QVariant();
    if (m_columns[column].numeric)
        return asDouble(column);
    return asText(column);
}

QString doubleText(double value) {
    char text[32];
    // std::to_chars without a format gives the shortest text that reads back as the same double:
    // 0.1 gives "0.1" and 1e21 gives "1e+21". 32 characters hold any such text.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return QString::fromLatin1(text, result.ptr - text);
}

} // namespace fb
