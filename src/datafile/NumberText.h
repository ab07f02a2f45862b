#pragma once

#include <QChar>
#include <QString>

// Number texts handed to the engine, which reads a point as decimal separator whatever the
// operator's locale; displays may pass the locale's separator instead.
namespace NumberText {

// Fixed notation with two decimals: 43509.6458 gives "43509.65".
QString fixedTwoDecimals(double value);

// A reading's value with at most four significant digits: 0 to 9999 as plain digits, larger
// values in scientific form rounded half up (10000 gives "1E4", 43981 gives "4.398E4").
// Negative values the same with a leading minus.
QString valueText(qint32 value, QChar decimalSeparator = QLatin1Char('.'));

} // namespace NumberText
