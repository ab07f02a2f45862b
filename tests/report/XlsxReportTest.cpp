/*
 * Tests the .xlsx report engine from end to end. Each test builds a template workbook from a named
 * fixture with makeTemplate, fills it through XlsxReport::fill from in-memory data sets and named
 * values, and reads the output back with dumpWorkbook as JSON for its checks. The successful cases
 * check repeated blocks, moved references, formatting and untouched sheets. The failing cases
 * check both the exact KandeloError message and that no output file, and in one case no temporary
 * file, is left behind.
 */
#include "report/XlsxReport.h"
#include "ReportTestSupport.h"
#include "util/KandeloError.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The fixture's temporary directory is created anew for each test, so every test writes its
// templates and outputs into empty space.
class XlsxReportTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

    // Current_Date is a spreadsheet serial date-time, where the fraction .75 is 18:00.
    // ReportCaption is a plain text value.
    ReportValues values() const {
        return {{QStringLiteral("Current_Date"), ReportDateTime{46000.75}},
                {QStringLiteral("ReportCaption"), QStringLiteral("/data/run7.fdb")}};
    }

    // The template is rebuilt on every call and the output always goes to out.xlsx, replacing the
    // previous case's file. The data set is registered under ZTable1, the name the fixtures refer
    // to.
    QJsonObject fill(const QString& fixture, MemoryDataSet& table) {
        makeTemplate(fixture, path(fixture + ".xlsx"));
        MemoryDataSource source;
        source.sets[QStringLiteral("ZTable1")] = &table;
        XlsxReport::fill(path(fixture + ".xlsx"), path("out.xlsx"), source, values());
        return dumpWorkbook(path("out.xlsx"));
    }
};

// The basic template with its texts inline (as openpyxl writes them) and in a shared string table
// (as spreadsheet applications do), with 0, 1 and many records.
const std::pair<QString, int> kBasicCases[] = {{"basic", 0}, {"basic", 1}, {"basic", 7}, {"basic_shared", 7}};

} // namespace

// The repeated row with 0, 1 and many records: the rows below, the sum under the block, the
// defined name and the chart series follow the filled rows.
TEST_F(XlsxReportTest, RepeatsTheBlockAndMovesWhatDependsOnIt) {
    for (auto [fixture, count] : kBasicCases) {
        SCOPED_TRACE(QStringLiteral("%1 with %2 records").arg(fixture).arg(count).toStdString());
        MemoryDataSet table = readings(count);
        QJsonObject book = fill(fixture, table);
        // The returned last filled row drives the expected chart references. When last is 3 the
        // reference stays one cell, $A$3; when last is 9 it becomes $A$3:$A$9.
        int last = expectFilledBasicTemplate(book, count);
        if (count == 0) {
            EXPECT_TRUE(cell(book, "Data", "B3").isUndefined()) << "a blank record";
        }
        QJsonObject chart = book["charts"].toArray().at(0).toObject();
        // One record keeps the template's one-cell series.
        auto series = [&](const QString& column) {
            QString first = "$" + column + "$3";
            return "'Data'!" + first + (last == 3 ? QString() : ":$" + column + "$" + QString::number(last));
        };
        EXPECT_EQ(chart["refs"].toArray(), (QJsonArray{series("A"), series("B")}));
        EXPECT_EQ(chart["caches"].toInt(), 0);
        EXPECT_TRUE(book["fullCalcOnLoad"].toBool());
        EXPECT_EQ(at(book, {"sheets", "Data", "widthA"}).toDouble(), 21);
        // Every record must be read exactly once, so delivered() matches the count.
        EXPECT_EQ(table.delivered(), static_cast<std::size_t>(count));
    }
}

TEST_F(XlsxReportTest, PlacesNamedValuesAndFormatsDateTimes) {
    MemoryDataSet table = readings(2, 46000.5);
    QJsonObject book = fill(QStringLiteral("basic_shared"), table);
    expectNamedValuesAndDateTimes(book);
}

TEST_F(XlsxReportTest, LeavesAnotherSheetAsItWas) {
    MemoryDataSet table = readings(3);
    QJsonObject book = fill(QStringLiteral("basic"), table);
    // The template itself is dumped so that the second sheet's XML part can be compared as it was
    // before filling.
    QJsonObject before = dumpWorkbook(path("basic.xlsx"));
    EXPECT_EQ(at(book, {"parts", "xl/worksheets/sheet2.xml"}),
              at(before, {"parts", "xl/worksheets/sheet2.xml"}));
    EXPECT_EQ(cell(book, "Notes", "B1").toString(), QStringLiteral("=1+1"));
}

// More records than the sheet's rows: an error naming the limit, and no file (an existing one
// stays as it was).
TEST_F(XlsxReportTest, RefusesAReportLargerThanTheSheet) {
    // The limit fixture is laid out so that seven records end exactly on the sheet's last row,
    // 1,048,576, where the seventh value is 1000 + 6.
    makeTemplate(QStringLiteral("limit"), path("limit.xlsx"));
    MemoryDataSource source;
    MemoryDataSet fits = readings(7);
    source.sets[QStringLiteral("ZTable1")] = &fits;
    XlsxReport::fill(path("limit.xlsx"), path("fits.xlsx"), source, values());
    EXPECT_EQ(cell(dumpWorkbook(path("fits.xlsx")), "Data", "A1048576").toDouble(), 1006);

    // Eight records need one row beyond the limit, so the fill must refuse them.
    MemoryDataSet tooMany = readings(8);
    source.sets[QStringLiteral("ZTable1")] = &tooMany;
    // The refusal is tried against a target that does not exist and against fits.xlsx, which the
    // fill above already wrote.
    for (const QString& target : {path("new.xlsx"), path("fits.xlsx")}) {
        QFile existing(target);
        // A target that cannot be opened counts as empty, so for new.xlsx the check after the call
        // holds only if nothing readable was created.
        QByteArray before = existing.open(QIODevice::ReadOnly) ? existing.readAll() : QByteArray();
        existing.close();
        try {
            XlsxReport::fill(path("limit.xlsx"), target, source, values());
            ADD_FAILURE() << "no error";
        } catch (const KandeloError& error) {
            EXPECT_EQ(
                QString::fromUtf8(error.what()),
                QStringLiteral("The report does not fit on the sheet Data: it needs 1,048,577 rows, but a "
                               "sheet holds at most 1,048,576 rows (ZTable1: 8 records)"));
        }
        QFile after(target);
        EXPECT_EQ(after.open(QIODevice::ReadOnly) ? after.readAll() : QByteArray(), before);
        // No record is delivered, which shows the size is checked from the announced row count
        // before any reading.
        EXPECT_EQ(tooMany.delivered(), 0u);
    }
}

TEST_F(XlsxReportTest, NamesTheTemplateMistake) {
    struct Mistake {
        QString fixture;
        bool withTable;
        QString message;
    };
    // One case names a column the data set lacks, and the other names a data set the source does
    // not register.
    const Mistake mistakes[] = {
        {QStringLiteral("unknown_column"), true,
         QStringLiteral(
             "The data set ZTable1 has no column NO_SUCH_COLUMN ({{ZTable1.NO_SUCH_COLUMN}} in Sheet!A1)")},
        {QStringLiteral("basic"), false,
         QStringLiteral("The template names the data set ZTable1, which the report does not have")},
    };
    for (const auto& mistake : mistakes) {
        makeTemplate(mistake.fixture, path("mistake.xlsx"));
        MemoryDataSource source;
        MemoryDataSet table = readings(1);
        if (mistake.withTable)
            source.sets[QStringLiteral("ZTable1")] = &table;
        try {
            XlsxReport::fill(path("mistake.xlsx"), path("out.xlsx"), source, values());
            ADD_FAILURE() << "no error for " << mistake.fixture.toStdString();
        } catch (const KandeloError& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), mistake.message);
        }
        EXPECT_FALSE(QFile::exists(path("out.xlsx")));
    }
    // With no named values supplied, filling the basic template throws. So does a template path
    // that does not exist.
    ReportValues none;
    makeTemplate(QStringLiteral("basic"), path("basic.xlsx"));
    MemoryDataSource source;
    MemoryDataSet table = readings(1);
    source.sets[QStringLiteral("ZTable1")] = &table;
    EXPECT_THROW(XlsxReport::fill(path("basic.xlsx"), path("out.xlsx"), source, none), KandeloError);
    EXPECT_THROW(XlsxReport::fill(path("missing.xlsx"), path("out.xlsx"), source, values()), KandeloError);
}

// Lamps and readings on one sheet, a reading taking two rows: the blocks expand bottom-up, the
// shared formula below them is spelt out for its new rows, and the chart below moves down.
TEST_F(XlsxReportTest, ExpandsSeveralBlocksOnOneSheet) {
    makeTemplate(QStringLiteral("layout"), path("layout.xlsx"));
    MemoryDataSet table = readings(4);
    MemoryDataSet query = lamps(3);
    MemoryDataSource source;
    source.sets = {{QStringLiteral("ZTable1"), &table}, {QStringLiteral("ZQuery1"), &query}};
    XlsxReport::fill(path("layout.xlsx"), path("out.xlsx"), source, values());
    QJsonObject book = dumpWorkbook(path("out.xlsx"));

    for (int lamp = 1; lamp <= 3; ++lamp)
        EXPECT_EQ(cell(book, "Data", QStringLiteral("A%1").arg(lamp)).toString(),
                  QStringLiteral("SN-%1 ").arg(700 + lamp));
    for (int i = 0; i < 4; ++i) {
        // Each record takes two rows, with its value in the second. For i = 0 the value lands in
        // A6, and for i = 3 in A12, which matches the chart range $A$6:$A$12.
        int row = 5 + 2 * i; // lamps took two rows more
        EXPECT_EQ(cell(book, "Data", QStringLiteral("A%1").arg(row + 1)).toDouble(), 1000 + i);
        EXPECT_EQ(at(book, {"sheets", "Data", "heights", QString::number(row + 1)}).toDouble(), 30);
    }
    EXPECT_EQ(cell(book, "Data", "B16").toString(), QStringLiteral("=A16*2"));
    EXPECT_EQ(cell(book, "Data", "B17").toString(), QStringLiteral("=A17*2"));
    EXPECT_EQ(book["anchorRows"].toArray(), QJsonArray{17}); // row 18, counted from 0
    EXPECT_EQ(book["charts"].toArray().at(0).toObject()["refs"].toArray(),
              QJsonArray{"'Data'!$A$6:$A$12"}); // the second row of each record, as the template had it
}

// A data set that delivers other than the records it announced: the report fails and no file
// is left, although the failure comes while the package is being written.
TEST_F(XlsxReportTest, DataSetShortOfItsCountLeavesNoFile) {
    // The data set announces five records through rowCount but yields only the three of its
    // MemoryDataSet. The mismatch therefore surfaces only while the rows are being written.
    class ShortDataSet final : public ReportDataSet {
    public:
        MemoryDataSet rows = readings(3);
        std::vector<ReportColumn> columns() const override { return rows.columns(); }
        qint64 rowCount() const override { return 5; }
        bool next(std::vector<ReportValue>& values) override { return rows.next(values); }
    } table;
    makeTemplate(QStringLiteral("basic"), path("basic.xlsx"));
    MemoryDataSource source;
    source.sets[QStringLiteral("ZTable1")] = &table;
    try {
        XlsxReport::fill(path("basic.xlsx"), path("out.xlsx"), source, values());
        ADD_FAILURE() << "no error";
    } catch (const KandeloError& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()),
                  QStringLiteral("The data set ZTable1 ended after 3 of the 5 records it announced"));
    }
    EXPECT_FALSE(QFile::exists(path("out.xlsx")));
    // Only the template may remain in the directory: neither the output nor any temporary file
    // written during packaging.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"basic.xlsx"}) << "no temporary left over";
}

TEST_F(XlsxReportTest, UnwritableOutputIsAnError) {
    makeTemplate(QStringLiteral("basic"), path("basic.xlsx"));
    MemoryDataSet table = readings(2);
    MemoryDataSource source;
    source.sets[QStringLiteral("ZTable1")] = &table;
    // The parent folder does not exist, so creating the output fails.
    QString target = path("missing-folder/out.xlsx");
    try {
        XlsxReport::fill(path("basic.xlsx"), target, source, values());
        ADD_FAILURE() << "no error";
    } catch (const KandeloError& error) {
        // Only the start of the message is fixed, because whatever follows the path is not pinned
        // by this test.
        EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith("Cannot write " + target)) << error.what();
    }
    EXPECT_FALSE(QFile::exists(target));
}
