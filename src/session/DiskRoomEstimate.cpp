/*
 * Keeps timed samples of disk use and estimates how many days of free space each file system has
 * left at the current growth of the files on it. add keeps samples spaced apart and drops those
 * older than the window. room groups the newest sample's files by file system, sums their growth
 * rates, and reports the file system that fills soonest.
 */
#include "session/DiskRoomEstimate.h"

#include <algorithm>
#include <limits>
#include <map>

namespace {
constexpr double kSecondsPerDay = 86400;
}

void DiskRoomEstimate::add(double seconds, std::vector<DiskUse> files) {
    // When the sample before the last is closer than kSpacingSeconds, the new sample replaces the
    // last one, so all but the newest sample stay at least that far apart.
    if (m_samples.size() >= 2 && seconds - m_samples[m_samples.size() - 2].seconds < kSpacingSeconds)
        m_samples.back() = {seconds, std::move(files)};
    else
        m_samples.push_back({seconds, std::move(files)});
    // Never drops the last sample, even if it is older than the window.
    while (m_samples.size() > 1 && m_samples.front().seconds < seconds - kWindowSeconds)
        m_samples.pop_front();
}

std::optional<double> DiskRoomEstimate::growthRate(const DiskUse& newest) const {
    const Sample& last = m_samples.back();
    // Samples run oldest first, so the first one holding the file gives the longest span. Spans
    // only shrink after that, so once one is too short none later can qualify.
    for (const Sample& sample : m_samples) {
        const double span = last.seconds - sample.seconds;
        if (span < kShortestSpanSeconds)
            return std::nullopt;
        const auto earlier = std::find_if(sample.files.begin(), sample.files.end(),
                                          [&](const DiskUse& use) { return use.file == newest.file; });
        if (earlier != sample.files.end())
            return std::max(0.0, static_cast<double>(newest.bytes - earlier->bytes) / span);
    }
    return std::nullopt;
}

std::optional<DiskRoomEstimate::Room> DiskRoomEstimate::room() const {
    if (m_samples.empty())
        return std::nullopt;
    struct FileSystem {
        double bytesPerSecond = 0;
        qint64 freeBytes = 0;
        QString mountPoint;
    };
    std::map<quint64, FileSystem> fileSystems;
    for (const DiskUse& use : m_samples.back().files) {
        FileSystem& fileSystem = fileSystems[use.fileSystem];
        fileSystem.freeBytes = use.freeBytes;
        fileSystem.mountPoint = use.mountPoint;
        // A file without a usable rate adds nothing.
        fileSystem.bytesPerSecond += growthRate(use).value_or(0);
    }
    std::optional<Room> worst;
    for (const auto& [device, fileSystem] : fileSystems) {
        // File systems that are not growing never run out; if none grow, room returns nullopt.
        if (fileSystem.bytesPerSecond <= 0)
            continue;
        // For example, 8.64e9 free bytes at 1e5 bytes a second gives 86400 seconds, which is 1
        // day.
        const double days = static_cast<double>(std::max<qint64>(fileSystem.freeBytes, 0)) /
                            fileSystem.bytesPerSecond / kSecondsPerDay;
        if (!worst || days < worst->days)
            worst = Room{days, fileSystem.mountPoint};
    }
    return worst;
}
