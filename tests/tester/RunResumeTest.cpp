// The record a run leaves for the next start, and the decision which runs go on.
#include "session/RunResume.h"
#include "session/RunRecord.h"
#include "util/DateTime.h"
#include "util/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

RunRecord sampleRecord(const QString& file = "/data/bench 1.fdb") {
    RunRecord record;
    record.dataFile = file;
    record.port = 7;
    record.serialNumbers = {"A1", "", "Lamp 3", "", "E5"};
    record.runStart = DateTime::fromQDateTime(QDateTime(QDate(2026, 12, 1), QTime(8, 30, 5, 250)));
    record.lastReading = DateTime::fromQDateTime(QDateTime(QDate(2026, 12, 14), QTime(3, 12, 7, 500)));
    return record;
}

} // namespace

TEST(RunRecord, ReadsBackWhatWasWrittenAndReplacesItWhole) {
    QTemporaryDir folder;
    const QString path = folder.filePath("Runs/tester-1.json");
    RunRecord onServer = sampleRecord("lab-server/3051:/srv/kandelo/bench1.fdb");
    onServer.lastReading = 0; // a run that has recorded nothing yet
    const std::pair<RunRecord, RunRecord::Sync> cases[] = {{sampleRecord(), RunRecord::Sync::Synced},
                                                           {onServer, RunRecord::Sync::Unsynced}};
    for (const auto& [record, sync] : cases) {
        record.write(path, sync);
        const std::optional<RunRecord> read = RunRecord::read(path);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->dataFile, record.dataFile);
        EXPECT_EQ(read->port, record.port);
        EXPECT_EQ(read->serialNumbers, record.serialNumbers);
        EXPECT_NEAR(read->runStart, record.runStart, DateTime::kSecond / 1000);
        EXPECT_NEAR(read->lastReading, record.lastReading, DateTime::kSecond / 1000);
    }
    EXPECT_DOUBLE_EQ(RunRecord::read(path)->recordedUntil(), onServer.runStart);
    // Written beside and renamed: nothing but the record is left in its folder.
    EXPECT_EQ(QDir(folder.filePath("Runs")).entryList(QDir::Files), QStringList{"tester-1.json"});
    RunRecord::remove(path);
    EXPECT_FALSE(RunRecord::read(path).has_value());
}

TEST(RunRecord, RefusesWhatIsNoWholeRecord) {
    const QByteArray whole = sampleRecord().toJson();
    ASSERT_TRUE(RunRecord::fromJson(whole).has_value());
    const QByteArray cases[] = {
        "",
        whole.left(whole.size() / 2),
        "[1, 2]",
        R"({"file": "", "port": 7, "sn": ["", "", "", "", ""], "run_start": "2026-12-01T08:30:05+01:00",
            "last_reading": null})",
        R"({"file": "a.fdb", "port": 0, "sn": ["", "", "", "", ""], "run_start": "2026-12-01T08:30:05+01:00",
            "last_reading": null})",
        R"({"file": "a.fdb", "port": 7, "sn": ["", "", ""], "run_start": "2026-12-01T08:30:05+01:00",
            "last_reading": null})",
        R"({"file": "a.fdb", "port": 7, "sn": ["", "", "", "", ""], "run_start": "yesterday",
            "last_reading": null})",
        R"({"file": "a.fdb", "port": 7, "sn": ["", "", "", "", ""], "run_start": null, "last_reading": null})",
    };
    for (const QByteArray& json : cases)
        EXPECT_FALSE(RunRecord::fromJson(json).has_value()) << json.toStdString();
}

TEST(RunRecord, AFolderThatCannotBeWrittenIsSaidNamingTheFile) {
    QTemporaryDir folder;
    QFile blocker(folder.filePath("Runs"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder would go
    blocker.close();
    try {
        sampleRecord().write(folder.filePath("Runs/tester-1.json"));
        FAIL() << "written";
    } catch (const std::exception& error) {
        EXPECT_TRUE(QString(error.what()).contains(folder.filePath("Runs/tester-1.json"))) << error.what();
    }
}

TEST(RunResume, PolicyComesFromConfigAndIsAlwaysUnlessSaidOtherwise) {
    QTemporaryDir folder;
    const std::pair<QByteArray, RunResume::Policy> cases[] = {
        {"", RunResume::Policy::Always},
        {"[Resume]\nRuns=Never\n", RunResume::Policy::Never},
        {"[resume]\nruns=ask\n", RunResume::Policy::Ask},
        {"[Resume]\nRuns=Sometimes\n", RunResume::Policy::Always},
    };
    for (const auto& [text, policy] : cases) {
        QFile file(folder.filePath("Config.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        EXPECT_EQ(RunResume::policyFromConfig(IniFile(file.fileName())), policy) << text.toStdString();
    }
}

TEST(RunResume, RunsThatCannotGoOnStayStoppedWithTheirCauseAndAskAsksOnceForTheOthers) {
    const std::vector<RunResume::Interrupted> runs = {{"Test Unit 1", sampleRecord("/data/one.fdb")},
                                                      {"Test Unit 2", sampleRecord("/data/gone.fdb")},
                                                      {"Test Unit 3", sampleRecord("/data/three.fdb")}};
    const auto obstacle = [](const RunRecord& record) {
        return record.dataFile.contains("gone") ? QString("the data file is gone") : QString();
    };
    struct Case {
        RunResume::Policy policy;
        bool answer;
        bool resumed;
        int questions;
        bool keptWhenDeclined;
    } cases[] = {
        {RunResume::Policy::Always, false, true, 0, true},
        {RunResume::Policy::Never, true, false, 0, false},
        {RunResume::Policy::Ask, true, true, 1, true},
        {RunResume::Policy::Ask, false, false, 1, false},
    };
    for (const Case& c : cases) {
        QStringList questions;
        const auto outcomes = RunResume::decide(c.policy, runs, obstacle, [&](const QString& text) {
            questions << text;
            return c.answer;
        });
        ASSERT_EQ(outcomes.size(), 3u);
        ASSERT_EQ(questions.size(), c.questions);
        if (c.questions > 0) {
            // The question lists the runs it is about, and only those.
            EXPECT_TRUE(questions[0].contains(
                "Test Unit 1: /data/one.fdb, nothing recorded since 2026-12-14 03:12:07"))
                << qPrintable(questions[0]);
            EXPECT_TRUE(questions[0].contains("Test Unit 3: /data/three.fdb"));
            EXPECT_FALSE(questions[0].contains("Test Unit 2"));
        }
        EXPECT_FALSE(outcomes[1].resume);
        EXPECT_EQ(outcomes[1].reason, "the data file is gone");
        EXPECT_TRUE(outcomes[1].keepRecord);
        for (const int index : {0, 2}) {
            EXPECT_EQ(outcomes[index].tester, runs[index].tester);
            EXPECT_EQ(outcomes[index].resume, c.resumed);
            EXPECT_EQ(outcomes[index].reason.isEmpty(), c.resumed);
            EXPECT_EQ(outcomes[index].keepRecord, c.resumed || c.keptWhenDeclined);
        }
    }
}

TEST(RunResume, NothingIsAskedWhenNoRunCanGoOn) {
    bool asked = false;
    const auto outcomes = RunResume::decide(
        RunResume::Policy::Ask, {{"COM7", sampleRecord()}},
        [](const RunRecord&) { return QString("port gone"); }, [&](const QString&) { return asked = true; });
    EXPECT_FALSE(asked);
    EXPECT_FALSE(outcomes.front().resume);
}
