/*
 * Exercises the workbook export end to end. Each test builds readings and lamp rows, writes them
 * through a format-specific sink into a temporary directory with writeExportedWorkbook, then
 * checks the result by reading the file back with workbookMatches or by listing the directory. The
 * parameterized cases vary the format, the reading count, the number of runs and the per-sheet
 * record limit, which covers sheet splits, empty inputs and a lamps block longer than the
 * readings. Further tests check the .xls size estimate and its refusal, and that failed or refused
 * exports leave the target directory as it was.
 */
#include "ExportTestData.h"
#include "WorkbookReadBack.h"

#include "export/ExportedWorkbookLayout.h"
#include "formats/WorkbookFormat.h"
#include "util/KandeloError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One layout scenario. Its name becomes the test name through the instantiation's name generator,
// so it must be unique and a valid test identifier.
struct LayoutCase {
    const char* name;
    WorkbookFormat format;
    long long readings;
    int runs;
    int perSheetLimit; // 0: the format's own
};

class WorkbookExport : public testing::TestWithParam<LayoutCase> {};

// Writes GeneratedReadings and the given lamp rows to "out" plus the format's extension inside
// dir, and returns that path. The sink is a local, so it goes out of scope before any caller reads
// the file.
QString exportTo(const QTemporaryDir& dir, WorkbookFormat format, long long readings,
                 const std::vector<QStringList>& lamps, int limit) {
    const QString path = dir.filePath(QStringLiteral("out") + workbookExtension(format));
    GeneratedReadings source(readings);
    LampsList lampsSource(lampColumnNames(), lamps);
    auto sink = createWorkbookSink(format, path);
    writeExportedWorkbook(source, lampsSource, *sink, limit);
    return path;
}

TEST_P(WorkbookExport, ReadsBackCellByCell) {
    const LayoutCase& c = GetParam();
    QTemporaryDir dir;
    // A zero perSheetLimit picks the format's own limit. The xlsx_full_sheet cases force 1000
    // instead, which keeps the full-sheet boundary test small.
    const int limit = c.perSheetLimit ? c.perSheetLimit : perSheetRecordLimit(c.format);
    const std::vector<QStringList> lamps = lampsOfRuns(c.runs);
    const QString path = exportTo(dir, c.format, c.readings, lamps, limit);
    // The same limit goes to the writer and to the expectation, so both sides compute the same
    // sheet split.
    EXPECT_TRUE(workbookMatches(c.format, path, {c.readings, lamps, limit}));
    // Only the workbook itself may remain in the directory; any leftover temporary or extra file
    // fails this check.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
}

// The _full_sheet and _full_sheet_and_one cases put the reading count exactly at the limit and one
// past it. For example, 1001 readings with limit 1000 give (1001+999)/1000 = 2 sheets, and the
// second sheet holds one reading.
INSTANTIATE_TEST_SUITE_P(
    Layouts, WorkbookExport,
    testing::Values(LayoutCase{"xlsx_readings_and_two_runs", WorkbookFormat::Xlsx, 500, 2, 0},
                    LayoutCase{"xls_readings_and_two_runs", WorkbookFormat::Xls, 500, 2, 0},
                    LayoutCase{"xlsx_no_readings", WorkbookFormat::Xlsx, 0, 2, 0},
                    LayoutCase{"xls_no_readings", WorkbookFormat::Xls, 0, 2, 0},
                    LayoutCase{"xlsx_no_lamps", WorkbookFormat::Xlsx, 40, 0, 0},
                    LayoutCase{"xls_no_lamps", WorkbookFormat::Xls, 40, 0, 0},
                    LayoutCase{"xlsx_empty", WorkbookFormat::Xlsx, 0, 0, 0},
                    LayoutCase{"xls_empty", WorkbookFormat::Xls, 0, 0, 0},
                    // The lamps block outlasts the first sheet's readings.
                    LayoutCase{"xlsx_lamps_below_full_sheet", WorkbookFormat::Xlsx, 7, 2, 3},
                    LayoutCase{"xls_lamps_below_full_sheet", WorkbookFormat::Xls, 7, 2, 3},
                    LayoutCase{"xlsx_full_sheet", WorkbookFormat::Xlsx, 1000, 1, 1000},
                    LayoutCase{"xlsx_full_sheet_and_one", WorkbookFormat::Xlsx, 1001, 1, 1000},
                    LayoutCase{"xls_full_sheet", WorkbookFormat::Xls, 65535, 1, 0},
                    LayoutCase{"xls_full_sheet_and_one", WorkbookFormat::Xls, 65536, 1, 0}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// The expectation names 1048575 directly, so this test also pins perSheetRecordLimit(Xlsx) to that
// value. 1048576 readings then give two sheets, the second with a single reading.
TEST(WorkbookExportLarge, XlsxOfAFullSheetAndOneMore) {
    QTemporaryDir dir;
    const long long readings = 1048576;
    const std::vector<QStringList> lamps = lampsOfRuns(2);
    const QString path =
        exportTo(dir, WorkbookFormat::Xlsx, readings, lamps, perSheetRecordLimit(WorkbookFormat::Xlsx));
    EXPECT_TRUE(workbookMatches(WorkbookFormat::Xlsx, path, {readings, lamps, 1048575}));
}

// Many long lamp texts give the .xls writer a large body of text cells to store, and the read-back
// must find every one of them unchanged.
TEST(WorkbookExportLarge, XlsSharedStringsAcrossSeveralRecords) {
    QTemporaryDir dir;
    const std::vector<QStringList> lamps = manyLongLamps(3000);
    const QString path = exportTo(dir, WorkbookFormat::Xls, 100, lamps, 65535);
    EXPECT_TRUE(workbookMatches(WorkbookFormat::Xls, path, {100, lamps, 65535}));
}

// Readings that no short record can hold: every value is stored at full width, the largest an
// .xls gets for its row count.
class FullWidthReadings : public ReadingsSource {
public:
    explicit FullWidthReadings(long long count) : m_count(count) {}
    QStringList columnNames() const override { return GeneratedReadings::names(); }
    bool next(std::vector<std::optional<double>>& values) override {
        // The source ends once count rows have been produced; with a count of 0, the first call
        // already returns false.
        if (m_next >= m_count)
            return false;
        // Each row fills six columns. The /86400 and c/7 terms keep the values non-integral. For
        // example, row 0, column 1 is 46000.123456789 + 1/7 ≈ 46000.2663.
        values.assign(6, std::nullopt);
        for (int c = 0; c < 6; ++c)
            values[size_t(c)] = 46000.123456789 + double(m_next) / 86400.0 + c / 7.0;
        ++m_next;
        return true;
    }

private:
    long long m_count;
    long long m_next = 0;
};

// The size an .xls refusal goes by: never below what a workbook of that many readings takes, and
// close enough to it that workbooks which fit are not refused for nothing.
TEST(WorkbookExportLarge, XlsSizeEstimateBoundsARealWorkbookAndDecidesTheRefusal) {
    QTemporaryDir dir;
    const long long readings = 140000; // three sheets
    const QString path = dir.filePath("full.xls");
    FullWidthReadings source(readings);
    LampsList lamps(lampColumnNames(), lampsOfRuns(2));
    auto sink = createWorkbookSink(WorkbookFormat::Xls, path);
    writeExportedWorkbook(source, lamps, *sink, perSheetRecordLimit(WorkbookFormat::Xls));
    // The real file size is compared with xlsBytesAtMost for the same count and six columns.
    const qint64 written = QFileInfo(path).size();
    const qint64 estimate = xlsBytesAtMost(readings, 6);
    EXPECT_GE(estimate, written);
    // The estimate must not fall below the real size and must stay under 2% plus 100000 bytes
    // above it. A 10,000,000-byte file therefore allows estimates from 10,000,000 up to just under
    // 10,300,000.
    EXPECT_LT(double(estimate), double(written) * 1.02 + 100000) << estimate << " for " << written;

    // About 16 million readings of six values reach the container's 2 GB.
    EXPECT_NO_THROW(requireFormatHolds(WorkbookFormat::Xls, 16000000, 6));
    // FAIL() is fatal and ends the test if no error is thrown. The caught message is compared word
    // for word.
    try {
        requireFormatHolds(WorkbookFormat::Xls, 17000000, 6);
        FAIL() << "17 million readings do not fit";
    } catch (const KandeloError& error) {
        EXPECT_EQ(QString(error.what()),
                  "17000000 readings are too many for an Excel 97-2003 workbook (.xls), which holds at most "
                  "2 GB. Export them as an Excel Workbook (.xlsx), or make a template report.");
    }
    // The same count is accepted for .xlsx, so the refusal applies to the .xls format only.
    EXPECT_NO_THROW(requireFormatHolds(WorkbookFormat::Xlsx, 17000000, 6));
}

// Each test in this suite runs once per format.
class WorkbookExportFailure : public testing::TestWithParam<WorkbookFormat> {};

// Writes a 12-byte marker file. It returns true only if the file opened and all 12 bytes were
// written, so later checks can recognise the untouched old content.
bool writeOldWorkbook(const QString& path) {
    QFile old(path);
    return old.open(QIODevice::WriteOnly) && old.write("old workbook") == 12;
}

TEST_P(WorkbookExportFailure, UnwritableTargetsAreRefusedWithTheirPath) {
    QTemporaryDir dir;
    // A regular file named "plain" makes "plain/out..." need a directory where a file stands.
    QFile(dir.filePath("plain")).open(QIODevice::WriteOnly);
    // A directory carrying the workbook extension makes the third target path itself a directory.
    QDir(dir.path()).mkdir("folder" + workbookExtension(GetParam()));
    // There are three targets that cannot be written: one under a missing parent, one under a
    // parent that is a file, and one that is a directory.
    const QStringList targets{dir.filePath("missing/out") + workbookExtension(GetParam()),
                              dir.filePath("plain/out") + workbookExtension(GetParam()),
                              dir.filePath("folder") + workbookExtension(GetParam())};
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        try {
            // The error may come from creating the sink or from writing. Either way, its message
            // must contain the target path.
            auto sink = createWorkbookSink(GetParam(), target);
            GeneratedReadings readings(10);
            LampsList lamps(lampColumnNames(), lampsOfRuns(1));
            writeExportedWorkbook(readings, lamps, *sink, 65535);
            ADD_FAILURE() << "no error";
        } catch (const KandeloError& error) {
            EXPECT_TRUE(QString(error.what()).contains(target)) << error.what();
        }
    }
    // After all three failures the directory holds only what the test made itself, so no parent
    // folder, partial workbook or temporary file may appear.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"folder" + workbookExtension(GetParam()), "plain"}));
}

// The export must end in a KandeloError. The old file must then still hold its exact bytes, and no
// other file may be left beside it.
TEST_P(WorkbookExportFailure, AFailedExportKeepsTheOldWorkbookAndLeavesNoTemporaryFile) {
    QTemporaryDir dir;
    const QString target = dir.filePath("out") + workbookExtension(GetParam());
    ASSERT_TRUE(writeOldWorkbook(target));
    FailingReadings readings;
    LampsList lamps(lampColumnNames(), lampsOfRuns(1));
    EXPECT_THROW(
        {
            auto sink = createWorkbookSink(GetParam(), target);
            writeExportedWorkbook(readings, lamps, *sink, 65535);
        },
        KandeloError);
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old workbook"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out" + workbookExtension(GetParam())});
}

// exportTo writes to the same "out" path the marker file occupies, so the marker must be replaced
// by a workbook that reads back cell by cell.
TEST_P(WorkbookExportFailure, AnExistingWorkbookIsReplaced) {
    QTemporaryDir dir;
    const QString target = dir.filePath("out") + workbookExtension(GetParam());
    ASSERT_TRUE(writeOldWorkbook(target));
    const QString path = exportTo(dir, GetParam(), 20, lampsOfRuns(1), 65535);
    ASSERT_EQ(path, target);
    EXPECT_TRUE(workbookMatches(GetParam(), path, {20, lampsOfRuns(1), 65535}));
}

// libxlsxwriter in constant-memory mode would drop such cells silently; both writers refuse them.
TEST_P(WorkbookExportFailure, CellsAboveTheLastWrittenRowAndOversizedTextsAreRefused) {
    QTemporaryDir dir;
    auto sink = createWorkbookSink(GetParam(), dir.filePath("out") + workbookExtension(GetParam()));
    // Row 5 is written first, and a later column in the same row is accepted. Row 2 lies above the
    // last written row and must be refused.
    sink->setNumber(5, 0, 1.0);
    sink->setNumber(5, 3, 1.0);
    EXPECT_THROW(sink->setNumber(2, 0, 1.0), KandeloError);
    // Row 6 lies below the last written row, so this refusal can only come from the text's length
    // of 32768 characters.
    EXPECT_THROW(sink->setText(6, 0, QString(32768, QLatin1Char('x'))), KandeloError);
}

INSTANTIATE_TEST_SUITE_P(Formats, WorkbookExportFailure,
                         testing::Values(WorkbookFormat::Xlsx, WorkbookFormat::Xls),
                         [](const testing::TestParamInfo<WorkbookFormat>& info) {
                             // Produces the short test name suffixes "xls" and "xlsx".
                             return std::string(info.param == WorkbookFormat::Xls ? "xls" : "xlsx");
                         });

} // namespace
