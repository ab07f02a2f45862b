/*
 * Turns a run record into JSON and back, and keeps it in a file. read and write go through
 * fromJson and toJson. Times are written as ISO text with their local offset and read back as
 * local day counts; a time of zero is written as null. fromJson returns nullopt for anything but a
 * whole record. write replaces the file whole, through QSaveFile when synced, or through a file
 * beside it and a rename when not.
 */
#include "session/RunRecord.h"

#include "util/DateTime.h"
#include "util/KandeloError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const QString kFileKey = QStringLiteral("file");
const QString kPortKey = QStringLiteral("port");
const QString kSerialNumbersKey = QStringLiteral("sn");
const QString kRunStartKey = QStringLiteral("run_start");
const QString kLastReadingKey = QStringLiteral("last_reading");

// Times are written with their offset from UTC, so a record still reads right after the clocks
// changed for summer time.
QJsonValue timeValue(double days) {
    // Zero means not set yet, as lastReading is before the first reading; it is written as null,
    // which timeFrom reads back as 0.
    if (days <= 0)
        return QJsonValue::Null;
    return DateTime::toQDateTime(days)
        .toOffsetFromUtc(DateTime::toQDateTime(days).offsetFromUtc())
        .toString(Qt::ISODateWithMs);
}

std::optional<double> timeFrom(const QJsonValue& value) {
    // A missing key is undefined rather than null, so it falls through to the parse below, which
    // fails.
    if (value.isNull())
        return 0.0;
    const QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    // Empty or malformed text, or a value that is not a string, gives nullopt, so fromJson rejects
    // the record.
    if (!time.isValid())
        return std::nullopt;
    return DateTime::fromQDateTime(time.toLocalTime());
}

} // namespace

QByteArray RunRecord::toJson() const {
    QJsonArray serials;
    for (const QString& serial : serialNumbers)
        serials.append(serial);
    const QJsonObject object{{kFileKey, dataFile},
                             {kPortKey, port},
                             {kSerialNumbersKey, serials},
                             {kRunStartKey, timeValue(runStart)},
                             {kLastReadingKey, timeValue(lastReading)}};
    return QJsonDocument(object).toJson();
}

std::optional<RunRecord> RunRecord::fromJson(const QByteArray& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    RunRecord record;
    record.dataFile = object.value(kFileKey).toString();
    const int port = object.value(kPortKey).toInt(0);
    const QJsonArray serials = object.value(kSerialNumbersKey).toArray();
    const std::optional<double> start = timeFrom(object.value(kRunStartKey));
    const std::optional<double> last = timeFrom(object.value(kLastReadingKey));
    // A missing or non-numeric port reads 0 and is rejected. A null start reads 0 and is rejected
    // too, but a null last reading is allowed as 0.
    if (record.dataFile.isEmpty() || port < 1 || port > 255 || serials.size() != kLamps || !start ||
        *start <= 0 || !last)
        return std::nullopt;
    record.port = static_cast<quint16>(port);
    for (int lamp = 0; lamp < kLamps; ++lamp)
        record.serialNumbers[lamp] = serials[lamp].toString();
    record.runStart = *start;
    record.lastReading = *last;
    return record;
}

std::optional<RunRecord> RunRecord::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return fromJson(file.readAll());
}

void RunRecord::write(const QString& path, Sync sync) const {
    // Makes the folder so that a first record there can be written; if this fails, the open below
    // fails and reports it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray json = toJson();
    const auto fail = [&](const QString& reason) {
        throw KandeloError(QString("The state of the run cannot be kept in %1: %2").arg(path, reason));
    };
    if (sync == Sync::Synced) {
        QSaveFile file(path);
        // QSaveFile replaces path only on commit, so a failed write leaves the earlier record in
        // place.
        if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.commit())
            fail(file.errorString());
        return;
    }
    // Written beside and renamed over the record, which a rename replaces in one step.
    QFile file(path + ".new");
    // flush hands Qt's buffer to the system, so the file is whole before the rename; it does not
    // wait for the disk.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(json) != json.size() ||
        !file.flush())
        fail(file.errorString());
    file.close();
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        fail(QString::fromLocal8Bit(std::strerror(errno)));
}

// A missing record is not reported.
void RunRecord::remove(const QString& path) {
    QFile::remove(path);
}
