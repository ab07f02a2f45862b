// The CSV export of real data files: kandelo-cli export as a process, its files read back with
// Python's csv module (an independent reader), and the export's Cancel. Local times are those of
// Europe/Berlin; the test file crosses the night its clocks go forward.
#include "DataFiles.h"

#include "datafile/DbConnection.h"
#include "export/CsvExport.h"
#include "util/DateTime.h"
#include "util/WorkProgress.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace {

// TZ is set and tzset called when the test program starts, before any local time is worked out;
// the exporter's process inherits this environment, so both sides use the same zone.
const bool kBerlinTime = [] {
    qputenv("TZ", "Europe/Berlin");
    tzset();
    return true;
}();

using Values = std::array<std::optional<double>, 5>;

// A row as inserted: time goes to SIGNAL_TIME, NULL when empty, and values to the five lamps.
struct StoredRow {
    std::optional<double> time;
    Values values;
};

// A local wall-clock time on the test file's day, as the program's day number.
double march29(int hours, int minutes, int seconds) {
    return DateTime::fromQDateTime(QDateTime(QDate(2026, 3, 29), QTime(hours, minutes, seconds)));
}

// Readings every ten seconds from 01:58 until the clocks go forward at 02:00, and from 03:00 on,
// lamp 3 without a value once and lamp 5 without values after the change; then a row without a
// time, and one stored last that belongs before all others.
std::vector<StoredRow> storedRows() {
    std::vector<StoredRow> rows;
    // Rows 0 to 11 fall from 01:58:00 to 01:59:50 and rows 12 to 23 from 03:00:00 to 03:01:50, ten
    // seconds apart; i = 7 gives second 70, so 01:59:10.
    for (int i = 0; i < 24; ++i) {
        const int second = (i % 12) * 10;
        const double time =
            i < 12 ? march29(1, 58 + second / 60, second % 60) : march29(3, second / 60, second % 60);
        // Lamp 1 is 100 + i, lamp 2 always 200.5, lamp 3 -1.5 i but missing for i = 3, lamp 4 10
        // i, and lamp 5 4398.5 only before the change.
        rows.push_back({time,
                        {100.0 + i, 200.5, i == 3 ? std::nullopt : std::optional(-1.5 * i), i * 10.0,
                         i < 12 ? std::optional(4398.5) : std::nullopt}});
    }
    rows.push_back({std::nullopt, {1, 2, 3, 4, 5}});
    rows.push_back({march29(1, 57, 30), {7, 7, 7, 7, 7}});
    return rows;
}

QString sqlValue(const std::optional<double>& value) {
    // 17 significant digits write a double as text that reads back to the same double; a missing
    // value becomes NULL.
    return value ? QString::number(*value, 'g', 17) : QStringLiteral("NULL");
}

void makeDataFile(const QString& path, const std::vector<StoredRow>& rows) {
    const std::unique_ptr<DbConnection> connection = createAttachedDataFile(path);
    for (const StoredRow& row : rows) {
        QStringList values{sqlValue(row.time)};
        for (const auto& value : row.values)
            values << sqlValue(value);
        // One INSERT per row in the order given, so the stored order is that of storedRows.
        connection->executeDirect("INSERT INTO SIGNALS VALUES (" + values.join(", ") + ")");
    }
    connection->disconnectDatabase();
}

struct CsvFile {
    QStringList header;
    std::vector<QStringList> rows;
    QString lineEnds;
    QStringList timeProblems;
};

// Runs the KANDELO_READ_CSV script with the system python3 and reads its JSON: header, rows as
// text fields, the kind of line ends and any time problems found. If the script fails, the
// expectations fail and the fields stay empty.
CsvFile readWithPython(const QString& path) {
    QProcess python;
    python.start("/usr/bin/python3", {KANDELO_READ_CSV, path});
    EXPECT_TRUE(python.waitForFinished(60000));
    const QByteArray output = python.readAllStandardOutput();
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonObject read = QJsonDocument::fromJson(output).object();
    CsvFile file;
    for (const QJsonValue& name : read["header"].toArray())
        file.header << name.toString();
    for (const QJsonValue& row : read["rows"].toArray()) {
        QStringList fields;
        for (const QJsonValue& field : row.toArray())
            fields << field.toString();
        file.rows.push_back(fields);
    }
    file.lineEnds = read["lineEnds"].toString();
    for (const QJsonValue& problem : read["timeProblems"].toArray())
        file.timeProblems << problem.toString();
    return file;
}

// A field as the number it must be, or empty for a missing value. A time inserted as a literal
// reaches the file through the engine's decimal conversion, which may take a last digit off.
testing::AssertionResult fieldIs(const QString& field, const std::optional<double>& expected,
                                 double tolerance = 0) {
    // An empty field is the only form a missing value may take.
    if (!expected)
        return field.isEmpty()
                   ? testing::AssertionSuccess()
                   : testing::AssertionFailure() << "'" << field.toStdString() << "' for a missing value";
    bool isNumber = false;
    const double value = field.toDouble(&isNumber);
    // With the default tolerance of 0 only the exact double passes.
    if (isNumber && std::abs(value - *expected) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "'" << field.toStdString() << "' instead of " << *expected;
}

struct CliResult {
    int exitCode = -1;
    QString errors;
};

class CsvExport : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kBerlinTime);
        ASSERT_TRUE(m_dir.isValid());
        // A program folder of the test's own, so that no Config.ini of the build is read.
        m_program = m_dir.filePath("kandelo-cli");
        ASSERT_TRUE(QFile::copy(KANDELO_CLI, m_program));
        makeDataFile(path("run.fdb"), m_rows);
    }

    // Runs kandelo-cli export from the test folder and waits up to two minutes; a process that did
    // not exit normally gives exit code -1.
    CliResult run(const QStringList& arguments) {
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        process.start(m_program, QStringList{"export"} + arguments);
        EXPECT_TRUE(process.waitForFinished(120000));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromLocal8Bit(process.readAllStandardError())};
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // The files a failed export may have left beside its target.
    QStringList leftOver() const { return QDir(m_dir.path()).entryList({"*.csv*", "*.xlsx*"}, QDir::Files); }

    QTemporaryDir m_dir;
    QString m_program;
    // Filled when the fixture is made, before SetUp stores it into run.fdb.
    const std::vector<StoredRow> m_rows = storedRows();
};

const QStringList kReadingsHeader{"TIME",     "SIGNAL_TIME", "SIGNAL_1", "SIGNAL_2",
                                  "SIGNAL_3", "SIGNAL_4",    "SIGNAL_5"};

TEST_F(CsvExport, EveryReadingAsStoredWithLocalTimeAndDayNumber) {
    const CliResult result = run({path("run.fdb"), path("all.csv")});
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    const CsvFile csv = readWithPython(path("all.csv"));
    EXPECT_EQ(csv.header, kReadingsHeader);
    EXPECT_EQ(csv.lineEnds, "CRLF");
    EXPECT_TRUE(csv.timeProblems.isEmpty()) << csv.timeProblems.join('\n').toStdString();
    ASSERT_EQ(csv.rows.size(), m_rows.size());
    // The file keeps the stored order: the timeless row and the row stored last come last, as in
    // m_rows.
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const QStringList& fields = csv.rows[i];
        ASSERT_EQ(fields.size(), 7) << i;
        EXPECT_TRUE(fieldIs(fields[1], m_rows[i].time, 1e-9)) << i;
        // TIME, the local time text, is empty exactly when the row has no stored time.
        EXPECT_EQ(fields[0].isEmpty(), !m_rows[i].time) << i;
        for (int lamp = 0; lamp < 5; ++lamp)
            EXPECT_TRUE(fieldIs(fields[lamp + 2], m_rows[i].values[lamp])) << i << " lamp " << lamp + 1;
    }
    // Row 0 is at +01:00 and row 12, the first after the change, at +02:00; local times from 02:00
    // to 03:00 do not occur.
    EXPECT_EQ(csv.rows[0][0], "2026-03-29T01:58:00.000+01:00");
    EXPECT_EQ(csv.rows[12][0], "2026-03-29T03:00:00.000+02:00");
}

TEST_F(CsvExport, ARangeInTimeOrderWithItsBoundsIncluded) {
    struct Case {
        QString from, to;
        std::vector<double> times;
    };
    // First case: from 01:59:30 local to 01:00:20 UTC, which is 03:00:20 local, six readings
    // across the gap. Second: from the day's midnight as a day number to 01:58:10, with the row
    // stored last, at 01:57:30, first in time order. Third: no --to, so only the last reading.
    // Fourth: a later day gives none.
    const Case cases[] = {
        // Local times, a time in UTC and a day number bound the same stretch of stored times.
        {"2026-03-29T01:59:30",
         "2026-03-29T01:00:20Z",
         {march29(1, 59, 30), march29(1, 59, 40), march29(1, 59, 50), march29(3, 0, 0), march29(3, 0, 10),
          march29(3, 0, 20)}},
        {QString::number(march29(0, 0, 0), 'g', 17),
         "2026-03-29 01:58:10",
         {march29(1, 57, 30), march29(1, 58, 0), march29(1, 58, 10)}},
        {"2026-03-29T03:01:50", QString(), {march29(3, 1, 50)}},
        {"2026-03-30", QString(), {}},
    };
    int index = 0;
    for (const Case& c : cases) {
        const QString target = path(QString("range%1.csv").arg(index++));
        QStringList arguments{"--from", c.from};
        // An empty to leaves --to out, so the range runs to the last reading.
        if (!c.to.isEmpty())
            arguments << "--to" << c.to;
        const CliResult result = run(arguments + QStringList{path("run.fdb"), target});
        ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
        const CsvFile csv = readWithPython(target);
        EXPECT_EQ(csv.header, kReadingsHeader);
        EXPECT_TRUE(csv.timeProblems.isEmpty()) << csv.timeProblems.join('\n').toStdString();
        // The timeless row falls in no range.
        ASSERT_EQ(csv.rows.size(), c.times.size()) << c.from.toStdString();
        for (std::size_t i = 0; i < c.times.size(); ++i)
            EXPECT_NEAR(csv.rows[i][1].toDouble(), c.times[i], 1e-9) << c.from.toStdString() << " row " << i;
    }
}

TEST_F(CsvExport, OneRowPerIntervalWithEachLampsMinimumMaximumAndMean) {
    const CliResult result = run({"--every", "60", path("run.fdb"), path("minutes.csv")});
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    const CsvFile csv = readWithPython(path("minutes.csv"));
    // 18 columns: TIME, SIGNAL_TIME, a minimum, maximum and mean for each of the five lamps, and
    // READINGS.
    ASSERT_EQ(csv.header.size(), 18);
    EXPECT_EQ(csv.header.mid(0, 5),
              (QStringList{"TIME", "SIGNAL_TIME", "SIGNAL_1_MIN", "SIGNAL_1_MAX", "SIGNAL_1_MEAN"}));
    EXPECT_EQ(csv.header.last(), "READINGS");
    EXPECT_TRUE(csv.timeProblems.isEmpty()) << csv.timeProblems.join('\n').toStdString();

    // The intervals worked out here: minutes of stored time from the earliest reading on.
    std::vector<StoredRow> timed;
    // The timeless row belongs to no interval.
    for (const StoredRow& row : m_rows)
        if (row.time)
            timed.push_back(row);
    std::sort(timed.begin(), timed.end(),
              [](const StoredRow& a, const StoredRow& b) { return *a.time < *b.time; });
    std::map<long long, std::vector<StoredRow>> intervals;
    // 1440 minutes a day; the 1e-9 keeps a time exactly on a minute from rounding into the minute
    // before. With 01:57:30 earliest, 01:58:10 is 40 seconds on, minute 0, and 01:58:30 is minute
    // 1.
    for (const StoredRow& row : timed)
        intervals[std::llround(std::floor((*row.time - *timed.front().time) * 1440 + 1e-9))].push_back(row);

    ASSERT_EQ(csv.rows.size(), intervals.size());
    std::size_t index = 0;
    // std::map walks the minutes in increasing order, the order of the file's rows.
    for (const auto& [minute, rows] : intervals) {
        const QStringList& fields = csv.rows[index++];
        // An interval row's SIGNAL_TIME is its first reading's time, and READINGS counts its
        // readings.
        EXPECT_NEAR(fields[1].toDouble(), *rows.front().time, 1e-9) << minute;
        EXPECT_EQ(fields[17].toInt(), int(rows.size())) << minute;
        for (int lamp = 0; lamp < 5; ++lamp) {
            std::optional<double> minimum, maximum;
            double sum = 0;
            int count = 0;
            // Missing values are skipped, so minimum and maximum start from the lamp's first value
            // in the interval.
            for (const StoredRow& row : rows)
                if (const auto value = row.values[lamp]) {
                    minimum = std::min(minimum.value_or(*value), *value);
                    maximum = std::max(maximum.value_or(*value), *value);
                    sum += *value;
                    ++count;
                }
            // Lamp n's minimum, maximum and mean start at 2 + 3(n - 1): lamp 1 at 2 to 4, lamp 5
            // at 14 to 16.
            const int column = 2 + lamp * 3;
            EXPECT_TRUE(fieldIs(fields[column], minimum)) << minute << " lamp " << lamp + 1;
            EXPECT_TRUE(fieldIs(fields[column + 1], maximum)) << minute << " lamp " << lamp + 1;
            // A lamp with no value in an interval, as lamp 5 after the change, leaves its mean
            // empty too.
            if (count == 0)
                EXPECT_TRUE(fields[column + 2].isEmpty()) << minute << " lamp " << lamp + 1;
            else
                EXPECT_NEAR(fields[column + 2].toDouble(), sum / count, 1e-9)
                    << minute << " lamp " << lamp + 1;
        }
    }
}

TEST_F(CsvExport, FaultsEndWithAClearMessageAndNoFile) {
    // A file that exists but is not a database.
    QFile foreign(path("notes.fdb"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("not a database");
    foreign.close();
    struct Case {
        QStringList arguments;
        int exitCode;
        QString message;
    };
    const QString file = path("run.fdb");
    const QString out = path("out.csv");
    // Argument faults exit with 2 and failures to write with 1; each message starts with the
    // program's prefix, and no .csv or .xlsx file may stay behind.
    const Case cases[] = {
        {{path("missing.fdb"), out}, 2, "missing.fdb: no such file"},
        {{path("notes.fdb"), out}, 2, "notes.fdb"},
        {{"--from", "yesterday", file, out}, 2, "--from: not a time: yesterday"},
        {{"--to", "2026-03-29T25:00", file, out}, 2, "--to: not a time"},
        {{"--from", "2026-03-30", "--to", "2026-03-29", file, out}, 2, "--from is later than --to"},
        {{"--every", "0", file, out}, 2, "--every: not a number of seconds above zero"},
        {{"--every", "-5", file, out}, 2, "--every: not a number of seconds above zero: -5"},
        {{"--format", "ods", file, out}, 2, "--format: csv or xlsx, not ods"},
        {{"--format", "xlsx", "--every", "60", file, path("out.xlsx")}, 2, "--every work with csv"},
        {{file}, 2, "give the data file and the file to write"},
        {{file, path("no/such/folder/out.csv")},
         1,
         "Cannot write the file " + path("no/such/folder/out.csv")},
        {{file, m_dir.path()}, 1, "Cannot write the file " + m_dir.path()},
    };
    for (const Case& c : cases) {
        const CliResult result = run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(result.errors.startsWith("kandelo-cli export: ")) << result.errors.toStdString();
        EXPECT_TRUE(result.errors.contains(c.message)) << result.errors.toStdString();
        EXPECT_EQ(leftOver(), QStringList{}) << c.arguments.join(' ').toStdString();
    }
}

TEST_F(CsvExport, TheWorkbookFormatWritesTheFixedLayoutWorkbook) {
    const CliResult result = run({"--format", "xlsx", path("run.fdb"), path("all.xlsx")});
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    QProcess python;
    python.start("/usr/bin/python3",
                 {"-c",
                  "import openpyxl,sys; s=openpyxl.load_workbook(sys.argv[1]).worksheets[0]; "
                  "print(s.max_row, s['A1'].value, s['B2'].value)",
                  path("all.xlsx")});
    ASSERT_TRUE(python.waitForFinished(60000));
    // In the workbook column A is SIGNAL_TIME and column B lamp 1, whose first stored value is
    // 100; max_row counts the header and every stored row, the timeless one included.
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
              QString("%1 SIGNAL_TIME 100").arg(m_rows.size() + 1));
}

TEST_F(CsvExport, CancelLeavesNoFile) {
    const std::unique_ptr<DbConnection> connection = createAttachedDataFile(path("long.fdb"));
    // 5000 readings a second apart; 86400e0 makes the division a floating one.
    connection->executeDirect(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 5000) DO BEGIN "
        "INSERT INTO SIGNALS VALUES (46110 + :i / 86400e0, 1, 2, 3, 4, 5); i = i + 1; END END");
    CsvExportChoice perMinute;
    perMinute.everySeconds = 60;
    for (const CsvExportChoice& choice : {CsvExportChoice{}, perMinute}) {
        WorkProgress progress;
        // Cancelled before the write starts, so both choices must throw WorkCancelled and leave no
        // file.
        progress.cancel();
        EXPECT_THROW(writeCsvExport(*connection, choice, path("long.csv"), &progress), WorkCancelled);
        EXPECT_EQ(leftOver(), QStringList{});
    }
    WorkProgress progress;
    // Without cancelling, total and done both count the 5000 readings, and per-minute rows come to
    // 5000 / 60 rounded up, 84.
    writeCsvExport(*connection, perMinute, path("long.csv"), &progress);
    EXPECT_EQ(progress.total(), 5000);
    EXPECT_EQ(progress.done(), 5000);
    EXPECT_EQ(readWithPython(path("long.csv")).rows.size(), std::size_t(std::ceil(5000 / 60.0)));
}

} // namespace
