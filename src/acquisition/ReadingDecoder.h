#pragma once

#include <QChar>
#include <QString>
#include <array>
#include <optional>

// Decoding of one value of an instrument line and its text for the displays and the data file.
namespace ReadingDecoder {

// Hexadecimal digits in either case, leading zeros allowed, whose value fits in 32 bits; the 32
// bits are taken as a signed value, so 80000000 and above read as negative. Anything else
// (empty, another character, more than 32 bits) gives nullopt.
std::optional<qint32> decodeHex(const QString& part);

// At most four significant digits: 0..9999 as plain digits, larger magnitudes in scientific form
// rounded half up ("1E4", "4.398E4"), with decimalPoint as the separator of the mantissa.
QString valueText(qint32 value, QChar decimalPoint);

// The five values that a data file records from an instrument line, or nullopt when the line is
// not recorded: a part that is no hexadecimal value, or fewer than five parts. Parts after the
// fifth are checked but not kept.
std::optional<std::array<qint32, 5>> recordableValues(const QString& line);

} // namespace ReadingDecoder
