#include "cli/LifeReport.h"

#include "life/LampStateText.h"
#include "util/DateTime.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr double kSecondsPerHour = 3600.0;

QString isoTime(double days) {
    return DateTime::toQDateTime(days).toString("yyyy-MM-ddTHH:mm:ss");
}

QJsonArray boundsArray(const std::pair<double, double>& bounds) {
    return QJsonArray{bounds.first, bounds.second};
}

} // namespace

namespace LifeReport {

QByteArray json(const std::vector<FileLamp>& lamps, const std::optional<WeibullEstimate>& fit) {
    QJsonArray lampArray;
    for (const FileLamp& lamp : lamps) {
        QJsonObject entry;
        entry["file"] = lamp.file;
        entry["channel"] = lamp.channel;
        entry["sn"] = lamp.serialNumber;
        entry["state"] = LampStateText::stateWord(lamp.life.state);
        entry["burn_hours"] = lamp.life.burnSeconds / kSecondsPerHour;
        entry["failed_at"] = lamp.life.failedAt ? QJsonValue(isoTime(*lamp.life.failedAt)) : QJsonValue();
        entry["life_hours"] =
            lamp.life.lifeSeconds ? QJsonValue(*lamp.life.lifeSeconds / kSecondsPerHour) : QJsonValue();
        lampArray.append(entry);
    }
    QJsonObject root;
    root["lamps"] = lampArray;
    if (fit) {
        QJsonObject weibull;
        weibull["failures"] = fit->failures;
        weibull["suspensions"] = fit->suspensions;
        weibull["shape"] = fit->shape;
        weibull["scale_hours"] = fit->scale;
        weibull["b10_hours"] = fit->b10;
        weibull["b50_hours"] = fit->b50;
        weibull["b10_bounds"] = boundsArray(fit->b10Bounds);
        weibull["b50_bounds"] = boundsArray(fit->b50Bounds);
        root["weibull"] = weibull;
    } else {
        root["weibull"] = QJsonValue();
    }
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QString table(const std::vector<FileLamp>& lamps, const std::optional<WeibullEstimate>& fit) {
    QString text = QString("%1  %2  %3  %4  %5  %6  %7\n")
                       .arg("File", -30)
                       .arg("Ch", 2)
                       .arg("SN", -10)
                       .arg("State", -10)
                       .arg("Burn time", 10)
                       .arg("Failed at", -19)
                       .arg("Life", 10);
    for (const FileLamp& lamp : lamps) {
        text += QString("%1  %2  %3  %4  %5  %6  %7\n")
                    .arg(lamp.file, -30)
                    .arg(lamp.channel, 2)
                    .arg(lamp.serialNumber, -10)
                    .arg(LampStateText::stateWord(lamp.life.state), -10)
                    .arg(LampStateText::durationText(lamp.life.burnSeconds), 10)
                    .arg(lamp.life.failedAt ? isoTime(*lamp.life.failedAt) : QString("-"), -19)
                    .arg(lamp.life.lifeSeconds ? LampStateText::durationText(*lamp.life.lifeSeconds)
                                               : QString("-"),
                         10);
    }
    text += "\n";
    if (!fit) {
        text += "Weibull: no fit (fewer than two failures); burn hours only.\n";
        return text;
    }
    const auto duration = [](double hours) { return LampStateText::durationText(hours * kSecondsPerHour); };
    auto bounded = [&](double value, const std::pair<double, double>& bounds) {
        return QString("%1  (90 %: %2 .. %3)")
            .arg(duration(value), duration(bounds.first), duration(bounds.second));
    };
    text += QString("Weibull: %1 failures, %2 suspensions\n").arg(fit->failures).arg(fit->suspensions);
    text += QString("  shape beta   %1\n").arg(fit->shape, 0, 'g', 5);
    text += QString("  scale eta    %1\n").arg(duration(fit->scale));
    text += QString("  B10 life     %1\n").arg(bounded(fit->b10, fit->b10Bounds));
    text += QString("  B50 life     %1\n").arg(bounded(fit->b50, fit->b50Bounds));
    return text;
}

} // namespace LifeReport
