#include "life/LifeTableText.h"

#include "util/DateTime.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <string>

namespace {

FileLamp lamp(int channel, const QString& serialNumber, LampLife life) {
    return FileLamp{"/data/run 1.fdb", channel, serialNumber, life};
}

struct CellCase {
    std::string name;
    QString cell;
    QString csv;
    QString tab;
};

} // namespace

TEST(LifeTableText, CellsSurviveBothSeparatorsAndNothingRunsAsAFormula) {
    const CellCase cases[] = {
        {"plain", "A1", "A1", "A1"},
        {"comma", "A,1", "\"A,1\"", "A,1"},
        {"quote", "say \"hi\"", "\"say \"\"hi\"\"\"", "say \"hi\""},
        {"line break", "a\nb", "\"a\nb\"", "a b"},
        {"tab", "a\tb", "a\tb", "a b"},
        {"empty", "", "", ""},
    };
    for (const CellCase& c : cases) {
        EXPECT_EQ(LifeTableText::commaSeparated({{c.cell, "x"}}), c.csv + ",x\r\n") << c.name;
        EXPECT_EQ(LifeTableText::tabSeparated({{c.cell, "x"}}), c.tab + "\tx\n") << c.name;
    }
    // A serial number a spreadsheet would run keeps its text; one in the middle is harmless.
    for (const QString& serial : {"=1+2", "+1", "-1", "@SUM(A1)"})
        EXPECT_EQ(LifeTableText::lampRow(lamp(1, serial, {}))[2], "'" + serial);
    EXPECT_EQ(LifeTableText::lampRow(lamp(1, "A=1", {}))[2], "A=1");
}

TEST(LifeTableText, TheTableHoldsEveryLampThenTheFitOrWhyThereIsNone) {
    const double failedAt = DateTime::fromQDateTime(QDateTime(QDate(2026, 12, 13), QTime(14, 2, 5)));
    const std::vector<FileLamp> lamps{
        lamp(1, "A1", {LampState::Failed, 7200, failedAt, 5400}),
        lamp(2, "", {LampState::Burning, 1800, {}, {}}),
        lamp(3, "C3", {}),
    };
    const QList<QStringList> rows = LifeTableText::allRows(lamps, std::nullopt);
    ASSERT_EQ(rows.size(), 7);
    EXPECT_EQ(rows[0], (QStringList{"File", "Channel", "SN", "State", "Burn hours", "Failure time"}));
    EXPECT_EQ(rows[1], (QStringList{"/data/run 1.fdb", "1", "A1", "failed", "2", "2026-12-13 14:02:05"}));
    EXPECT_EQ(rows[2], (QStringList{"/data/run 1.fdb", "2", "", "burning", "0.5", ""}));
    EXPECT_EQ(rows[3], (QStringList{"/data/run 1.fdb", "3", "C3", "not fitted", "0", ""}));
    EXPECT_EQ(LifeTableText::tableRows(lamps), rows.mid(0, 4)) << "the table alone, for a CSV file";
    EXPECT_TRUE(rows[4].isEmpty());
    EXPECT_EQ(rows[5], (QStringList{"Weibull fit", "no fit: fewer than two failures"}));
    EXPECT_EQ(rows[6], (QStringList{"Burn hours", "2.5"}));

    WeibullEstimate fit;
    fit.failures = 2;
    fit.suspensions = 1;
    fit.shape = 1.23456;
    fit.scale = 900.06;
    fit.b10 = 0.2;
    fit.b10Bounds = {0.123456789012, 281.26};
    fit.b50 = 600;
    fit.b50Bounds = {400, 900};
    const QList<QStringList> fitted = LifeTableText::fitRows(fit, lamps);
    EXPECT_EQ(fitted, (QList<QStringList>{{"Weibull fit", "Value", "Lower 90 %", "Upper 90 %"},
                                          {"Failures", "2"},
                                          {"Suspensions", "1"},
                                          {"Shape", "1.23456"},
                                          {"Scale hours", "900.06"},
                                          {"B10 hours", "0.2", "0.123456789", "281.26"},
                                          {"B50 hours", "600", "400", "900"}}));
}

// The window shows burn times for the eye; what is copied or saved keeps the number of hours.
TEST(LifeTableText, TheShownTableReadsMinutesWhereTheHoursAreFew) {
    const std::vector<FileLamp> lamps{
        lamp(1, "=1+2", {LampState::Failed, 12 * 60, 46000.5, 12 * 60}),
        lamp(2, "B2", {LampState::Burning, 2 * 3600 + 5 * 60, {}, {}}),
        lamp(3, "C3", {LampState::Burning, 512.34 * 3600, {}, {}}),
    };
    EXPECT_EQ(LifeTableText::shownHeader()[4], "Burn time");
    const QString shown[] = {"12 min", "2 h 05 min", "512.3 h"};
    const QString copied[] = {"0.2", "2.083333333", "512.34"};
    for (std::size_t index = 0; index < lamps.size(); ++index) {
        EXPECT_EQ(LifeTableText::shownRow(lamps[index])[4], shown[index]);
        EXPECT_EQ(LifeTableText::lampRow(lamps[index])[4], copied[index]);
    }
    EXPECT_EQ(LifeTableText::shownRow(lamps[0])[2], "=1+2") << "a serial number shown as it is";
    EXPECT_EQ(LifeTableText::fitCsvPath("/data/life tests/run.1.csv"), "/data/life tests/run.1-fit.csv");
    EXPECT_EQ(LifeTableText::fitCsvPath("/data/life"), "/data/life-fit.csv");
}
