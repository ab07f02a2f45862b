#include "ChartPageFixture.h"

#include "formats/ZipPackage.h"

#include <QRegularExpression>
#include <qcustomplot.h>

namespace {

// The line colour of each series of the shipped report template's chart, in series order.
QStringList templateSeriesColours() {
    const ZipReader package(QStringLiteral(KANDELO_PROGRAM_DIR "/Chart.template.xlsx"));
    const QString chart = QString::fromStdString(package.read("xl/charts/chart1.xml"));
    static const QRegularExpression series(
        R"re(<ser>.*?<a:ln[^>]*>\s*<a:solidFill>\s*<a:srgbClr val="(\w{6})")re",
        QRegularExpression::DotMatchesEverythingOption);
    QStringList colours;
    for (const QRegularExpressionMatch& match : series.globalMatch(chart))
        colours.append(match.captured(1).toUpper());
    return colours;
}

} // namespace

// A printed report is read beside the screen: lamp 3 is the same cyan in both.
TEST_F(ChartPage, TheShippedReportDrawsEachLampInItsChartColour) {
    QStringList pageColours;
    for (int lamp = 1; lamp <= BandChart::kLamps; ++lamp)
        pageColours.append(chart().series(lamp)->pen().color().name().mid(1).toUpper());
    EXPECT_EQ(templateSeriesColours(), pageColours);
}
