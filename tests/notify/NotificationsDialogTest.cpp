// Tools > Notifications...: the settings in plain words and a test message per channel, with what
// the receiver made of it.
#include "app/NotificationsDialog.h"
#include "Receivers.h"
#include "WaitUntil.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(NotificationsDialog, sendsATestMessagePerChannelAndShowsTheAnswer) {
    QTemporaryDir dir;
    Receiver receiver("http", dir.filePath("http"));
    ASSERT_NE(receiver.port(), 0);
    QFile password(dir.filePath("smtp-password"));
    ASSERT_TRUE(password.open(QIODevice::WriteOnly));
    password.write("hunter2-secret\n");
    password.close();
    NotifySettings settings;
    settings.webhookUrl = QString("http://127.0.0.1:%1/hook").arg(receiver.port());
    // Nothing listens on port 9 of loopback.
    settings.smtpUrl = "smtp://127.0.0.1:9";
    settings.smtpUser = "lab";
    settings.smtpPasswordFile = password.fileName();
    settings.to = QStringList{"lab@example.org"};
    NotificationsDialog dialog(settings);
    dialog.show();

    const QString shown = dialog.findChild<QLabel*>("notifySettings")->text();
    EXPECT_TRUE(shown.contains("Mail to lab@example.org")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(password.fileName())) << shown.toStdString();
    EXPECT_FALSE(shown.contains("hunter2")) << shown.toStdString();
    EXPECT_EQ(dialog.testButton(NotifyChannel::Command), nullptr);
    for (NotifyChannel channel : {NotifyChannel::Webhook, NotifyChannel::Mail}) {
        ASSERT_NE(dialog.testButton(channel), nullptr);
        EXPECT_FALSE(dialog.testButton(channel)->accessibleName().isEmpty());
        EXPECT_FALSE(dialog.resultLabel(channel)->accessibleName().isEmpty());
        dialog.testButton(channel)->click();
    }
    QLabel* webhook = dialog.resultLabel(NotifyChannel::Webhook);
    QLabel* mail = dialog.resultLabel(NotifyChannel::Mail);
    ASSERT_TRUE(waitUntil(
        [&] { return !webhook->text().startsWith("Sending") && !mail->text().startsWith("Sending"); },
        30000));
    EXPECT_TRUE(webhook->text().startsWith("Delivered: ")) << webhook->text().toStdString();
    EXPECT_TRUE(webhook->text().contains("HTTP 200")) << webhook->text().toStdString();
    EXPECT_TRUE(mail->text().startsWith("Not delivered: ")) << mail->text().toStdString();
    EXPECT_FALSE(mail->text().contains("hunter2"));
    const QJsonObject json =
        QJsonDocument::fromJson(Receiver::read(receiver.file("post-", 1, ".json"))).object();
    EXPECT_EQ(json["event"].toString(), "test");
}
