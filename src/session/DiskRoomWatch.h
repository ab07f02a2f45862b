#pragma once

#include "session/DiskRoomEstimate.h"
#include "session/PageAlarms.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

class IniFile;

// A file a run makes grow. The chart's cache is given by its folder and the bytes its files hold
// together, since its files come and go with the chart's readings.
struct GrowingFile {
    QString path;
    std::optional<qint64> bytes; // none: the file's size on disk
};

// Watches whether the files of a run have room to keep growing for the days the operator asked
// for, and raises the page's alarm with the figure when they do not. The files are measured about
// once a minute, never per reading.
class DiskRoomWatch {
public:
    static constexpr double kDefaultWarnDays = 7;
    static constexpr quint64 kSampleIntervalMs = 60 * 1000;
    // Where one file lives and how big it is; nullopt when it cannot be told (the file is gone).
    using Measure = std::function<std::optional<DiskUse>(const GrowingFile&)>;

    explicit DiskRoomWatch(Measure measure = measureOnDisk);

    // The days below which the alarm is raised, from [Notify] DiskDaysWarn: 0 switches the watch
    // off; a value that is not a number, or is negative, gives the default.
    static double warnDaysFromConfig(const IniFile& config);
    void setWarnDays(double days) { m_warnDays = days; }
    double warnDays() const { return m_warnDays; }

    // A run starts: what earlier runs grew says nothing of this one.
    void restart();
    // Whether a sample is due at ticks (the clock's milliseconds).
    bool due(quint64 ticks) const;
    // Measures the files and raises or clears the alarm; returns whether the alarms changed.
    bool update(PageAlarms& alarms, quint64 ticks, const std::vector<GrowingFile>& files);

    // "room for 5.2 days of recording on /data"
    static QString alarmText(const DiskRoomEstimate::Room& room);
    // Measures the file (or the cache folder) and its file system.
    static std::optional<DiskUse> measureOnDisk(const GrowingFile& file);

private:
    Measure m_measure;
    DiskRoomEstimate m_estimate;
    double m_warnDays = kDefaultWarnDays;
    std::optional<quint64> m_lastSample;
};
