#pragma once

#include "FakeClock.h"
#include "ScriptedPrompts.h"

#include "app/TesterPage.h"
#include "session/ReadingRecorder.h"
#include "session/TesterSession.h"
#include "util/DateTime.h"
#include "widgets/BandChart.h"

#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

// A tester page on screen, sized so that its chart has room for every label.
class ChartPage : public ::testing::Test {
protected:
    ChartPage() : session(clock, [](int) { return QString(); }), page(nullptr, session, prompts) {
        session.setRecorder(&recorder);
        page.resize(1400, 900);
        page.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
        chart().repaintNow();
    }

    BandChart& chart() { return *page.chart(); }

    // Picks an item as the operator does, so the list's change handler runs.
    static void choose(QComboBox* list, const QString& item) {
        list->setCurrentIndex(list->findText(item));
        emit list->activated(list->currentIndex());
    }

    // Starts a run at start, as Start does.
    void startRun(double start) {
        session.setTimeWindow(start, start + session.viewWindowSpan());
        session.beginRecording();
    }

    // One instrument line arriving at the given time.
    void readingAt(double time) {
        clock.nowDays = time;
        session.processReading("0100,0200,0300,0400,0500");
    }

    static double at(int hour, int minute, int second = 0) {
        return DateTime::fromQDateTime(QDateTime(QDate(2026, 3, 2), QTime(hour, minute, second)));
    }

    struct CountingRecorder final : ReadingRecorder {
        int rows = 0;
        void appendReading(double, const std::array<QString, 5>&) override { ++rows; }
    };

    FakeClock clock;
    ScriptedPrompts prompts;
    CountingRecorder recorder;
    TesterSession session;
    TesterPage page;
};
