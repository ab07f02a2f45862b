#include "report/LifeReportSets.h"

#include "life/LampStateText.h"
#include "report/ReportNames.h"

using namespace ReportNames;

namespace {

constexpr double kSecondsPerHour = 3600.0;

} // namespace

namespace LifeReportSets {

FileLife readLife(DbConnection& connection, const LifeSettings& settings, WorkProgress* progress) {
    FileLife life;
    life.lamps = DataFileLife::readLamps(connection, settings, progress);
    life.fit = fitWeibull(DataFileLife::observationsInHours(life.lamps));
    return life;
}

std::vector<ReportColumn> columns() {
    return {{kChannel, ReportColumnType::Number},
            {kSerialNumber, ReportColumnType::Text},
            {kState, ReportColumnType::Text},
            {kBurnHours, ReportColumnType::Number},
            {kFailedAt, ReportColumnType::DateTime}};
}

StoredReportDataSet::Records records(const FileLife& life) {
    StoredReportDataSet::Records records;
    for (const FileLamp& lamp : life.lamps)
        records.push_back(
            {static_cast<double>(lamp.channel), lamp.serialNumber, LampStateText::stateWord(lamp.life.state),
             lamp.life.burnSeconds / kSecondsPerHour,
             lamp.life.failedAt ? ReportValue{ReportDateTime{*lamp.life.failedAt}} : ReportValue{}});
    return records;
}

bool isFitValue(const QString& name) {
    for (const QString& known : {kLifeShapeValue, kLifeScaleValue, kLifeB10Value, kLifeB50Value})
        if (name.compare(known, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

ReportValue fitValue(const FileLife& life, const QString& name) {
    if (!life.fit)
        return {};
    if (name.compare(kLifeShapeValue, Qt::CaseInsensitive) == 0)
        return life.fit->shape;
    if (name.compare(kLifeScaleValue, Qt::CaseInsensitive) == 0)
        return life.fit->scale;
    if (name.compare(kLifeB10Value, Qt::CaseInsensitive) == 0)
        return life.fit->b10;
    if (name.compare(kLifeB50Value, Qt::CaseInsensitive) == 0)
        return life.fit->b50;
    return {};
}

} // namespace LifeReportSets
