/*
 * Decodes the hexadecimal parts of an instrument line into signed 32-bit values and formats values
 * with four significant digits.
 */
#include "acquisition/ReadingDecoder.h"

#include "util/StringHelpers.h"

#include <QStringList>

#include <cstdlib>

namespace ReadingDecoder {

std::optional<qint32> decodeHex(const QString& part) {
    if (part.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (QChar c : part) {
        int digit;
        char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (u >= 'a' && u <= 'f')
            digit = u - 'a' + 10;
        else if (u >= 'A' && u <= 'F')
            digit = u - 'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + static_cast<quint64>(digit);
        // Checked after each digit, so nine significant digits fail before the 64-bit value can
        // overflow.
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    // The bits are reinterpreted: "FFFFFFFF" gives -1.
    return static_cast<qint32>(static_cast<quint32>(value));
}

QString valueText(qint32 value, QChar decimalPoint) {
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    // Widened first, so the smallest qint32's magnitude 2147483648 fits.
    const qint64 magnitude = std::llabs(static_cast<qint64>(value));
    if (magnitude <= 9999)
        return sign + QString::number(magnitude);

    QString digits = QString::number(magnitude);
    int exponent = static_cast<int>(digits.size()) - 1;
    qint64 mantissa = digits.left(4).toLongLong();
    // The fifth digit rounds: 43985 gives mantissa 4399, exponent 4, "4.399E4".
    if (digits[4].unicode() >= '5')
        ++mantissa;
    // Rounding 99995 gives 10000, which becomes 1000 with exponent 5, "1E5".
    if (mantissa == 10000) {
        mantissa = 1000;
        ++exponent;
    }
    // The leading digit goes before the point; 4390 leaves "39", and 1000 leaves no fraction.
    QString fraction = QString::number(mantissa).mid(1);
    while (fraction.endsWith('0'))
        fraction.chop(1);
    QString text = sign + QString::number(mantissa / 1000);
    if (!fraction.isEmpty())
        text += decimalPoint + fraction;
    return text + "E" + QString::number(exponent);
}

std::optional<std::array<qint32, 5>> recordableValues(const QString& line) {
    QStringList parts;
    splitDelimited(',', line, &parts);
    std::array<qint32, 5> values{};
    // Fewer than five parts fail before any is decoded.
    if (parts.size() < static_cast<int>(values.size()))
        return std::nullopt;
    for (int i = 0; i < parts.size(); ++i) {
        const auto value = decodeHex(parts[i]);
        if (!value)
            return std::nullopt;
        // Parts past the fifth must still decode, or the whole line fails.
        if (i < static_cast<int>(values.size()))
            values[i] = *value;
    }
    return values;
}

} // namespace ReadingDecoder
