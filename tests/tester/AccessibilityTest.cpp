#include "FakeClock.h"
#include "ScriptedPrompts.h"

#include "app/TesterPage.h"
#include "session/ReadingRecorder.h"
#include "session/TesterSession.h"
#include "widgets/BandChart.h"
#include "widgets/LedNumber.h"
#include "widgets/StatusLight.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

class NoRecorder final : public ReadingRecorder {
public:
    void appendReading(double, const std::array<QString, 5>&) override {}
};

// A tester page read as a screen reader reads it: through its accessibility interfaces.
class PageAccessibility : public ::testing::Test {
protected:
    PageAccessibility() : session(clock, [](int) { return QString(); }), page(nullptr, session, prompts) {
        QLocale::setDefault(QLocale::c());
        session.setRecorder(&recorder);
    }
    static QAccessibleInterface* of(QObject* object) {
        QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(object);
        EXPECT_NE(interface, nullptr);
        return interface;
    }
    static QString name(QObject* object) { return of(object)->text(QAccessible::Name); }
    static QString description(QObject* object) { return of(object)->text(QAccessible::Description); }
    static QString shownText(LedNumber* led) {
        QAccessibleTextInterface* text = of(led)->textInterface();
        EXPECT_NE(text, nullptr);
        EXPECT_EQ(text->text(0, text->characterCount()), of(led)->text(QAccessible::Value));
        return of(led)->text(QAccessible::Value);
    }

    FakeClock clock;
    ScriptedPrompts prompts;
    NoRecorder recorder;
    TesterSession session;
    TesterPage page;
};

} // namespace

TEST_F(PageAccessibility, EachDisplayReadsAsItsLampWithExactlyTheTextItShows) {
    const QStringList expected{"2100", "0", "4.398E4", "2748", "4096"};
    for (int lamp = 1; lamp <= TesterPage::kLamps; ++lamp) {
        EXPECT_EQ(name(page.led(lamp)), QString("Lamp %1").arg(lamp));
        EXPECT_EQ(shownText(page.led(lamp)), "") << "blank";
    }
    session.processReading("0834,0000,ABCD,0abc,1000");
    for (int lamp = 1; lamp <= TesterPage::kLamps; ++lamp) {
        EXPECT_EQ(shownText(page.led(lamp)), expected[lamp - 1]) << lamp;
    }
    page.led(3)->setText(QString());
    EXPECT_EQ(shownText(page.led(3)), "");
}

TEST_F(PageAccessibility, TheStatusLightSaysWhetherItReceivesOrIsInAlarm) {
    StatusLight* light = page.statusLight();
    EXPECT_FALSE(name(light).isEmpty());
    EXPECT_EQ(description(light), "idle");
    light->setLit(true);
    EXPECT_EQ(description(light), "receiving");
    light->setAlarm(true);
    EXPECT_EQ(description(light), "alarm");
    // Only a failed lamp's alarm ends with a click on the light.
    light->setAlarm(true, true);
    EXPECT_EQ(description(light), "alarm: click the light to acknowledge");
    light->setAlarm(false);
    light->setLit(false);
    EXPECT_EQ(description(light), "idle");
}

TEST_F(PageAccessibility, TheChartDescribesItsTitleAndElapsedTime) {
    BandChart* chart = page.chart();
    EXPECT_FALSE(name(chart).isEmpty());
    chart->setTitleText("/data/run1.fdb");
    chart->setFootText("01:02:03");
    EXPECT_EQ(description(chart), "/data/run1.fdb\n01:02:03");
}

TEST_F(PageAccessibility, SerialNumberBoxesAndListsAreNamedByTheirLabels) {
    const std::pair<QWidget*, const char*> cases[] = {
        {page.serialNumberEdit(1), "SN, lamp 1"},
        {page.serialNumberEdit(5), "SN, lamp 5"},
        {page.viewWindowList(), "View Window"},
        {page.stepList(), "Step"},
        {page.scrollList(), "Scroll"},
    };
    for (const auto& [control, expected] : cases) {
        EXPECT_EQ(name(control), expected);
        // The label on screen is the control's label for assistive technology too.
        const auto labels = of(control)->relations(QAccessible::Label);
        ASSERT_EQ(labels.size(), 1) << expected;
        EXPECT_TRUE(labels[0].first->object()->inherits("QLabel")) << expected;
    }
}
