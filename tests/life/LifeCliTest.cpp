// kandelo-cli life as a process, on data files that isql-fb makes: the program's own code neither
// writes the files nor reads the answers back.
#include "life/WeibullFit.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

const char* const kCreateTables =
    "CREATE TABLE SIGNALS ( SIGNAL_TIME DOUBLE PRECISION DEFAULT NULL, SIGNAL_1  DECIMAL(5,1) DEFAULT NULL, "
    "SIGNAL_2  DECIMAL(5,1) DEFAULT NULL, SIGNAL_3  DECIMAL(5,1) DEFAULT NULL, SIGNAL_4  DECIMAL(5,1) "
    "DEFAULT "
    "NULL, SIGNAL_5  DECIMAL(5,1) DEFAULT NULL);\n"
    "CREATE TABLE LAMPS ( CHANNEL  INTEGER DEFAULT NULL, SN  CHAR(10) DEFAULT NULL, TYPE  CHAR(10) DEFAULT "
    "NULL, "
    "MANUFACTURE_DATE DOUBLE PRECISION DEFAULT NULL);\n";

// 2025-12-09 12:00:00 local time as a day number.
constexpr double kStart = 46000.5;

void runIsql(const QString& script) {
    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start("isql-fb", {"-q"});
    isql.write(script.toUtf8());
    isql.closeWriteChannel();
    ASSERT_TRUE(isql.waitForFinished(60000));
    const QString output = QString::fromUtf8(isql.readAll());
    ASSERT_FALSE(output.contains("Statement failed")) << output.toStdString();
}

QString createDatabase(const QString& path) {
    return QString(
               "CREATE DATABASE '%1' USER 'ORVANE' PASSWORD 'quillbrow' PAGE_SIZE 16384 DEFAULT CHARACTER "
               "SET NONE;\n")
        .arg(path);
}

QString valueText(double value) {
    return value < 0 ? QString("NULL") : QString::number(value);
}

// A reading at this many seconds after kStart.
QString insertReading(double second, const std::array<double, 5>& values) {
    QString sql = QString("INSERT INTO SIGNALS VALUES (%1").arg(kStart + second / 86400.0, 0, 'g', 17);
    for (double value : values)
        sql += ", " + valueText(value);
    return sql + ");\n";
}

// Two runs an hour apart. Lamp 1 burns throughout; lamp 2 goes dark at 110 s and lights again in
// the second run (still failed); lamp 3 never reaches the threshold; lamp 4 has no value from 60 s
// on; lamp 5 flickers for 20 s. Rows go in out of time order on purpose.
void makeTwoRunFile(const QString& path) {
    QString script = createDatabase(path) + kCreateTables;
    for (int channel = 1; channel <= 5; ++channel)
        script += QString("INSERT INTO LAMPS VALUES (%1, 'A%1', 'Hg', 46000.5);\n").arg(channel);
    script +=
        "INSERT INTO LAMPS VALUES (3, 'C3', 'Hg', 46000.54);\nINSERT INTO LAMPS VALUES (7, 'X7', 'Hg', 1);\n";
    script += "INSERT INTO LAMPS VALUES (NULL, 'N0', 'Hg', 1);\n";
    QStringList rows;
    for (int second = 0; second <= 200; second += 10) {
        const double lamp5 = second == 30 || second == 40 ? 0 : 200;
        rows << insertReading(second,
                              {200, second <= 100 ? 200.0 : 0.0, 50, second <= 50 ? 200.0 : -1, lamp5});
    }
    for (int second = 3800; second <= 3900; second += 10)
        rows << insertReading(second, {200, 200, 50, -1, 200});
    std::reverse(rows.begin(), rows.end());
    script += rows.join(QString()) + "COMMIT;\n";
    runIsql(script);
}

struct CliResult {
    int status = -1;
    QByteArray out;
    QString err;
};

class LifeCli : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // A program folder of the test's own, so that its Config.ini is the one the command reads.
        m_program = m_dir.filePath("kandelo-cli");
        ASSERT_TRUE(QFile::copy(KANDELO_CLI, m_program));
    }

    void writeConfig(const QByteArray& text) {
        QFile config(m_dir.filePath("Config.ini"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(text);
    }

    CliResult run(const QStringList& arguments) {
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        process.start(m_program, arguments);
        EXPECT_TRUE(process.waitForFinished(120000));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardOutput(), QString::fromLocal8Bit(process.readAllStandardError())};
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    QString m_program;
};

QString localIso(double secondsAfterStart) {
    const QDateTime start(QDate(2025, 12, 9), QTime(12, 0));
    return start.addSecs(static_cast<qint64>(secondsAfterStart)).toString("yyyy-MM-ddTHH:mm:ss");
}

TEST_F(LifeCli, jsonGivesEachLampAndTheFit) {
    makeTwoRunFile(path("runs.fdb"));
    const CliResult result = run({"life", "--json", "runs.fdb"});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    QJsonParseError error;
    const QJsonObject root = QJsonDocument::fromJson(result.out, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << result.out.toStdString();
    const QJsonArray lamps = root["lamps"].toArray();
    ASSERT_EQ(lamps.size(), 5);

    struct Expected {
        const char* sn;
        const char* state;
        double burnSeconds;
        double failedAtSecond; // < 0: none
        double lifeSeconds;
    };
    const Expected expected[] = {
        {"A1", "burning", 300, -1, 0}, {"A2", "failed", 210, 110, 110}, {"C3", "not fitted", 0, -1, 0},
        {"A4", "failed", 60, 60, 60},  {"A5", "burning", 280, -1, 0},
    };
    for (int index = 0; index < 5; ++index) {
        const QJsonObject lamp = lamps[index].toObject();
        const Expected& want = expected[index];
        SCOPED_TRACE(index + 1);
        EXPECT_EQ(lamp["file"].toString(), "runs.fdb");
        EXPECT_EQ(lamp["channel"].toInt(), index + 1);
        EXPECT_EQ(lamp["sn"].toString(), want.sn);
        EXPECT_EQ(lamp["state"].toString(), want.state);
        ASSERT_TRUE(lamp["burn_hours"].isDouble());
        EXPECT_NEAR(lamp["burn_hours"].toDouble(), want.burnSeconds / 3600, 1e-6);
        if (want.failedAtSecond < 0) {
            EXPECT_TRUE(lamp["failed_at"].isNull());
            EXPECT_TRUE(lamp["life_hours"].isNull());
        } else {
            EXPECT_EQ(lamp["failed_at"].toString(), localIso(want.failedAtSecond));
            ASSERT_TRUE(lamp["life_hours"].isDouble());
            EXPECT_NEAR(lamp["life_hours"].toDouble(), want.lifeSeconds / 3600, 1e-6);
        }
    }

    const QJsonObject weibull = root["weibull"].toObject();
    ASSERT_FALSE(weibull.isEmpty());
    const auto fit =
        fitWeibull({{110 / 3600.0, true}, {60 / 3600.0, true}, {300 / 3600.0, false}, {280 / 3600.0, false}});
    ASSERT_TRUE(fit.has_value());
    EXPECT_EQ(weibull["failures"].toInt(), 2);
    EXPECT_EQ(weibull["suspensions"].toInt(), 2);
    EXPECT_NEAR(weibull["shape"].toDouble(), fit->shape, 1e-4 * fit->shape);
    EXPECT_NEAR(weibull["scale_hours"].toDouble(), fit->scale, 1e-4 * fit->scale);
    EXPECT_NEAR(weibull["b10_hours"].toDouble(), fit->b10, 1e-4 * fit->b10);
    EXPECT_NEAR(weibull["b50_hours"].toDouble(), fit->b50, 1e-4 * fit->b50);
    const QJsonArray b10 = weibull["b10_bounds"].toArray();
    const QJsonArray b50 = weibull["b50_bounds"].toArray();
    ASSERT_EQ(b10.size(), 2);
    ASSERT_EQ(b50.size(), 2);
    EXPECT_NEAR(b10[0].toDouble(), fit->b10Bounds.first, 1e-4 * fit->b10Bounds.first);
    EXPECT_NEAR(b10[1].toDouble(), fit->b10Bounds.second, 1e-4 * fit->b10Bounds.second);
    EXPECT_NEAR(b50[0].toDouble(), fit->b50Bounds.first, 1e-4 * fit->b50Bounds.first);
    EXPECT_NEAR(b50[1].toDouble(), fit->b50Bounds.second, 1e-4 * fit->b50Bounds.second);
}

TEST_F(LifeCli, optionsWinOverConfig) {
    makeTwoRunFile(path("runs.fdb"));
    writeConfig("[LampLife]\nSettle=1000\nThreshold=40\n");
    QJsonArray lamps =
        QJsonDocument::fromJson(run({"life", "--json", "runs.fdb"}).out).object()["lamps"].toArray();
    ASSERT_EQ(lamps.size(), 5);
    EXPECT_EQ(lamps[1].toObject()["state"].toString(), "burning"); // dark 90 s, shorter than Settle
    EXPECT_EQ(lamps[2].toObject()["state"].toString(), "burning"); // 50 reaches the threshold of 40
    const CliResult result = run({"life", "--settle", "60", "--threshold", "100", "--json", "runs.fdb"});
    ASSERT_EQ(result.status, 0);
    lamps = QJsonDocument::fromJson(result.out).object()["lamps"].toArray();
    EXPECT_EQ(lamps[1].toObject()["state"].toString(), "failed");
    EXPECT_EQ(lamps[2].toObject()["state"].toString(), "not fitted");
    EXPECT_TRUE(QJsonDocument::fromJson(result.out).object()["weibull"].isObject());
}

TEST_F(LifeCli, tableAndNoFitWithOneFailure) {
    makeTwoRunFile(path("runs.fdb"));
    // Lamp 2 is dark for 90 s, lamp 4 for 140 s: one failure only.
    const CliResult result = run({"life", "--settle", "100", "runs.fdb"});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    const QString text = QString::fromLocal8Bit(result.out);
    EXPECT_TRUE(text.contains("C3")) << text.toStdString();
    EXPECT_TRUE(text.contains("not fitted"));
    EXPECT_TRUE(text.contains("no fit")) << text.toStdString();
    // Lives of minutes read as minutes, not as "0.0" hours.
    const QStringList lines = text.split('\n');
    const auto lineOf = [&](const QString& serial) {
        for (const QString& line : lines)
            if (line.contains(" " + serial + " "))
                return line.simplified();
        return QString();
    };
    EXPECT_TRUE(lineOf("A4").contains(" failed 1 min ")) << text.toStdString();
    EXPECT_TRUE(lineOf("A4").endsWith(" 1 min")) << text.toStdString();
    EXPECT_TRUE(lineOf("A2").contains(" burning 4 min ")) << text.toStdString();
    EXPECT_FALSE(text.contains("0.0")) << text.toStdString();
    const CliResult json = run({"life", "--settle", "100", "--json", "runs.fdb"});
    EXPECT_TRUE(QJsonDocument::fromJson(json.out).object()["weibull"].isNull());
}

TEST_F(LifeCli, unusableFileStopsWithStatusTwo) {
    makeTwoRunFile(path("runs.fdb"));
    runIsql(createDatabase(path("foreign.fdb")) + "CREATE TABLE OTHER (X INTEGER);\nCOMMIT;\n");
    QFile text(path("text.fdb"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a database at all");
    text.close();
    for (const QString& bad : {QString("missing.fdb"), QString("foreign.fdb"), QString("text.fdb")}) {
        SCOPED_TRACE(bad.toStdString());
        const CliResult result = run({"life", "--json", "runs.fdb", bad});
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.err.contains(bad)) << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
    }
}

// A file whose pages were overwritten after it was written attaches, and fails only once its
// readings are read: it is a file the command cannot read all the same.
TEST_F(LifeCli, aDamagedFileIsNamedInPlainWordsAndStopsWithStatusTwo) {
    makeTwoRunFile(path("runs.fdb"));
    runIsql(createDatabase(path("damaged.fdb")) + kCreateTables +
            "SET TERM ^;\nEXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 100000) DO BEGIN "
            "INSERT INTO SIGNALS VALUES (46000.5 + :i / 86400e0, 200, 200, 200, 200, 200); i = i + 1; "
            "END END^\nSET TERM ;^\nCOMMIT;\n");
    {
        QFile file(path("damaged.fdb"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const qint64 page = 16384;
        const qint64 pages = file.size() / page;
        ASSERT_GT(pages, 100) << "the readings fill many pages";
        // The readings' pages come last; the first pages (header, page inventory, system tables)
        // stay, so the file still attaches.
        for (qint64 index = pages / 2; index < pages - 2; ++index) {
            ASSERT_TRUE(file.seek(index * page));
            file.write(QByteArray(page, char(0x5a)));
        }
    }
    const CliResult result = run({"life", "runs.fdb", "damaged.fdb"});
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.err.startsWith("kandelo-cli life: damaged.fdb: The data file is damaged"))
        << result.err.toStdString();
    EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
}

TEST_F(LifeCli, badArgumentsStopWithUsage) {
    makeTwoRunFile(path("runs.fdb"));
    const QList<QStringList> cases = {{},
                                      {"lives", "runs.fdb"},
                                      {"life"},
                                      {"life", "--settle", "-1", "runs.fdb"},
                                      {"life", "--gap", "soon", "runs.fdb"},
                                      {"life", "runs.fdb", "--threshold"},
                                      {"life", "--colour", "runs.fdb"}};
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const CliResult result = run(arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.err.contains("usage: kandelo-cli life")) << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty());
    }
}

} // namespace
