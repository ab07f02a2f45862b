#include "ReportTestSupport.h"
#include "report/TemplateReport.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QJsonValue at(const QJsonObject& book, const QStringList& keys) {
    QJsonValue value = book;
    for (const auto& key : keys)
        value = value.toObject().value(key);
    return value;
}

QJsonValue cell(const QJsonObject& book, const QString& sheet, const QString& address,
                const QString& key = "v") {
    return at(book, {"sheets", sheet, "cells", address, key});
}

} // namespace

// Chart.template.xlsx as the build ships it, filled with a page's data and read back by openpyxl.
TEST(ShippedTemplate, XlsxReportShowsCaptionDateLampsReadingsAndChart) {
    QTemporaryDir dir;
    const int count = 250;
    MemoryDataSet table = readings(count, 46000.25);
    MemoryDataSet query = lamps(5);
    MemoryDataSource page;
    page.sets = {{QStringLiteral("ZTable1"), &table}, {QStringLiteral("ZQuery1"), &query}};
    TemplateReport report(QStringLiteral(KANDELO_PROGRAM_DIR));
    report.setDataSource(&page);
    report.setTemplateFile(QStringLiteral("Chart.template.xlsx"));
    report.setOutputFile(dir.filePath("report.xlsx"));
    report.setValue(QStringLiteral("Current_Date"), ReportDateTime{46001.5});
    report.setValue(QStringLiteral("ReportCaption"), QStringLiteral("/srv/kandelo/Data/run7.fdb"));
    report.run();

    QJsonObject book = dumpWorkbook(dir.filePath("report.xlsx"));
    EXPECT_EQ(cell(book, "Report", "B3").toString(), QStringLiteral("/srv/kandelo/Data/run7.fdb"));
    EXPECT_EQ(cell(book, "Report", "B4").toString(), QStringLiteral("2025-12-10T12:00:00"));
    EXPECT_EQ(cell(book, "Report", "B4", "fmt").toString(), QStringLiteral("mm/dd/yyyy hh:mm"));
    EXPECT_EQ(cell(book, "Readings", "A1").toString(),
              QStringLiteral("Readings of /srv/kandelo/Data/run7.fdb"));
    for (int lamp = 1; lamp <= 5; ++lamp) {
        QString row = QString::number(36 + lamp);
        EXPECT_EQ(cell(book, "Report", "A" + row).toString(), QString::number(lamp));
        EXPECT_EQ(cell(book, "Report", "B" + row).toString(), QStringLiteral("SN-%1 ").arg(700 + lamp));
    }
    EXPECT_TRUE(cell(book, "Report", "A42").isUndefined());
    for (int i = 0; i < count; ++i) {
        QString row = QString::number(3 + i);
        EXPECT_EQ(cell(book, "Readings", "A" + row, "fmt").toString(), QStringLiteral("mm/dd/yyyy hh:mm"));
        for (int lamp = 1; lamp <= 5; ++lamp)
            EXPECT_EQ(cell(book, "Readings", QString("ABCDEF"[lamp]) + row).toDouble(), 1000.0 * lamp + i);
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
}
