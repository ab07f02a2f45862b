#include "session/DiskRoomWatch.h"
#include "util/IniFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace {

constexpr double kHour = 3600;
constexpr double kDay = 86400;
constexpr qint64 kGB = 1000 * 1000 * 1000;
constexpr qint64 kMB = 1000 * 1000;

// Two file systems: 1 on /data, 2 on /home.
DiskUse use(const char* file, quint64 fileSystem, qint64 bytes, qint64 freeBytes) {
    return DiskUse{file, fileSystem, fileSystem == 1 ? "/data" : "/home", bytes, freeBytes};
}

struct Sample {
    double seconds;
    std::vector<DiskUse> files;
};

// A data file on /data growing by perDay bytes a day, sampled once an hour for hours.
std::vector<Sample> steadyRun(qint64 perDay, double hours, qint64 freeBytes) {
    std::vector<Sample> samples;
    for (double hour = 0; hour <= hours; ++hour)
        samples.push_back(
            {hour * kHour, {use("data.fdb", 1, static_cast<qint64>(perDay * hour / 24), freeBytes)}});
    return samples;
}

} // namespace

TEST(DiskRoomEstimate, TakesTheRateOverItsWindowAndNamesTheFileSystemThatRunsFullFirst) {
    struct Case {
        const char* what;
        std::vector<Sample> samples;
        std::optional<double> days; // none: no figure
        QString mountPoint;
    };
    std::vector<Sample> burst = steadyRun(70 * kMB, 24, 10 * kGB);
    burst.back().files[0].bytes += 128 * kMB;
    std::vector<Sample> everyMinute;
    for (int minute = 0; minute <= 60; ++minute)
        everyMinute.push_back({minute * 60.0, {use("data.fdb", 1, kGB / 24 * minute / 60, 5200 * kMB)}});
    std::vector<Sample> stoppedGrowing = steadyRun(kGB, 10, 5 * kGB);
    for (double hour = 11; hour <= 35; ++hour)
        stoppedGrowing.push_back({hour * kHour, stoppedGrowing.back().files});
    const Case cases[] = {
        {"one file system",
         {{0, {use("data.fdb", 1, 0, 5200 * kMB)}}, {kHour, {use("data.fdb", 1, kGB / 24, 5200 * kMB)}}},
         5.2,
         "/data"},
        {"samples a minute apart give the same figure", everyMinute, 5.2, "/data"},
        {"two files share one file system: their rates add",
         {{0, {use("data.fdb", 1, 0, 5 * kGB), use("journal", 1, 0, 5 * kGB)}},
          {kHour, {use("data.fdb", 1, kGB / 48, 5 * kGB), use("journal", 1, kGB / 48, 5 * kGB)}}},
         5.0,
         "/data"},
        {"the second file system runs full first",
         {{0, {use("data.fdb", 1, 0, 100 * kGB), use("cache", 2, 0, 300 * kMB)}},
          {kHour, {use("data.fdb", 1, kGB / 24, 100 * kGB), use("cache", 2, 100 * kMB / 24, 300 * kMB)}}},
         3.0,
         "/home"},
        {"nothing grows",
         {{0, {use("data.fdb", 1, kGB, 1 * kMB)}}, {kHour, {use("data.fdb", 1, kGB, 1 * kMB)}}},
         std::nullopt,
         ""},
        {"a shrinking journal neither adds room nor hides the data file's growth",
         {{0, {use("data.fdb", 1, 0, 5200 * kMB), use("journal", 1, kGB, 5200 * kMB)}},
          {kHour, {use("data.fdb", 1, kGB / 24, 5200 * kMB), use("journal", 1, 0, 5200 * kMB)}}},
         5.2,
         "/data"},
        {"a file first seen later counts from then",
         {{0, {use("data.fdb", 1, 0, 5 * kGB)}},
          {kHour, {use("data.fdb", 1, 0, 5 * kGB), use("cache", 1, 0, 5 * kGB)}},
          {2 * kHour, {use("data.fdb", 1, 0, 5 * kGB), use("cache", 1, kGB / 24, 5 * kGB)}}},
         5.0,
         "/data"},
        {"too short a span gives no figure, however fast the file grew",
         {{0, {use("data.fdb", 1, 0, kGB)}}, {1200, {use("data.fdb", 1, kGB / 2, kGB)}}},
         std::nullopt,
         ""},
        // A day at 70 MB a day plus a 128 MB chunk: 198 MB a day, not the chunk's 3 GB an hour.
        {"a burst is spread over the window", burst, 10.0 * kGB / (70 * kMB + 128 * kMB), "/data"},
        {"growth that stopped more than the window ago no longer counts", stoppedGrowing, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        DiskRoomEstimate estimate;
        for (const Sample& sample : c.samples)
            estimate.add(sample.seconds, sample.files);
        const auto room = estimate.room();
        ASSERT_EQ(room.has_value(), c.days.has_value()) << c.what;
        if (!room)
            continue;
        EXPECT_NEAR(room->days, *c.days, 0.001) << c.what;
        EXPECT_EQ(room->mountPoint, c.mountPoint) << c.what;
    }
}

TEST(DiskRoomWatch, RaisesBelowTheDaysAskedForWithTheFigureAndNeverWhenSwitchedOff) {
    struct Case {
        double warnDays;
        double roomDays;
        QString alarm; // empty: none
    };
    const Case cases[] = {
        {7, 5.2, "room for 5.2 days of recording on /data"},
        {7, 6.9, "room for 6.9 days of recording on /data"},
        {7, 7.1, ""},
        {0.5, 0.3, "room for 0.3 days of recording on /data"},
        {0, 0.1, ""},
    };
    for (const Case& c : cases) {
        // The data file grows by 1 GB a day; the file system has roomDays of it left.
        qint64 bytes = 0;
        DiskRoomWatch watch([&](const GrowingFile& file) {
            return std::optional(use(qPrintable(file.path), 1, bytes, static_cast<qint64>(c.roomDays * kGB)));
        });
        watch.setWarnDays(c.warnDays);
        PageAlarms alarms;
        const std::vector<GrowingFile> files{{"/data/run.fdb", std::nullopt}};
        EXPECT_TRUE(watch.due(0));
        watch.update(alarms, 0, files);
        EXPECT_FALSE(watch.due(59 * 1000));
        EXPECT_TRUE(watch.due(60 * 1000));
        bytes = kGB / 24;
        watch.update(alarms, static_cast<quint64>(kHour * 1000), files);
        EXPECT_EQ(alarms.text(PageAlarms::Kind::DiskLow), c.alarm) << c.warnDays << " " << c.roomDays;

        // The growth stops: a window later the alarm is gone.
        for (int hour = 2; hour <= 26; ++hour)
            watch.update(alarms, static_cast<quint64>(hour * kHour * 1000), files);
        EXPECT_FALSE(alarms.isActive(PageAlarms::Kind::DiskLow)) << c.warnDays << " " << c.roomDays;
    }
}

TEST(DiskRoomWatch, ReadsDiskDaysWarnKeepingTheDefaultForWhatIsNoCount) {
    const std::map<QString, double> cases{
        {"", 7}, {"3.5", 3.5}, {"0", 0}, {"-1", 7}, {"soon", 7}, {" 14 ", 14}, {"inf", 7},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const auto& [text, days] : cases) {
        IniFile config(folder.filePath("Config.ini"));
        config.writeString("Notify", "DiskDaysWarn", text);
        EXPECT_EQ(DiskRoomWatch::warnDaysFromConfig(config), days) << qPrintable(text);
    }
    EXPECT_EQ(DiskRoomWatch::warnDaysFromConfig(IniFile(folder.filePath("absent.ini"))),
              DiskRoomWatch::kDefaultWarnDays);
}

TEST(DiskRoomWatch, MeasuresARealFileGrowingInATemporaryFolder) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath("run.fdb"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The chart's cache folder is made at its first fold; until then its file system is its parent's.
    const std::vector<GrowingFile> files{{file.fileName(), std::nullopt},
                                         {folder.filePath("cache/not-made-yet"), qint64{0}}};

    // Where df says the folder is mounted, for a look independent of the program's own.
    QProcess df;
    df.start("df", {"--output=target", folder.path()});
    ASSERT_TRUE(df.waitForFinished());
    const QString mountPoint =
        QString::fromLocal8Bit(df.readAllStandardOutput()).split('\n').value(1).trimmed();
    ASSERT_FALSE(mountPoint.isEmpty());

    for (const double warnDays : {1e12, 0.0}) {
        ASSERT_TRUE(file.resize(0));
        DiskRoomWatch watch;
        watch.setWarnDays(warnDays);
        PageAlarms alarms;
        watch.update(alarms, 0, files);
        ASSERT_TRUE(file.write(QByteArray(4 * 1024 * 1024, 'x')) > 0 && file.flush());
        watch.update(alarms, 40 * 60 * 1000, files);
        if (warnDays == 0) {
            EXPECT_FALSE(alarms.isActive(PageAlarms::Kind::DiskLow));
            continue;
        }
        const QString text = alarms.text(PageAlarms::Kind::DiskLow);
        EXPECT_TRUE(text.startsWith("room for ") && text.endsWith(" days of recording on " + mountPoint))
            << qPrintable(text);
    }
}
