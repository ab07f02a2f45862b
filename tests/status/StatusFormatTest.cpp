// The testers' figures as Prometheus and JSON readers get them, and the listen addresses the
// operator may write.
#include "status/StatusFormat.h"
#include "status/ListenAddress.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

namespace {

// Tester 2 in a run: lamp 4 failed, lamp 5 gave no value yet, lamp 2's serial number holds every
// character a label value must escape.
TesterStatus runningTester() {
    TesterStatus tester;
    tester.tester = 2;
    tester.port = "COM7";
    tester.file = "bench1.fdb on lab-server";
    tester.running = true;
    tester.readingsRecorded = 1234567;
    tester.readingsNotRecorded = 3;
    tester.linesWaiting = 12;
    tester.journalWaiting = 40;
    tester.secondsSinceLastLine = 0.25;
    tester.alarms = QStringList{"Lamp 4 (SN D4) failed"};
    const double values[] = {123.4, 2748, 0.5, 12, 0};
    for (int lamp = 0; lamp < TesterStatus::kLamps; ++lamp) {
        tester.lamps[lamp].serialNumber = QString("S%1").arg(lamp + 1);
        tester.lamps[lamp].state = LampState::Burning;
        tester.lamps[lamp].lastValue = values[lamp];
        tester.lamps[lamp].burnHours = 100.5;
    }
    tester.lamps[1].serialNumber = "A\"2\\x\ny";
    tester.lamps[3].state = LampState::Failed;
    tester.lamps[3].burnHours = 512.25;
    tester.lamps[4].state = LampState::NotFitted;
    tester.lamps[4].lastValue.reset();
    tester.lamps[4].burnHours = 0;
    return tester;
}

// Tester 1, stopped, never heard from.
TesterStatus silentTester() {
    TesterStatus tester;
    tester.tester = 1;
    return tester;
}

} // namespace

TEST(StatusFormat, prometheusTextHasEveryFigureOnceUnderOneHeader) {
    const QString text = QString::fromUtf8(StatusFormat::prometheusText({silentTester(), runningTester()}));
    const QStringList present{
        R"(kandelo_tester_info{tester="2",port="COM7",file="bench1.fdb on lab-server"} 1)",
        R"(kandelo_run_active{tester="2"} 1)",
        R"(kandelo_run_active{tester="1"} 0)",
        R"(kandelo_readings_recorded_total{tester="2"} 1234567)",
        R"(kandelo_readings_not_recorded_total{tester="2"} 3)",
        R"(kandelo_lines_waiting{tester="2"} 12)",
        R"(kandelo_journal_waiting{tester="2"} 40)",
        R"(kandelo_journal_waiting{tester="1"} 0)",
        R"(kandelo_seconds_since_last_line{tester="2"} 0.25)",
        R"(kandelo_lamp_value{tester="2",lamp="1"} 123.4)",
        R"(kandelo_lamp_value{tester="2",lamp="2"} 2748)",
        R"(kandelo_lamp_burn_hours{tester="2",lamp="4"} 512.25)",
        R"(kandelo_lamp_failed{tester="2",lamp="4"} 1)",
        R"(kandelo_lamp_failed{tester="2",lamp="3"} 0)",
        R"(kandelo_lamp_info{tester="2",lamp="2",sn="A\"2\\x\ny",state="burning"} 1)",
        R"(kandelo_lamp_info{tester="2",lamp="4",sn="S4",state="failed"} 1)",
        R"(kandelo_lamp_info{tester="2",lamp="5",sn="S5",state="not fitted"} 1)",
        "# TYPE kandelo_readings_recorded_total counter",
        "# TYPE kandelo_lamp_value gauge",
    };
    const QStringList lines = text.split('\n');
    for (const QString& line : present)
        EXPECT_EQ(lines.count(line), 1) << line.toStdString() << "\n" << text.toStdString();
    // Unknown figures are left out, never made up as 0.
    const QStringList absent{
        R"(kandelo_seconds_since_last_line{tester="1"})",
        R"(kandelo_lamp_value{tester="2",lamp="5"})",
        R"(kandelo_lamp_value{tester="1",lamp="1"})",
    };
    for (const QString& sample : absent)
        EXPECT_FALSE(text.contains(sample)) << sample.toStdString();

    // Every line is a comment or a well-formed sample: an unescaped quote or line feed in a label
    // value would break a line out of this shape.
    const QRegularExpression sample(
        R"(^kandelo_[a-z_]+\{[a-z]+="(?:[^"\\\n]|\\[\\"n])*"(?:,[a-z]+="(?:[^"\\\n]|\\[\\"n])*")*\} \S+$)");
    const QRegularExpression comment(R"(^# (HELP|TYPE) kandelo_[a-z_]+ .+$)");
    ASSERT_TRUE(text.endsWith('\n'));
    for (const QString& line : text.chopped(1).split('\n'))
        EXPECT_TRUE(sample.match(line).hasMatch() || comment.match(line).hasMatch()) << line.toStdString();
    EXPECT_EQ(text.count("# TYPE "), text.count("# HELP "));
}

TEST(StatusFormat, sampleValuesAndLabelValuesAreSpelledAsTheFormatWants) {
    const std::pair<double, const char*> values[] = {
        {0, "0"},
        {1234567, "1234567"},
        {123.4, "123.4"},
        {-12.5, "-12.5"},
        {0.1 + 0.2, "0.30000000000000004"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "+Inf"},
        {-std::numeric_limits<double>::infinity(), "-Inf"},
    };
    for (const auto& [value, text] : values)
        EXPECT_EQ(StatusFormat::sampleValue(value).toStdString(), text);
    const std::pair<QString, QString> labels[] = {
        {"plain", "plain"}, {"a\"b", "a\\\"b"},           {"a\\b", "a\\\\b"},
        {"a\nb", "a\\nb"},  {"Lampe Ä\t1", "Lampe Ä\t1"},
    };
    for (const auto& [value, escaped] : labels)
        EXPECT_EQ(StatusFormat::escapeLabelValue(value), escaped) << value.toStdString();
}

TEST(StatusFormat, jsonHoldsTheSameFiguresWithLampStatesAndNullForTheUnknown) {
    const QByteArray bytes = StatusFormat::json({silentTester(), runningTester()});
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << bytes.toStdString();
    const QJsonArray testers = document.object()["testers"].toArray();
    ASSERT_EQ(testers.size(), 2);

    const QJsonObject silent = testers[0].toObject();
    EXPECT_EQ(silent["tester"].toInt(), 1);
    EXPECT_FALSE(silent["run_active"].toBool(true));
    EXPECT_TRUE(silent["seconds_since_last_line"].isNull());
    EXPECT_TRUE(silent["lamps"].toArray()[0].toObject()["last_value"].isNull());

    const QJsonObject running = testers[1].toObject();
    EXPECT_EQ(running["tester"].toInt(), 2);
    EXPECT_EQ(running["port"].toString(), "COM7");
    EXPECT_EQ(running["file"].toString(), "bench1.fdb on lab-server");
    EXPECT_TRUE(running["run_active"].toBool());
    EXPECT_EQ(running["readings_recorded"].toInteger(), 1234567);
    EXPECT_EQ(running["readings_not_recorded"].toInteger(), 3);
    EXPECT_EQ(running["lines_waiting"].toInteger(), 12);
    EXPECT_EQ(running["journal_waiting"].toInteger(), 40);
    EXPECT_DOUBLE_EQ(running["seconds_since_last_line"].toDouble(), 0.25);
    EXPECT_EQ(running["alarms"].toArray(), QJsonArray{"Lamp 4 (SN D4) failed"});

    const QJsonArray lamps = running["lamps"].toArray();
    ASSERT_EQ(lamps.size(), 5);
    const QJsonObject second = lamps[1].toObject();
    EXPECT_EQ(second["lamp"].toInt(), 2);
    EXPECT_EQ(second["sn"].toString(), "A\"2\\x\ny");
    EXPECT_EQ(second["state"].toString(), "burning");
    EXPECT_DOUBLE_EQ(second["last_value"].toDouble(), 2748);
    EXPECT_FALSE(second["failed"].toBool(true));
    const QJsonObject failed = lamps[3].toObject();
    EXPECT_EQ(failed["state"].toString(), "failed");
    EXPECT_TRUE(failed["failed"].toBool());
    EXPECT_DOUBLE_EQ(failed["burn_hours"].toDouble(), 512.25);
    const QJsonObject unfitted = lamps[4].toObject();
    EXPECT_EQ(unfitted["state"].toString(), "not fitted");
    EXPECT_TRUE(unfitted["last_value"].isNull());
}

TEST(ListenAddress, takesAnAddressAndPortAndListensOnLoopbackUnlessToldOtherwise) {
    const std::pair<const char*, const char*> good[] = {
        {"9870", "127.0.0.1:9870"},     {"127.0.0.1:9870", "127.0.0.1:9870"},
        {" 0.0.0.0:80 ", "0.0.0.0:80"}, {"localhost:9870", "127.0.0.1:9870"},
        {"[::1]:9870", "[::1]:9870"},   {"192.168.1.20:65535", "192.168.1.20:65535"},
    };
    for (const auto& [text, parsed] : good)
        EXPECT_EQ(ListenAddress::parse(text).text().toStdString(), parsed) << text;
    const char* bad[] = {"",
                         "abc",
                         "127.0.0.1:",
                         "127.0.0.1:0",
                         "127.0.0.1:70000",
                         "::1:9870",
                         "[127.0.0.1]:80",
                         "host.example:80",
                         "127.0.0.1:98x"};
    for (const char* text : bad)
        EXPECT_THROW(ListenAddress::parse(text), std::invalid_argument) << text;
}
