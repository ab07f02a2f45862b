/*
 * Feeds a DiskRoomEstimate with the size and free room of a run's growing files, and raises the
 * page's DiskLow alarm when the estimate drops below the warning days. The owner asks due() with
 * the clock's ticks and, when a sample is due, calls update(). update() stamps the sample time,
 * measures each file through the Measure it was given, and drops any file that cannot be measured
 * before it judges the estimate. restart() forgets every sample, so the next due() is true at
 * once.
 */
#include "session/DiskRoomWatch.h"

#include "util/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <cmath>
#include <sys/stat.h>

namespace {

// Operators' Config.ini files rely on these names.
const char* const kSection = "Notify";
const char* const kWarnDaysKey = "DiskDaysWarn";

// The path itself, or its nearest folder that exists: the cache folder is made at the first fold.
QString existingPath(const QString& path) {
    QFileInfo info(path);
    // Climbs folder by folder to the nearest one that exists, and stops at the root or where a
    // folder turns out to be its own parent.
    while (!info.exists() && !info.isRoot() && !info.absolutePath().isEmpty()) {
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath())
            break;
        info = QFileInfo(parent);
    }
    return info.absoluteFilePath();
}

} // namespace

DiskRoomWatch::DiskRoomWatch(Measure measure) : m_measure(std::move(measure)) {}

double DiskRoomWatch::warnDaysFromConfig(const IniFile& config) {
    bool ok = false;
    const double days = config.readString(kSection, kWarnDaysKey, QString()).trimmed().toDouble(&ok);
    // A missing key reads as empty and fails the number test, so it gives 7, and so does "-2". A
    // "0" comes back as 0 and switches the watch off.
    return ok && std::isfinite(days) && days >= 0 ? days : kDefaultWarnDays;
}

void DiskRoomWatch::restart() {
    m_estimate.clear();
    m_lastSample.reset();
}

bool DiskRoomWatch::due(quint64 ticks) const {
    return !m_lastSample || ticks - *m_lastSample >= kSampleIntervalMs;
}

bool DiskRoomWatch::update(PageAlarms& alarms, quint64 ticks, const std::vector<GrowingFile>& files) {
    m_lastSample = ticks;
    // Switched off, the watch measures nothing, but the sample time was still stamped, so due()
    // keeps its one-minute pace.
    if (m_warnDays <= 0)
        return alarms.clear(PageAlarms::Kind::DiskLow);
    std::vector<DiskUse> uses;
    for (const GrowingFile& file : files) {
        if (auto use = m_measure(file))
            uses.push_back(std::move(*use));
    }
    m_estimate.add(static_cast<double>(ticks) / 1000.0, std::move(uses));
    const auto room = m_estimate.room();
    if (room && room->days < m_warnDays)
        return alarms.raise(PageAlarms::Kind::DiskLow, alarmText(*room));
    return alarms.clear(PageAlarms::Kind::DiskLow);
}

QString DiskRoomWatch::alarmText(const DiskRoomEstimate::Room& room) {
    return QString("room for %1 days of recording on %2")
        .arg(QString::number(room.days, 'f', 1), room.mountPoint);
}

std::optional<DiskUse> DiskRoomWatch::measureOnDisk(const GrowingFile& file) {
    // A cache folder given with its bytes may not exist yet, so its nearest existing folder stands
    // in for it; a plain file must exist itself.
    const QString path = file.bytes ? existingPath(file.path) : file.path;
    struct stat status {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    const QStorageInfo storage(path);
    if (!storage.isValid())
        return std::nullopt;
    return DiskUse{file.path, static_cast<quint64>(status.st_dev), storage.rootPath(),
                   file.bytes.value_or(static_cast<qint64>(status.st_size)), storage.bytesAvailable()};
}
