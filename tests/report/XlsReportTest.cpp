#include "report/xls/XlsReport.h"
#include "ReportTestSupport.h"
#include "util/KandeloError.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The .xls engine on the test templates converted to Excel 97-2003 by LibreOffice, read back by
// xlrd and by a record walker that checks every stream offset of the written file.
namespace {

class XlsReportTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

    ReportValues values() const {
        return {{QStringLiteral("Current_Date"), ReportDateTime{46000.75}},
                {QStringLiteral("ReportCaption"), QStringLiteral("/data/run7.fdb")}};
    }

    // Converting a template takes LibreOffice seconds, so each is made once per test.
    QString templateOf(const QString& fixture) {
        QString file = path(fixture + ".xls");
        if (!QFile::exists(file))
            makeXlsTemplate(fixture, file);
        return file;
    }

    QJsonObject fill(const QString& fixture, MemoryDataSource& source) {
        XlsReport::fill(templateOf(fixture), path("out.xls"), source, values());
        QJsonObject book = dumpXlsWorkbook(path("out.xls"));
        EXPECT_EQ(book["offsets"].toArray(), QJsonArray()) << "every offset of the written stream holds";
        QJsonObject strings = book["sst"].toObject();
        EXPECT_EQ(strings["unique"], strings["strings"]);
        EXPECT_EQ(strings["total"], strings["labelsst"]);
        return book;
    }
    QJsonObject fill(const QString& fixture, MemoryDataSet& table) {
        MemoryDataSource source;
        source.sets[QStringLiteral("ZTable1")] = &table;
        return fill(fixture, source);
    }
};

QJsonValue chart(const QJsonObject& book, int index, const QString& key) {
    return book["charts"].toArray().at(index).toObject()[key];
}

} // namespace

// The repeated row with 0, 1 and many records: the rows below, the sum under the block, the
// defined name and the chart series follow the filled rows; the other sheet and streams stay.
TEST_F(XlsReportTest, RepeatsTheBlockAndMovesWhatDependsOnIt) {
    for (int count : {0, 1, 7}) {
        SCOPED_TRACE(QStringLiteral("%1 records").arg(count).toStdString());
        MemoryDataSet table = readings(count);
        QJsonObject book = fill(QStringLiteral("basic"), table);
        int last = expectFilledBasicTemplate(book, count);
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(cell(book, "Data", QStringLiteral("E%1").arg(3 + i), "alwaysCalc").toBool());
        if (count == 0) {
            EXPECT_EQ(cell(book, "Data", "B3").toString(), QString()) << "a blank record";
        }
        auto series = [&](const QString& column) {
            return "Data!$" + column + "$3" +
                   (last == 3 ? QString() : ":$" + column + "$" + QString::number(last));
        };
        EXPECT_EQ(chart(book, 0, "refs").toArray(), (QJsonArray{series("B"), series("A")}));
        int points = std::max(count, 1);
        EXPECT_EQ(chart(book, 0, "counts").toArray(), (QJsonArray{QJsonArray{points, points}}));
        EXPECT_EQ(chart(book, 0, "caches").toInt(), 0);
        EXPECT_EQ(cell(book, "Notes", "A1").toString(), QStringLiteral("Kept as it is"));
        EXPECT_EQ(cell(book, "Notes", "B1").toString(), QStringLiteral("=1+1"));
        EXPECT_TRUE(book["streams"].toArray().contains(QStringLiteral("\u0005SummaryInformation")));
        EXPECT_EQ(table.delivered(), static_cast<std::size_t>(count));
    }
}

TEST_F(XlsReportTest, PlacesNamedValuesAndFormatsDateTimes) {
    MemoryDataSet table = readings(2, 46000.5);
    QJsonObject book = fill(QStringLiteral("basic"), table);
    expectNamedValuesAndDateTimes(book);
}

// A sheet name that needs quotes, references from another sheet, a chart below the block whose
// frame moves down, and a chart sheet whose series grows.
TEST_F(XlsReportTest, MovesWhatLiesBelowAndOnOtherSheets) {
    MemoryDataSet table = readings(5);
    QJsonObject book = fill(QStringLiteral("sheets"), table);
    EXPECT_EQ(cell(book, "Lamp data", "B8").toString(), QStringLiteral("=AVERAGE(B3:B7)"));
    EXPECT_EQ(cell(book, "Summary", "B1").toString(),
              QStringLiteral("=IF(COUNT('Lamp data'!B3:B7)=0,\"\",MAX('Lamp data'!B3:B7))"));
    EXPECT_EQ(at(book, {"names", "Lamp2Values"}).toString(), QStringLiteral("'Lamp data'!$C$3:$C$7"));
    EXPECT_TRUE(at(book, {"sheets", "Lamp data", "merged"}).toArray().contains(QStringLiteral("A9:C9")));
    EXPECT_EQ(at(book, {"anchorRows", "Lamp data"}).toArray(), (QJsonArray{QJsonArray{8, 22}}));
    QJsonArray refs;
    for (const auto& entry : book["charts"].toArray())
        for (const auto& ref : entry.toObject()["refs"].toArray())
            refs.append(ref);
    EXPECT_EQ(refs, (QJsonArray{"'Lamp data'!$B$3:$B$7", "'Lamp data'!$A$3:$A$7", "'Lamp data'!$C$3:$C$7",
                                "'Lamp data'!$A$3:$A$7", "'Lamp data'!$C$3:$C$7"}));
}

// Lamps and readings on one sheet, a reading taking two rows, and formulas that LibreOffice
// stores as one shared formula below them: each copy gets its own formula.
TEST_F(XlsReportTest, ExpandsSeveralBlocksAndSharedFormulas) {
    MemoryDataSet table = readings(4);
    MemoryDataSet query = lamps(3);
    MemoryDataSource source;
    source.sets = {{QStringLiteral("ZTable1"), &table}, {QStringLiteral("ZQuery1"), &query}};
    QJsonObject book = fill(QStringLiteral("layout"), source);
    for (int lamp = 1; lamp <= 3; ++lamp)
        EXPECT_EQ(cell(book, "Data", QStringLiteral("A%1").arg(lamp)).toString(),
                  QStringLiteral("SN-%1 ").arg(700 + lamp));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(cell(book, "Data", QStringLiteral("A%1").arg(6 + 2 * i)).toDouble(), 1000 + i);
    EXPECT_EQ(cell(book, "Data", "B16").toString(), QStringLiteral("=A16*2"));
    EXPECT_EQ(cell(book, "Data", "B17").toString(), QStringLiteral("=A17*2"));
    EXPECT_EQ(chart(book, 0, "refs").toArray(), QJsonArray{"Data!$A$6:$A$12"});
}

// An .xls sheet holds 65,536 rows: a report that fits them all is written whole; one row more
// is refused before anything is read or written, and an existing file stays as it was.
TEST_F(XlsReportTest, FillsTheSheetToItsLastRowAndNoFurther) {
    MemoryDataSet fits = readings(65531); // six template rows, the block growing by 65,530
    QJsonObject book = fill(QStringLiteral("basic"), fits);
    EXPECT_EQ(cell(book, "Data", "B65533").toDouble(), 1000 + 65530);
    EXPECT_EQ(cell(book, "Data", "A65536").toString(), QStringLiteral("Footer"));
    EXPECT_EQ(at(book, {"names", "Lamp1Values"}).toString(), QStringLiteral("Data!$B$3:$B$65533"));

    QFile existing(path("out.xls"));
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    QByteArray before = existing.readAll();
    existing.close();
    MemoryDataSet tooMany = readings(65532);
    MemoryDataSource source;
    source.sets[QStringLiteral("ZTable1")] = &tooMany;
    try {
        XlsReport::fill(templateOf(QStringLiteral("basic")), path("out.xls"), source, values());
        ADD_FAILURE() << "no error";
    } catch (const KandeloError& error) {
        EXPECT_EQ(
            QString::fromUtf8(error.what()),
            QStringLiteral("The report does not fit on the sheet Data: it needs 65,537 rows, but a sheet "
                           "holds at most 65,536 rows (ZTable1: 65,532 records)"));
    }
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), before);
    EXPECT_EQ(tooMany.delivered(), 0u);
}

// What the engine cannot do ends the report with a message, and no file (nor a temporary) is left.
TEST_F(XlsReportTest, FailsWithAMessageAndLeavesNoFile) {
    class ShortDataSet final : public ReportDataSet {
    public:
        MemoryDataSet rows = readings(3);
        std::vector<ReportColumn> columns() const override { return rows.columns(); }
        qint64 rowCount() const override { return 5; }
        bool next(std::vector<ReportValue>& values) override { return rows.next(values); }
    };
    struct Failure {
        QString fixture;
        QString target;
        bool shortOfCount;
        QString message; // the start of it
    };
    const Failure failures[] = {
        {"commented", "out.xls", false,
         "The template sheet Data has comments, which .xls reports cannot move with the filled rows; remove "
         "them "
         "or use an .xlsx template"},
        {"basic", "out.xls", true, "The data set ZTable1 ended after 3 of the 5 records it announced"},
        {"basic", "missing-folder/out.xls", false, "Cannot write the file " + path("missing-folder/out.xls")},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.message.toStdString());
        MemoryDataSet table = readings(2);
        ShortDataSet shortTable;
        MemoryDataSource source;
        source.sets[QStringLiteral("ZTable1")] = failure.shortOfCount
                                                     ? static_cast<ReportDataSet*>(&shortTable)
                                                     : static_cast<ReportDataSet*>(&table);
        QString templateFile = templateOf(failure.fixture);
        try {
            XlsReport::fill(templateFile, path(failure.target), source, values());
            ADD_FAILURE() << "no error";
        } catch (const KandeloError& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(failure.message)) << error.what();
        }
        EXPECT_FALSE(QFile::exists(path(failure.target)));
        for (const QString& file : QDir(dir.path()).entryList(QDir::Files))
            EXPECT_TRUE(file.endsWith(QLatin1String(".xls")) && file != "out.xls")
                << "left over: " << file.toStdString();
    }
}
