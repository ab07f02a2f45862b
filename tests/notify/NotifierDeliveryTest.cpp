// The notifier against real receivers on loopback: a web hook that takes the JSON (also one that
// fails first), and a command that is given the fields in its environment.
#include "Receivers.h"
#include "WaitUntil.h"
#include "notify/Notifier.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>

namespace {

TesterEvent lampFailed(const QString& text = "Lamp 2 (SN B2) failed at 2026-03-01 04:05 after 12.3 h") {
    TesterEvent event;
    event.kind = TesterEvent::Kind::LampFailed;
    event.lamp = 2;
    event.serialNumber = "B2";
    event.text = text;
    event.time = QDateTime::currentDateTime();
    event.burnHours = 12.34;
    return event;
}

// Retries come quickly, so a test sees the second try within a second.
const RetrySchedule kQuickRetries{200, 1000, 60 * 1000};

} // namespace

TEST(NotifierDelivery, postsTheEventsJsonToTheWebHook) {
    QTemporaryDir dir;
    Receiver receiver("http", dir.filePath("http"));
    ASSERT_NE(receiver.port(), 0);
    NotifySettings settings;
    settings.webhookUrl = QString("http://127.0.0.1:%1/hook").arg(receiver.port());
    Notifier notifier(settings, dir.filePath("NotifyOutbox.json"), kQuickRetries);
    const qint64 raisedAt = QDateTime::currentMSecsSinceEpoch();
    notifier.notify(lampFailed(), 3, "bench.fdb on lab:3050");
    ASSERT_TRUE(waitUntil([&] { return !receiver.kept("post-", ".json").isEmpty(); }, 20000));
    const double delayMs = Receiver::read(receiver.file("post-", 1, ".time")).toDouble() * 1000 - raisedAt;
    std::cout << "web hook delay: " << delayMs << " ms" << std::endl;
    ::testing::Test::RecordProperty("webhook_delay_ms", static_cast<int>(delayMs));

    const QJsonObject json =
        QJsonDocument::fromJson(Receiver::read(receiver.file("post-", 1, ".json"))).object();
    EXPECT_EQ(json["event"].toString(), "lamp_failed");
    EXPECT_EQ(json["tester"].toInt(), 3);
    EXPECT_EQ(json["lamp"].toInt(), 2);
    EXPECT_EQ(json["sn"].toString(), "B2");
    EXPECT_EQ(json["file"].toString(), "bench.fdb on lab:3050");
    EXPECT_DOUBLE_EQ(json["burn_hours"].toDouble(), 12.34);
    EXPECT_EQ(json["text"].toString(), lampFailed().text);
    EXPECT_TRUE(waitUntil([&] { return notifier.waiting() == 0; }, 5000));

    // Within ten minutes the same event of the same tester waits; another tester's does not.
    notifier.notify(lampFailed(), 3, "bench.fdb on lab:3050");
    notifier.notify(lampFailed(), 4, "other.fdb");
    ASSERT_TRUE(waitUntil([&] { return receiver.kept("post-", ".json").size() >= 2; }, 20000));
    waitUntil([] { return false; }, 500);
    ASSERT_EQ(receiver.kept("post-", ".json").size(), 2);
    EXPECT_EQ(QJsonDocument::fromJson(Receiver::read(receiver.file("post-", 2, ".json")))
                  .object()["tester"]
                  .toInt(),
              4);
}

TEST(NotifierDelivery, aWebHookThatFailsFirstGetsTheMessageOnceAndTheFailureIsSaidOnce) {
    QTemporaryDir dir;
    Receiver receiver("http", dir.filePath("http"), 0, 2);
    ASSERT_NE(receiver.port(), 0);
    NotifySettings settings;
    settings.webhookUrl = QString("http://127.0.0.1:%1/hook").arg(receiver.port());
    Notifier notifier(settings, dir.filePath("NotifyOutbox.json"), kQuickRetries);
    QSignalSpy failures(&notifier, &Notifier::deliveryFailed);
    QSignalSpy restored(&notifier, &Notifier::deliveryRestored);
    notifier.notify(lampFailed(), 1, "bench.fdb");
    ASSERT_TRUE(waitUntil([&] { return !receiver.kept("post-", ".json").isEmpty(); }, 20000));
    // Long enough for a second delivery, were there one.
    waitUntil([] { return false; }, 1500);
    EXPECT_EQ(receiver.kept("post-", ".json").size(), 1);
    EXPECT_EQ(Receiver::read(dir.filePath("http/requests")), "3");
    EXPECT_EQ(notifier.waiting(), 0);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0][0].toString().contains("answered HTTP 500: receiver busy"))
        << failures[0][0].toString().toStdString();
    EXPECT_EQ(restored.size(), 1);
}

TEST(NotifierDelivery, runsTheCommandWithTheFieldsInItsEnvironmentAndNoShell) {
    QTemporaryDir dir;
    const QString script = dir.filePath("record-event");
    const QString output = dir.filePath("event.env");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QString("#!/bin/sh\nenv | grep ^KANDELO_ | sort > '%1'\n").arg(output).toUtf8());
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    NotifySettings settings;
    settings.command = script;
    Notifier notifier(settings, dir.filePath("NotifyOutbox.json"), kQuickRetries);
    // Text a shell would act on stays text.
    const QString text = QString("Lamp 2 failed; touch '%1' $(touch '%1')").arg(dir.filePath("touched"));
    notifier.notify(lampFailed(text), 2, "bench.fdb");
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(output) && notifier.waiting() == 0; }, 20000));
    const QStringList lines = QString::fromUtf8(Receiver::read(output)).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 7) << lines.join("\n").toStdString();
    EXPECT_EQ(lines[0], "KANDELO_EVENT=lamp_failed");
    EXPECT_EQ(lines[2], "KANDELO_LAMP=2");
    EXPECT_EQ(lines[3], "KANDELO_SN=B2");
    EXPECT_EQ(lines[4], "KANDELO_TESTER=2");
    EXPECT_EQ(lines[5], "KANDELO_TEXT=" + text);
    EXPECT_FALSE(QFile::exists(dir.filePath("touched")));

    // A command that fails is said once, with its exit code, and tried again.
    NotifySettings failing;
    failing.command = "/bin/false";
    Notifier failingNotifier(failing, QString(), kQuickRetries);
    QSignalSpy failures(&failingNotifier, &Notifier::deliveryFailed);
    failingNotifier.notify(lampFailed(), 1, "bench.fdb");
    ASSERT_TRUE(waitUntil([&] { return failures.size() > 0; }, 20000));
    waitUntil([] { return false; }, 1000);
    EXPECT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0][0].toString().contains("exit code 1")) << failures[0][0].toString().toStdString();
    EXPECT_EQ(failingNotifier.waiting(), 1);
}
