#include "ReportTestSupport.h"
#include "datafile/DataFileFormat.h"
#include "datafile/DbConnection.h"
#include "datafile/DbCredentials.h"
#include "datafile/DbQuery.h"
#include "datafile/DbTable.h"
#include "report/DataFileReportSets.h"
#include "report/TemplateReport.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A data file recorded as a run does: five lamps, then `count` readings a minute apart from
// 46000.25, lamp k reading 1000 * k + i / 10.
void recordRun(DbConnection& connection, int count) {
    DataFileFormat::createTables(connection);
    for (int lamp = 1; lamp <= 5; ++lamp)
        DataFileFormat::insertLampRow(connection, lamp, QStringLiteral("SN-%1").arg(700 + lamp), 46000.25);
    DbTable signalsTable(&connection);
    signalsTable.setTableName(QStringLiteral("SIGNALS"));
    signalsTable.open();
    for (int i = 0; i < count; ++i) {
        signalsTable.insert();
        signalsTable.setFieldValue(QStringLiteral("SIGNAL_TIME"), 46000.25 + i / 1440.0);
        for (int lamp = 1; lamp <= 5; ++lamp)
            signalsTable.setFieldValue(QStringLiteral("SIGNAL_%1").arg(lamp),
                                       QString::number(1000 * lamp + i / 10.0));
        signalsTable.post();
    }
}

} // namespace

// Chart.template.xlsx as the build ships it, filled from a recorded data file and read back by
// openpyxl.
TEST(ShippedTemplate, XlsxReportShowsCaptionDateLampsReadingsAndChart) {
    QTemporaryDir dir;
    const int count = 250;
    DbCredentials credentials{DbCredentials::kDefaultUser, DbCredentials::kDefaultPassword};
    DataFileFormat::CreateDataFile(dir.filePath("run7.fdb"), credentials);
    DbConnection connection;
    connection.setDatabase(dir.filePath("run7.fdb"));
    connection.setCredentials(credentials);
    connection.connectDatabase();
    recordRun(connection, count);
    DbTable table(&connection);
    table.setTableName(QStringLiteral("SIGNALS"));
    table.open();
    DbQuery query(&connection);
    query.setSql(DataFileFormat::kLampsQuerySql);
    DataFileReportPage page(table, query);
    page.openLampsQuery();
    TemplateReport report(QStringLiteral(KANDELO_PROGRAM_DIR));
    report.setDataSource(&page);
    report.setTemplateFile(QStringLiteral("Chart.template.xlsx"));
    report.setOutputFile(dir.filePath("report.xlsx"));
    report.setValue(QStringLiteral("Current_Date"), ReportDateTime{46001.5});
    report.setValue(QStringLiteral("ReportCaption"), QStringLiteral("/srv/kandelo/Data/run7.fdb"));
    report.run();
    page.closeLampsQuery();
    EXPECT_FALSE(query.isOpen());

    QJsonObject book = dumpWorkbook(dir.filePath("report.xlsx"));
    EXPECT_EQ(cell(book, "Report", "B3").toString(), QStringLiteral("/srv/kandelo/Data/run7.fdb"));
    EXPECT_EQ(cell(book, "Report", "B4").toString(), QStringLiteral("2025-12-10T12:00:00"));
    EXPECT_EQ(cell(book, "Report", "B4", "fmt").toString(), QStringLiteral("mm/dd/yyyy hh:mm"));
    EXPECT_EQ(cell(book, "Readings", "A1").toString(),
              QStringLiteral("Readings of /srv/kandelo/Data/run7.fdb"));
    for (int lamp = 1; lamp <= 5; ++lamp) {
        QString row = QString::number(36 + lamp);
        EXPECT_EQ(cell(book, "Report", "A" + row).toDouble(), lamp);
        EXPECT_EQ(cell(book, "Report", "B" + row).toString(), QStringLiteral("SN-%1").arg(700 + lamp))
            << "without the padding of the fixed-width column";
    }
    EXPECT_TRUE(cell(book, "Report", "A42").isUndefined());
    for (int i = 0; i < count; ++i) {
        QString row = QString::number(3 + i);
        EXPECT_EQ(cell(book, "Readings", "A" + row, "fmt").toString(), QStringLiteral("mm/dd/yyyy hh:mm"));
        for (int lamp = 1; lamp <= 5; ++lamp)
            EXPECT_EQ(cell(book, "Readings", QString("ABCDEF"[lamp]) + row).toDouble(),
                      1000 * lamp + i / 10.0);
    }
    EXPECT_EQ(cell(book, "Readings", "A3").toString(), QStringLiteral("2025-12-09T06:00:00"));
    EXPECT_EQ(cell(book, "Readings", "A252").toString(), QStringLiteral("2025-12-09T10:09:00"));
    EXPECT_EQ(at(book, {"sheets", "Readings", "max_row"}).toInt(), count + 2);

    QString last = QString::number(count + 2);
    EXPECT_EQ(cell(book, "Report", "B5").toString(), "=COUNT(Readings!A3:A" + last + ")");
    EXPECT_EQ(cell(book, "Report", "C29").toString(), "=IF($B$5>0,MAX(Readings!B3:B" + last + "),\"\")");
    QJsonArray series = book["charts"].toArray().at(0).toObject()["refs"].toArray();
    ASSERT_EQ(series.size(), 15);
    for (int lamp = 1; lamp <= 5; ++lamp) {
        QString column = QString("ABCDEF"[lamp]);
        EXPECT_EQ(series.at(3 * (lamp - 1)).toString(), "'Readings'!" + column + "2") << "the series name";
        EXPECT_EQ(series.at(3 * (lamp - 1) + 1).toString(), "'Readings'!$A$3:$A$" + last);
        EXPECT_EQ(series.at(3 * (lamp - 1) + 2).toString(),
                  "'Readings'!$" + column + "$3:$" + column + "$" + last);
    }
    EXPECT_EQ(book["charts"].toArray().at(0).toObject()["caches"].toInt(), 0);

    // The page serves the next run with fresh data sets.
    page.openLampsQuery();
    report.setOutputFile(dir.filePath("again.xlsx"));
    report.run();
    QJsonObject again = dumpWorkbook(dir.filePath("again.xlsx"));
    EXPECT_EQ(cell(again, "Report", "B41").toString(), QStringLiteral("SN-705"));
    EXPECT_EQ(at(again, {"sheets", "Readings", "max_row"}).toInt(), count + 2);
}
