#include "datafile/NumberText.h"

#include <cstdlib>

namespace NumberText {

QString fixedTwoDecimals(double value) {
    // QString::number never uses the locale.
    return QString::number(value, 'f', 2);
}

QString valueText(qint32 value, QChar decimalSeparator) {
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    qint64 magnitude = std::llabs(static_cast<qint64>(value));
    if (magnitude <= 9999)
        return sign + QString::number(magnitude);

    int exponent = 0;
    qint64 scale = 1;
    while (magnitude / scale >= 10000) {
        scale *= 10;
        ++exponent;
    }
    qint64 mantissa = (magnitude + scale / 2) / scale; // four digits, rounded half up
    exponent += 3;
    if (mantissa == 10000) {
        mantissa = 1000;
        ++exponent;
    }
    QString digits = QString::number(mantissa);
    QString fraction = digits.mid(1);
    while (fraction.endsWith('0'))
        fraction.chop(1);
    QString text = sign + digits.left(1);
    if (!fraction.isEmpty())
        text += decimalSeparator + fraction;
    return text + 'E' + QString::number(exponent);
}

} // namespace NumberText
