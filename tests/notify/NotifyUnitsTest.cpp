// The parts of the notifications that need no receiver: the settings, the names of the events,
// holding back repeated events, the outbox and its retries, and what each channel is given.
#include "ConfigText.h"
#include "notify/EventNames.h"
#include "notify/EventThrottle.h"
#include "notify/Notification.h"
#include "notify/NotifySettings.h"
#include "notify/Outbox.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

using Kind = TesterEvent::Kind;
constexpr qint64 kMinute = 60 * 1000;

Notification lampFailed(int tester, const QString& text = "Lamp 2 (SN B2) failed") {
    TesterEvent event;
    event.kind = Kind::LampFailed;
    event.lamp = 2;
    event.serialNumber = "B2";
    event.text = text;
    event.time = QDateTime(QDate(2026, 3, 1), QTime(4, 5, 6), QTimeZone(3600));
    event.burnHours = 1234.567;
    return Notification::of(event, tester, "bench.fdb on lab-server:3050");
}

} // namespace

TEST(NotifySettings, readsTheSectionAndSaysWhatIsWrongWithIt) {
    const auto settings = settingsFromConfigText<NotifySettings>(
        "[Notify]\nSmtpUrl=smtp://mail.example:587\nSmtpUser=lab\nSmtpPasswordFile=/etc/kandelo/pw\n"
        "To=a@example.org, b@example.org\nWebhookUrl=https://hook:s3cret@chat.example/hook\n"
        "Events=lamp_failed, RUN_STARTED, lamp_broke\n");
    EXPECT_TRUE(settings.has(NotifyChannel::Mail));
    EXPECT_TRUE(settings.has(NotifyChannel::Webhook));
    EXPECT_FALSE(settings.has(NotifyChannel::Command));
    EXPECT_EQ(settings.to, QStringList({"a@example.org", "b@example.org"}));
    EXPECT_EQ(settings.events, (std::set<Kind>{Kind::LampFailed, Kind::RunStarted}));
    ASSERT_EQ(settings.problems.size(), 1);
    EXPECT_TRUE(settings.problems.first().contains("\"lamp_broke\""))
        << settings.problems.first().toStdString();
    // What the dialog shows holds no credentials of the web hook's address.
    const QString shown = settings.describe().join("\n");
    EXPECT_FALSE(shown.contains("s3cret")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("https://chat.example/hook")) << shown.toStdString();
}

TEST(NotifySettings, sendsNothingUntilAChannelIsSet) {
    struct Case {
        const char* text;
        bool anyChannel;
        int problems;
    } cases[] = {
        {"", false, 0},
        {"[Notify]\nDiskDaysWarn=3\n", false, 0},
        {"[Notify]\nSmtpUrl=smtp://mail.example\n", false, 1}, // nobody to send it to
        {"[Notify]\nSmtpUrl=mail.example\nTo=a@example.org\n", false, 1},
        {"[Notify]\nCommand=/usr/local/bin/page-me\n", true, 0},
    };
    for (const Case& c : cases) {
        const auto settings = settingsFromConfigText<NotifySettings>(c.text);
        EXPECT_EQ(!settings.outboxChannels().empty(), c.anyChannel) << c.text;
        EXPECT_EQ(settings.problems.size(), c.problems) << c.text;
        // Without Events= every event but a run's start and stop is sent.
        EXPECT_EQ(settings.events.size(), 10u) << c.text;
        EXPECT_FALSE(settings.sends(Kind::RunStarted));
        EXPECT_FALSE(settings.sends(Kind::RunStopped));
    }
    for (const QString& name : EventNames::all())
        EXPECT_EQ(EventNames::of(*EventNames::find(name)), name);
    EXPECT_EQ(NotifySettings::parseEvents("all", nullptr).size(), 12u);
}

TEST(EventThrottle, sendsAnEventOfATesterOnceInTenMinutesAndCountsTheRest) {
    EventThrottle throttle;
    const qint64 start = 5 * kMinute;
    ASSERT_TRUE(throttle.offer(lampFailed(1), start));
    for (int i = 1; i <= 3; ++i)
        EXPECT_FALSE(throttle.offer(lampFailed(1, QString("failure %1").arg(i)), start + i * kMinute));
    // Another tester, or another event, is news of its own.
    EXPECT_TRUE(throttle.offer(lampFailed(2), start + kMinute));
    EXPECT_TRUE(throttle.due(start + 9 * kMinute).empty());
    // The interval ends with three held back: the last goes out, saying there were two more.
    const auto summaries = throttle.due(start + 10 * kMinute);
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0].tester, 1);
    EXPECT_EQ(summaries[0].sentence(), "failure 3 (and 2 more)");
    EXPECT_TRUE(throttle.due(start + 30 * kMinute).empty());

    // Held back and then a new event after the interval: the new one carries the count.
    EventThrottle next;
    ASSERT_TRUE(next.offer(lampFailed(1), 0));
    EXPECT_FALSE(next.offer(lampFailed(1), kMinute));
    const auto sent = next.offer(lampFailed(1, "again"), 10 * kMinute);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->sentence(), "again (and 1 more)");
    EXPECT_EQ(sent->heldBack, 1);
}

TEST(RetrySchedule, waitsLongerAfterEachFailureAndGivesUpAfterADay) {
    const RetrySchedule schedule;
    const qint64 first = 1000;
    struct Case {
        int failures;
        qint64 now;
        std::optional<qint64> next;
    } cases[] = {
        {1, first, first + 30 * 1000},
        {2, first + kMinute, first + 2 * kMinute},
        {3, first, first + 2 * kMinute},
        {8, first, first + 60 * kMinute}, // the longest wait
        {30, first, first + 60 * kMinute},
        // The last try is at the end of the day, not beyond it.
        {20, first + 24 * 60 * kMinute - kMinute, first + 24 * 60 * kMinute},
        {20, first + 24 * 60 * kMinute, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(schedule.nextTry(first, c.failures, c.now), c.next)
            << c.failures << " failures at " << c.now;
}

TEST(Outbox, keepsWhatWaitsAcrossARestartAndDropsWhatWasDeliveredOrGivenUp) {
    QTemporaryDir dir;
    const QString path = dir.filePath("NotifyOutbox.json");
    Notification held = lampFailed(3);
    held.heldBack = 4;
    {
        Outbox outbox(path, RetrySchedule{1000, 8000, 60000});
        outbox.add(NotifyChannel::Mail, held, 0);
        outbox.add(NotifyChannel::Webhook, held, 0);
        ASSERT_EQ(outbox.due(0).size(), 2u);
        EXPECT_TRUE(outbox.failed(outbox.entries()[0].id, "connection refused", 0));
        EXPECT_EQ(outbox.nextDueMs(), 0); // the web hook's first try
        outbox.delivered(outbox.entries()[1].id);
        EXPECT_EQ(outbox.nextDueMs(), 1000);
        ASSERT_EQ(outbox.save(), QString());
    }
    Outbox restarted(path);
    ASSERT_EQ(restarted.load(50000), QString());
    ASSERT_EQ(restarted.entries().size(), 1u);
    const Outbox::Entry& entry = restarted.entries()[0];
    EXPECT_EQ(entry.channel, NotifyChannel::Mail);
    EXPECT_EQ(entry.failures, 1);
    EXPECT_EQ(entry.answer, "connection refused");
    // A restart may mean the receiver is back: tried at once.
    EXPECT_EQ(restarted.due(50000).size(), 1u);
    EXPECT_EQ(QJsonDocument(entry.notification.toJson()).toJson(), QJsonDocument(held.toJson()).toJson());

    Outbox giveUp(path, RetrySchedule{1000, 8000, 60000});
    ASSERT_EQ(giveUp.load(50000), QString());
    EXPECT_FALSE(giveUp.failed(giveUp.entries()[0].id, "still refused", 60000));
    EXPECT_TRUE(giveUp.isEmpty());

    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("[{\"channel\": ");
    damaged.close();
    Outbox unreadable(path);
    EXPECT_TRUE(unreadable.load(0).contains("is damaged"));
}

TEST(Notification, givesEveryChannelTheSameFields) {
    Notification failed = lampFailed(2);
    failed.heldBack = 37;
    const QJsonObject json = failed.toJson();
    EXPECT_EQ(json["event"].toString(), "lamp_failed");
    EXPECT_EQ(json["tester"].toInt(), 2);
    EXPECT_EQ(json["lamp"].toInt(), 2);
    EXPECT_EQ(json["sn"].toString(), "B2");
    EXPECT_EQ(json["file"].toString(), "bench.fdb on lab-server:3050");
    EXPECT_EQ(json["time"].toString(), "2026-03-01T04:05:06+01:00");
    EXPECT_DOUBLE_EQ(json["burn_hours"].toDouble(), 1234.57);
    EXPECT_EQ(json["text"].toString(), "Lamp 2 (SN B2) failed (and 37 more)");

    TesterEvent silent;
    silent.kind = Kind::InstrumentSilent;
    silent.text = "instrument silent for more than 10 s";
    silent.time = QDateTime::currentDateTime();
    const Notification tester = Notification::of(silent, 1, "/data/run.fdb");
    const QJsonObject testerJson = tester.toJson();
    EXPECT_TRUE(testerJson["lamp"].isNull());
    EXPECT_TRUE(testerJson["burn_hours"].isNull());
    // A local time carries its offset, so it names one moment wherever it is read.
    const QDateTime read = QDateTime::fromString(testerJson["time"].toString(), Qt::ISODate);
    EXPECT_TRUE(testerJson["time"].toString().contains(QRegularExpression(R"(([+-]\d\d:\d\d|Z)$)")));
    EXPECT_EQ(read.toSecsSinceEpoch(), silent.time.toSecsSinceEpoch());

    EXPECT_EQ(
        failed.environment(),
        QStringList({"KANDELO_EVENT=lamp_failed", "KANDELO_TESTER=2", "KANDELO_LAMP=2", "KANDELO_SN=B2",
                     "KANDELO_FILE=bench.fdb on lab-server:3050", "KANDELO_TIME=2026-03-01T04:05:06+01:00",
                     "KANDELO_TEXT=Lamp 2 (SN B2) failed (and 37 more)"}));
    EXPECT_TRUE(tester.environment().contains("KANDELO_LAMP="));
}

TEST(Notification, mailHeadersHoldOneLineWhateverTheTextHolds) {
    Notification notification = lampFailed(1, "Lampe 2 ausgefällt\r\nBcc: someone@example.org");
    const QByteArray mail = notification.mail("kandelo@lab", {"a@example.org"});
    const QList<QByteArray> headers = mail.left(mail.indexOf("\r\n\r\n")).split('\n');
    for (const QByteArray& header : headers)
        EXPECT_FALSE(header.startsWith("Bcc")) << mail.toStdString();
    EXPECT_TRUE(mail.contains("Subject: =?UTF-8?B?")) << mail.toStdString();
    EXPECT_TRUE(mail.contains("To: a@example.org\r\n"));
    EXPECT_TRUE(mail.contains("\r\nEvent: lamp_failed\r\n"));
}
