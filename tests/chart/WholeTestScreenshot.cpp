// A page showing a recorded test of several days as a whole, pictured for the user guide
// (docs/chart-whole-test.png comes from here).
#include "ChartPageFixture.h"

#include "widgets/LedNumber.h"

#include <QDir>
#include <QLineEdit>
#include <QRegularExpression>
#include <cmath>

namespace {

using WholeTestPicture = ChartPage;

// Four lamps slowly losing light with some flicker, and lamp 4 failing on the third day.
double lampValue(int lamp, double hours) {
    // Past hour 50 lamp 4 reads 0.
    if (lamp == 4 && hours > 50)
        return 0;
    const double flicker = 25 * std::sin(hours * (3 + lamp)) + 10 * std::sin(hours * 41.0 * lamp);
    // Each lamp starts 90 below the one before and falls 2.2 per hour, with at most 35 of flicker
    // either way; lamp 1 at hour 0 gives 1750 - 90 = 1660.
    return 1750 - 90 * lamp - 2.2 * hours + flicker;
}

} // namespace

TEST_F(WholeTestPicture, AFourDayFileIsShownWholeWithTheDateOnEachDaysFirstLabel) {
    page.resize(1200, 720);
    // Processing events lets the resize take effect before the chart is filled and laid out.
    QCoreApplication::processEvents();
    const double first = at(9, 30);
    // 4980 minutes, that is 83 hours: starting at 09:30 on day zero the data ends at 20:30 three
    // days later, crossing three midnights.
    const int minutes = 4 * 24 * 60 - 13 * 60;
    QVector<double> times;
    for (int minute = 0; minute <= minutes; ++minute)
        times.append(first + minute * 60 * DateTime::kSecond);
    // Lamp 5 gets data too, though lampValue treats only lamp 4 specially.
    for (int lamp = 1; lamp <= 5; ++lamp) {
        QVector<double> values;
        for (double time : times)
            values.append(lampValue(lamp, (time - first) * 24));
        session.chartReadings().append(lamp, times, values);
        page.serialNumberEdit(lamp)->setText(QString("L26-%1").arg(140 + lamp));
        // Each lamp's LED shows its last value, rounded to a whole number.
        page.led(lamp)->setText(QString::number(std::lround(values.last())));
    }
    chart().setTitleText("Data/lamp-batch-26.fdb");
    choose(page.stepList(), "OneMinute");
    choose(page.scrollList(), "SixHours");
    choose(page.viewWindowList(), "WholeTest");
    chart().repaintNow();

    EXPECT_DOUBLE_EQ(chart().timeRange().lower, first);
    EXPECT_GE(chart().timeRange().upper, times.last());
    const QVector<QString> labels = chart().timeAxis()->tickVectorLabels();
    QStringList dated;
    // Only dated labels contain a dot, as in dd.mm hh:mm; plain hh:mm labels have none.
    for (const QString& label : labels)
        if (label.contains('.'))
            dated.append(label);
    // The first label, then each midnight: 2, 3, 4 and 5 March.
    ASSERT_EQ(dated.size(), 4) << QStringList(labels.begin(), labels.end()).join(' ').toStdString();
    EXPECT_EQ(dated.first(), labels.first());
    EXPECT_TRUE(dated.first().startsWith("02.03 "));
    EXPECT_EQ(dated.mid(1), QStringList({"03.03 00:00", "04.03 00:00", "05.03 00:00"}));
    for (const QString& label : labels)
        EXPECT_TRUE(QRegularExpression("^(\\d\\d\\.\\d\\d )?\\d\\d:\\d\\d$").match(label).hasMatch())
            << label.toStdString();

    const QString output = QStringLiteral(KANDELO_ARTIFACTS_DIR "/chart-whole-test.png");
    // The folder is made first, since saving into a missing folder fails.
    QDir().mkpath(QStringLiteral(KANDELO_ARTIFACTS_DIR));
    const QPixmap picture = page.grab();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(output)) << output.toStdString();
}
