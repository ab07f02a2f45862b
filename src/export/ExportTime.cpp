#include "export/ExportTime.h"

#include "util/DateTime.h"

#include <QDateTime>
#include <cmath>

std::optional<double> parseExportTime(const QString& text) {
    const QString trimmed = text.trimmed();
    bool isNumber = false;
    const double days = trimmed.toDouble(&isNumber);
    if (isNumber)
        return std::isfinite(days) ? std::optional(days) : std::nullopt;

    if (trimmed.size() == 10) {
        const QDate date = QDate::fromString(trimmed, Qt::ISODate);
        return date.isValid() ? std::optional(DateTime::fromQDateTime(date.startOfDay())) : std::nullopt;
    }
    QString isoText = trimmed;
    if (isoText.size() > 10 && isoText.at(10) == QLatin1Char(' '))
        isoText[10] = QLatin1Char('T');
    const QDateTime time = QDateTime::fromString(isoText, Qt::ISODateWithMs);
    if (!time.isValid() || isoText.size() < 16 || isoText.at(10) != QLatin1Char('T'))
        return std::nullopt;
    return DateTime::fromQDateTime(time.toLocalTime());
}
