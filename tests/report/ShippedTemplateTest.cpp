#include "PageDataFile.h"
#include "ReportTestSupport.h"
#include "datafile/DataFileFormat.h"
#include "datafile/DbConnection.h"
#include "datafile/DbCredentials.h"
#include "datafile/DbQuery.h"
#include "datafile/DbTable.h"
#include "export/DataFileSources.h"
#include "life/WeibullFit.h"
#include "report/DataFileReportSets.h"
#include "report/TemplateReport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using LampValue = std::function<double(int lamp, int reading)>;

// Lamp k reads 1000 * k + i / 10 at reading i: every lamp burns throughout.
double steadyValue(int lamp, int reading) {
    return 1000 * lamp + reading / 10.0;
}

// A data file recorded as a run does: five lamps, then `count` readings a minute apart from
// 46000.25 (2025-12-09 06:00).
void recordRun(DbConnection& connection, DbTable& signalsTable, int count, const LampValue& value) {
    for (int lamp = 1; lamp <= 5; ++lamp)
        DataFileFormat::insertLampRow(connection, lamp, QStringLiteral("SN-%1").arg(700 + lamp), 46000.25);
    for (int i = 0; i < count; ++i) {
        signalsTable.insert();
        signalsTable.setFieldValue(QStringLiteral("SIGNAL_TIME"), 46000.25 + i / 1440.0);
        for (int lamp = 1; lamp <= 5; ++lamp)
            signalsTable.setFieldValue(QStringLiteral("SIGNAL_%1").arg(lamp),
                                       QString::number(value(lamp, i)));
        signalsTable.post();
    }
}

// A recorded data file of `count` readings and a page over it, as the command fills a shipped
// template from.
struct RecordedPage : PageDataFile {
    std::unique_ptr<DataFileReportPage> page;

    explicit RecordedPage(int count, const LampValue& value = steadyValue) : PageDataFile("run7.fdb") {
        recordRun(connection, *table, count, value);
        page = std::make_unique<DataFileReportPage>(*table, *query);
    }

    void fill(TemplateReport& report, const QString& templateFile, const QString& output) {
        page->openLampsQuery();
        report.setDataSource(page.get());
        report.setTemplateFile(templateFile);
        report.setOutputFile(dir.filePath(output));
        report.setValue(QStringLiteral("Current_Date"), ReportDateTime{46001.5});
        report.setValue(QStringLiteral("ReportCaption"), QStringLiteral("/srv/kandelo/Data/run7.fdb"));
        report.run();
        page->closeLampsQuery();
    }
};

QString minuteAfterSix(int minutes) {
    return QDateTime(QDate(2025, 12, 9), QTime(6, 0)).addSecs(60 * minutes).toString(Qt::ISODate);
}

void expectBlank(const QJsonObject& book, const QString& sheet, const QString& address) {
    EXPECT_TRUE(cell(book, sheet, address).isUndefined())
        << address.toStdString() << " on " << sheet.toStdString();
}

// What both shipped templates show once filled from a steady run of `count` readings (fewer than
// the chart points, so each thinned row is one reading): caption, date, the totals over every
// reading, the lamps and their life, every reading and the hourly means.
void expectReportContents(const QJsonObject& book, int count) {
    EXPECT_EQ(cell(book, "Report", "B3").toString(), QStringLiteral("/srv/kandelo/Data/run7.fdb"));
    EXPECT_EQ(cell(book, "Report", "B4").toString(), QStringLiteral("2025-12-10T12:00:00"));
    EXPECT_EQ(cell(book, "Report", "B4", "fmt").toString().remove('\\'),
              QStringLiteral("yyyy-mm-dd hh:mm:ss"));
    EXPECT_EQ(cell(book, "Readings", "A1").toString(),
              QStringLiteral("Readings of /srv/kandelo/Data/run7.fdb"));
    for (int lamp = 1; lamp <= 5; ++lamp) {
        QString row = QString::number(36 + lamp);
        EXPECT_EQ(cell(book, "Report", "A" + row).toDouble(), lamp);
        EXPECT_EQ(cell(book, "Report", "B" + row).toString(), QStringLiteral("SN-%1").arg(700 + lamp))
            << "without the padding of the fixed-width column";
    }
    // The thinned readings: time, the five means, each lamp's minimum and maximum, the count.
    for (int i = 0; i < count; ++i) {
        QString row = QString::number(3 + i);
        EXPECT_EQ(cell(book, "Readings", "A" + row, "fmt").toString().remove('\\'),
                  QStringLiteral("yyyy-mm-dd hh:mm:ss"));
        for (int lamp = 1; lamp <= 5; ++lamp) {
            EXPECT_EQ(cell(book, "Readings", QString("ABCDEF"[lamp]) + row).toDouble(), steadyValue(lamp, i));
            EXPECT_EQ(cell(book, "Readings", QString("GIKMO"[lamp - 1]) + row).toDouble(),
                      steadyValue(lamp, i));
            EXPECT_EQ(cell(book, "Readings", QString("HJLNP"[lamp - 1]) + row).toDouble(),
                      steadyValue(lamp, i));
        }
        EXPECT_EQ(cell(book, "Readings", "Q" + row).toDouble(), 1);
    }
    EXPECT_EQ(cell(book, "Readings", "A3").toString(), minuteAfterSix(0));
    EXPECT_EQ(cell(book, "Readings", QStringLiteral("A%1").arg(count + 2)).toString(),
              minuteAfterSix(count - 1));
    EXPECT_EQ(at(book, {"sheets", "Readings", "max_row"}).toInt(), count + 2);

    // Totals over every reading, from the engine rather than from the thinned rows.
    EXPECT_EQ(cell(book, "Report", "B5").toDouble(), count);
    EXPECT_EQ(cell(book, "Report", "E4").toString(), minuteAfterSix(0));
    EXPECT_EQ(cell(book, "Report", "E5").toString(), minuteAfterSix(count - 1));
    for (int lamp = 1; lamp <= 5; ++lamp) {
        QString row = QString::number(28 + lamp);
        EXPECT_EQ(cell(book, "Report", "B" + row).toDouble(), steadyValue(lamp, 0));
        EXPECT_EQ(cell(book, "Report", "C" + row).toDouble(), steadyValue(lamp, count - 1));
        EXPECT_NEAR(cell(book, "Report", "D" + row).toDouble(), 1000 * lamp + (count - 1) / 20.0, 1e-9);
        EXPECT_EQ(cell(book, "Report", "E" + row).toDouble(), steadyValue(lamp, count - 1));
    }

    // The lamps' life below the lamps under test: every lamp burns, so there is no fit.
    for (int lamp = 1; lamp <= 5; ++lamp) {
        QString row = QString::number(44 + lamp);
        EXPECT_EQ(cell(book, "Report", "A" + row).toDouble(), lamp);
        EXPECT_EQ(cell(book, "Report", "B" + row).toString(), QStringLiteral("SN-%1").arg(700 + lamp));
        EXPECT_EQ(cell(book, "Report", "C" + row).toString(), QStringLiteral("burning"));
        EXPECT_NEAR(cell(book, "Report", "D" + row).toDouble(), (count - 1) / 60.0, 1e-6);
        expectBlank(book, "Report", "E" + row);
    }
    EXPECT_EQ(cell(book, "Report", "A51").toString(),
              QStringLiteral("Weibull fit over the lamps of this file"));
    for (const char* row : {"B52", "B53", "B54", "B55"})
        expectBlank(book, "Report", row);
    EXPECT_EQ(cell(book, "Report", "C52").toString(),
              QStringLiteral("=IF(B52=\"\",\"No fit: it needs at least two failed lamps\",\"\")"));

    // One row per clock hour of readings: 6:00 to 10:09 for 250 readings.
    const int hours = (count - 1) / 60 + 1;
    EXPECT_EQ(at(book, {"sheets", "Hourly", "max_row"}).toInt(), hours + 2);
    for (int hour = 0; hour < hours; ++hour) {
        QString row = QString::number(3 + hour);
        const int first = 60 * hour;
        const int last = std::min(count, first + 60) - 1;
        EXPECT_EQ(cell(book, "Hourly", "A" + row).toString(), minuteAfterSix(first));
        for (int lamp = 1; lamp <= 5; ++lamp)
            EXPECT_NEAR(cell(book, "Hourly", QString("ABCDEF"[lamp]) + row).toDouble(),
                        (steadyValue(lamp, first) + steadyValue(lamp, last)) / 2, 1e-9);
        EXPECT_EQ(cell(book, "Hourly", "G" + row).toDouble(), last - first + 1);
    }
}

// The report's first page as LibreOffice prints it, kept beside the test's build for a look.
void keepRendering(const QString& workbook, const QString& name) {
    QDir().mkpath(QStringLiteral(KANDELO_ARTIFACTS_DIR));
    QString png = QDir(QStringLiteral(KANDELO_ARTIFACTS_DIR)).filePath(name);
    QFile::remove(png);
    runXlsTool({QStringLiteral("render"), workbook, png});
    EXPECT_GT(QFileInfo(png).size(), 10000) << "a rendered page, not an empty one";
}

} // namespace

// Chart.template.xlsx as the build ships it, filled from a recorded data file and read back by
// openpyxl.
TEST(ShippedTemplate, XlsxReportShowsCaptionDateLampsReadingsAndChart) {
    const int count = 250;
    RecordedPage recorded(count);
    TemplateReport report(QStringLiteral(KANDELO_PROGRAM_DIR));
    recorded.fill(report, QStringLiteral("Chart.template.xlsx"), QStringLiteral("report.xlsx"));
    EXPECT_FALSE(recorded.query->isOpen());
    QTemporaryDir& dir = recorded.dir;
    DataFileReportPage& page = *recorded.page;

    QJsonObject book = dumpWorkbook(dir.filePath("report.xlsx"));
    expectReportContents(book, count);
    keepRendering(dir.filePath("report.xlsx"), QStringLiteral("report-xlsx.png"));
    expectBlank(book, "Report", "A42");
    QString last = QString::number(count + 2);
    QJsonArray series = book["charts"].toArray().at(0).toObject()["refs"].toArray();
    ASSERT_EQ(series.size(), 15);
    for (int lamp = 1; lamp <= 5; ++lamp) {
        QString column = QString("ABCDEF"[lamp]);
        EXPECT_EQ(series.at(3 * (lamp - 1)).toString(), "'Readings'!" + column + "2") << "the series name";
        EXPECT_EQ(cell(book, "Readings", column + "2").toString(), QStringLiteral("Lamp %1 mean").arg(lamp));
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

// Chart.template.xls as the build ships it, filled from the same kind of data file, read back by
// xlrd and checked record by record; LibreOffice then opens the report and calculates it.
TEST(ShippedTemplate, XlsReportShowsCaptionDateLampsReadingsAndChart) {
    const int count = 250;
    RecordedPage recorded(count);
    TemplateReport report(QStringLiteral(KANDELO_PROGRAM_DIR));
    recorded.fill(report, QStringLiteral("Chart.template.xls"), QStringLiteral("report.xls"));

    QJsonObject book = dumpXlsWorkbook(recorded.dir.filePath("report.xls"));
    EXPECT_EQ(book["offsets"].toArray(), QJsonArray());
    expectReportContents(book, count);
    QString last = QString::number(count + 2);
    QJsonObject chart = book["charts"].toArray().at(0).toObject();
    QJsonArray series = chart["refs"].toArray();
    ASSERT_EQ(series.size(), 15);
    for (int lamp = 1; lamp <= 5; ++lamp) {
        QString column = QString("ABCDEF"[lamp]);
        EXPECT_EQ(series.at(3 * (lamp - 1)).toString(), "Readings!" + column + "2") << "the series name";
        EXPECT_EQ(series.at(3 * (lamp - 1) + 1).toString(),
                  "Readings!$" + column + "$3:$" + column + "$" + last);
        EXPECT_EQ(series.at(3 * (lamp - 1) + 2).toString(), "Readings!$A$3:$A$" + last);
        EXPECT_EQ(chart["counts"].toArray().at(lamp - 1), (QJsonArray{count, count}));
    }
    EXPECT_EQ(chart["caches"].toInt(), 0);

    // LibreOffice reads the report and calculates its formulas over the filled rows.
    QString csv = runXlsTool({QStringLiteral("csv"), recorded.dir.filePath("report.xls")});
    EXPECT_TRUE(csv.contains(QStringLiteral("Readings,%1").arg(count))) << csv.toStdString();
    keepRendering(recorded.dir.filePath("report.xls"), QStringLiteral("report-xls.png"));
}

// Lamps 1 to 3 go dark after 100, 150 and 200 minutes: the life table shows them failed at the
// first dark reading, and the fit over the three failures and two burning lamps is the one
// kandelo-cli life gives.
TEST(ShippedTemplate, LampLifeTableShowsFailuresAndTheFit) {
    const int count = 250;
    const std::array<int, 5> darkFrom{100, 150, 200, count, count};
    RecordedPage recorded(count, [&](int lamp, int reading) {
        return reading >= darkFrom[lamp - 1] ? 0.0 : steadyValue(lamp, reading);
    });
    TemplateReport report(QStringLiteral(KANDELO_PROGRAM_DIR));
    recorded.fill(report, QStringLiteral("Chart.template.xlsx"), QStringLiteral("life.xlsx"));
    QJsonObject book = dumpWorkbook(recorded.dir.filePath("life.xlsx"));

    std::vector<LifeObservation> observations;
    for (int lamp = 1; lamp <= 5; ++lamp) {
        QString row = QString::number(44 + lamp);
        const bool failed = darkFrom[lamp - 1] < count;
        // Burn time counts the minute after each burning reading, up to the last one recorded.
        const double hours = std::min(darkFrom[lamp - 1], count - 1) / 60.0;
        observations.push_back({hours, failed});
        EXPECT_EQ(cell(book, "Report", "C" + row).toString(), failed ? "failed" : "burning");
        EXPECT_NEAR(cell(book, "Report", "D" + row).toDouble(), hours, 1e-6);
        if (failed) {
            EXPECT_EQ(cell(book, "Report", "E" + row).toString(), minuteAfterSix(darkFrom[lamp - 1]));
        } else {
            expectBlank(book, "Report", "E" + row);
        }
    }
    const auto fit = fitWeibull(observations);
    ASSERT_TRUE(fit);
    EXPECT_NEAR(cell(book, "Report", "B52").toDouble(), fit->shape, 1e-6 * fit->shape);
    EXPECT_NEAR(cell(book, "Report", "B53").toDouble(), fit->scale, 1e-6 * fit->scale);
    EXPECT_NEAR(cell(book, "Report", "B54").toDouble(), fit->b10, 1e-6 * fit->b10);
    EXPECT_NEAR(cell(book, "Report", "B55").toDouble(), fit->b50, 1e-6 * fit->b50);
    // The summary still covers every reading, the dark ones too.
    EXPECT_EQ(cell(book, "Report", "B29").toDouble(), 0);
    EXPECT_EQ(cell(book, "Report", "C29").toDouble(), steadyValue(1, 99));
}

// A run of a thousand hours (thinned to a reading every 20 minutes, so that the file is small)
// fits an .xls sheet: at most ChartPoints thinned rows that still count every reading, one row an
// hour, and a chart over the whole run.
TEST(ShippedTemplate, XlsReportOfAThousandHoursFitsItsSheets) {
    const int count = 3001;
    RecordedPage recorded(count, [](int lamp, int reading) { return 1000 * lamp + reading % 7; });
    // Readings 20 minutes apart: the run's span is 1,000 hours.
    QString sql = QStringLiteral("UPDATE SIGNALS SET SIGNAL_TIME = 46000.25 + (SIGNAL_TIME - 46000.25) * 20");
    recorded.connection.executeDirect(sql);
    // The thinned file stands for a run without pauses.
    ReportSettings settings;
    settings.life.gap = 20 * 60;
    recorded.page = std::make_unique<DataFileReportPage>(*recorded.table, *recorded.query, settings);
    TemplateReport report(QStringLiteral(KANDELO_PROGRAM_DIR));
    recorded.fill(report, QStringLiteral("Chart.template.xls"), QStringLiteral("long.xls"));

    QJsonObject book = dumpXlsWorkbook(recorded.dir.filePath("long.xls"));
    EXPECT_EQ(book["offsets"].toArray(), QJsonArray());
    EXPECT_EQ(cell(book, "Report", "B5").toDouble(), count);
    EXPECT_EQ(cell(book, "Report", "E5").toString(), QStringLiteral("2026-01-19T22:00:00"));
    const int thinned = at(book, {"sheets", "Readings", "max_row"}).toInt() - 2;
    EXPECT_EQ(thinned, ReportSettings::kDefaultChartPoints);
    double counted = 0;
    for (int row = 3; row < 3 + thinned; ++row)
        counted += cell(book, "Readings", QStringLiteral("Q%1").arg(row)).toDouble();
    EXPECT_EQ(counted, count);
    EXPECT_EQ(at(book, {"sheets", "Hourly", "max_row"}).toInt() - 2, 1001);
    EXPECT_EQ(cell(book, "Hourly", "A1003").toString(), QStringLiteral("2026-01-19T22:00:00"));
    EXPECT_EQ(cell(book, "Hourly", "G1003").toDouble(), 1);
    QJsonObject chart = book["charts"].toArray().at(0).toObject();
    EXPECT_EQ(chart["refs"].toArray().at(1).toString(), QStringLiteral("Readings!$B$3:$B$2002"));
    EXPECT_EQ(chart["counts"].toArray().at(0), (QJsonArray{thinned, thinned}));
}

namespace {

// A run of `count` readings a minute apart from 46000.25, written by the engine in one statement:
// posted one at a time, the 60,000 readings of a 1,000-hour run would take minutes.
void recordMinutes(RecordedPage& recorded, int count) {
    QString values;
    for (int lamp = 1; lamp <= 5; ++lamp)
        values += QStringLiteral(", %1 + MOD(:i, 7)").arg(1000 * lamp);
    recorded.connection.executeDirect(
        QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
                       "INSERT INTO SIGNALS (SIGNAL_TIME, SIGNAL_1, SIGNAL_2, SIGNAL_3, SIGNAL_4, SIGNAL_5) "
                       "VALUES (46000.25 + CAST(:i AS DOUBLE PRECISION) / 1440%2); i = i + 1; END END")
            .arg(count)
            .arg(values));
}

// What starts the printed pages of each sheet, below the header that names the sheet: the
// headings the sheet repeats on every page, and whether its rows start with a time.
struct PrintedSheet {
    QString name;
    QStringList headings; // patterns
    bool timeColumn;
};

const PrintedSheet kPrintedSheets[] = {
    {"Report", {"Lamp Life Test Report"}, false},
    {"Readings", {"Time\\s+Readings", "mean\\s+mean\\s+mean\\s+mean\\s+mean\\s+min\\s+max"}, true},
    {"Hourly", {"Hour\\s+Readings", "mean\\s+mean\\s+mean\\s+mean\\s+mean"}, true},
};

// A printed report as pdftotext reads it: every page numbered "Page n of N" in its footer, with
// its sheet's headings, the readings' times at the start of their rows, and times only in ISO
// form and never cut short ("###"). Returns the pages each sheet printed on, by sheet.
std::map<QString, int> expectPrintsWell(const QJsonArray& pages, const QString& report) {
    const QRegularExpression isoRow(QStringLiteral("^\\s*\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d "),
                                    QRegularExpression::MultilineOption);
    const QRegularExpression usDate(QStringLiteral("\\d\\d?/\\d\\d?/\\d{2,4}"));
    std::map<QString, int> printed;
    for (qsizetype index = 0; index < pages.size(); ++index) {
        const QString page = pages.at(index).toString();
        const std::string where =
            QStringLiteral("%1, page %2:\n%3").arg(report).arg(index + 1).arg(page).toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("Page %1 of %2").arg(index + 1).arg(pages.size()))) << where;
        EXPECT_FALSE(page.contains(QStringLiteral("###"))) << where;
        EXPECT_FALSE(page.contains(usDate)) << where;
        const QString sheetName = page.trimmed().section(QLatin1Char(' '), 0, 0);
        const PrintedSheet* sheet = nullptr;
        for (const auto& known : kPrintedSheets)
            if (known.name == sheetName)
                sheet = &known;
        if (!sheet) {
            ADD_FAILURE() << "a page without its sheet's name in the header: " << where;
            continue;
        }
        ++printed[sheet->name];
        for (const QString& heading : sheet->headings)
            EXPECT_TRUE(page.contains(QRegularExpression(heading)))
                << heading.toStdString() << " on " << where;
        if (sheet->timeColumn) {
            EXPECT_TRUE(page.contains(isoRow)) << where;
        }
    }
    return printed;
}

// The print titles of each sheet of a dump, as the template's were.
void expectPrintTitlesAsInTheTemplate(const QJsonObject& report, const QJsonObject& templateBook) {
    EXPECT_EQ(report["names"].toObject(), templateBook["names"].toObject());
    for (const char* sheet : {"Report", "Readings", "Hourly"})
        EXPECT_EQ(at(report, {"sheets", sheet, "printTitles"}),
                  at(templateBook, {"sheets", sheet, "printTitles"}))
            << sheet;
}

} // namespace

// The reports of a 1-hour and a 1,000-hour run at a reading a minute, in both formats, as
// LibreOffice prints them: page numbers, headings and times on every page.
TEST(ShippedTemplate, ReportsOfShortAndLongRunsPrintWell) {
    struct Run {
        int readings;
        QString lastTime;
    };
    const Run runs[] = {{61, "2025-12-09 07:00:00"}, {60001, "2026-01-19 22:00:00"}};
    std::vector<std::unique_ptr<RecordedPage>> recorded;
    QStringList reports;
    for (const Run& run : runs) {
        recorded.push_back(std::make_unique<RecordedPage>(0));
        recordMinutes(*recorded.back(), run.readings);
        for (const QString format : {"xlsx", "xls"}) {
            TemplateReport report(QStringLiteral(KANDELO_PROGRAM_DIR));
            const QString name = QStringLiteral("run-%1.%2").arg(run.readings).arg(format);
            recorded.back()->fill(report, "Chart.template." + format, name);
            reports << recorded.back()->dir.filePath(name);
        }
    }
    const QDir program(QStringLiteral(KANDELO_PROGRAM_DIR));
    const QJsonObject xlsxTemplate = dumpWorkbook(program.filePath("Chart.template.xlsx"));
    const QJsonObject xlsTemplate = dumpXlsWorkbook(program.filePath("Chart.template.xls"));
    for (const QString& report : reports) {
        const bool xls = report.endsWith(".xls");
        expectPrintTitlesAsInTheTemplate(xls ? dumpXlsWorkbook(report) : dumpWorkbook(report),
                                         xls ? xlsTemplate : xlsxTemplate);
    }

    const QJsonObject printed =
        QJsonDocument::fromJson(runXlsTool(QStringList{"pages"} + reports).toUtf8()).object();
    for (qsizetype index = 0; index < reports.size(); ++index) {
        const Run& run = runs[index / 2];
        const QJsonArray pages = printed[reports.at(index)].toArray();
        const std::map<QString, int> sheets = expectPrintsWell(pages, reports.at(index));
        ASSERT_EQ(sheets.size(), 3u) << reports.at(index).toStdString();
        QString all;
        for (const auto& page : pages)
            all += page.toString();
        EXPECT_TRUE(all.contains("2025-12-09 06:00:00")) << "the first reading";
        EXPECT_TRUE(all.contains(run.lastTime)) << "the last reading";
        EXPECT_TRUE(all.contains("SN-705")) << "the serial numbers whole";
        if (run.readings > 60000) { // the headings repeat, they are not only on the first page
            EXPECT_GT(sheets.at("Readings"), 2);
            EXPECT_GT(sheets.at("Hourly"), 2);
        }
    }
}

// A report that fails once it has read the lamps leaves the page's lamps query open at its end;
// the commands after it (Save As reads the lamps as readLamps does, then another report) still
// get every lamp.
TEST(ShippedTemplate, ARunAfterAFailedReportStillHoldsTheLamps) {
    RecordedPage recorded(3);
    TemplateReport report(QStringLiteral(KANDELO_PROGRAM_DIR));
    ASSERT_TRUE(QDir(recorded.dir.path()).mkdir(QStringLiteral("taken.xlsx")));
    EXPECT_THROW(recorded.fill(report, QStringLiteral("Chart.template.xlsx"), QStringLiteral("taken.xlsx")),
                 std::exception);
    ASSERT_TRUE(recorded.query->isOpen()) << "the failed run left the query as it was";

    LampsList lamps = readLamps(*recorded.query);
    QStringList serialNumbers;
    for (QStringList row; lamps.next(row);)
        serialNumbers << row.at(1).trimmed();
    EXPECT_EQ(serialNumbers, (QStringList{"SN-701", "SN-702", "SN-703", "SN-704", "SN-705"}));

    recorded.fill(report, QStringLiteral("Chart.template.xlsx"), QStringLiteral("report.xlsx"));
    expectReportContents(dumpWorkbook(recorded.dir.filePath("report.xlsx")), 3);
}
