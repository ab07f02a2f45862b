#pragma once

#include "datafile/FbRef.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <firebird/Interface.h>
#include <variant>
#include <vector>

namespace fb {

// One value handed to a statement: NULL, text (the engine converts it to the column's type) or a
// double. Text is the rule: a conversion the engine makes raises the engine's error on a bad value,
// where a conversion on our side could store a wrong one silently.
using Param = std::variant<std::monostate, QByteArray, double>;

// Texts as parameters; a null QString stands for NULL.
std::vector<Param> textParams(const QStringList& texts);

// The input message of a statement, built from its values.
class ParamMessage {
public:
    explicit ParamMessage(const std::vector<Param>& values);

    Firebird::IMessageMetadata* metadata() const { return m_metadata.get(); }
    const unsigned char* buffer() const { return m_buffer.data(); }

private:
    Ref<Firebird::IMessageMetadata> m_metadata;
    std::vector<unsigned char> m_buffer;
};

// The output message of a statement, each column coerced by the engine: numbers of any kind to
// DOUBLE PRECISION, everything else to text. Blobs and arrays are refused.
class RowMessage {
public:
    explicit RowMessage(Firebird::IMessageMetadata* statementOutput);

    Firebird::IMessageMetadata* metadata() const { return m_metadata.get(); }
    unsigned char* buffer() { return m_buffer.data(); }

    int columnCount() const { return static_cast<int>(m_columns.size()); }
    const QStringList& columnNames() const { return m_names; }
    // Index of the column of that name, letter case ignored; -1 when there is none.
    int columnIndex(const QString& name) const;
    // The same, throwing "Field '<name>' not found" when there is none.
    int requireColumn(const QString& name) const;
    bool isNumeric(int column) const { return m_columns[column].numeric; }

    bool isNull(int column) const;
    // NULL reads as 0; text columns are read with a point as decimal separator.
    double asDouble(int column) const;
    // NULL reads as an empty text; numbers as their shortest exact decimal text; a fixed-width
    // text column without the blanks the engine pads it with.
    QString asText(int column) const;
    // A text column's bytes as stored, for binary values such as a row's key; in place, valid
    // until the next row is fetched.
    QByteArrayView bytesView(int column) const;
    // NULL as an invalid QVariant, numbers as double, the rest as QString.
    QVariant value(int column) const;

private:
    struct Column {
        bool numeric = false;
        bool fixedWidth = false; // CHAR(n): the engine pads the value with blanks to n
        unsigned offset = 0;
        unsigned nullOffset = 0;
    };

    Ref<Firebird::IMessageMetadata> m_metadata;
    std::vector<unsigned char> m_buffer;
    std::vector<Column> m_columns;
    QStringList m_names;
};

// Shortest decimal text that reads back as the same double, with a point as separator.
QString doubleText(double value);

} // namespace fb
