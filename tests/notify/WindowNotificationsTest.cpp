// The window sends every tester page's events with the page's number, and Tools > Notifications...
// opens the dialog.
#include "Receivers.h"
#include "ScriptedPrompts.h"
#include "WaitUntil.h"
#include "app/MainWindow.h"
#include "app/NotificationsDialog.h"
#include "app/TesterPage.h"
#include "session/TesterSession.h"
#include "util/Clock.h"
#include "widgets/HtmlStatusBar.h"

#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(WindowNotifications, eachPageSendsItsEventsWithItsNumber) {
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.filePath("xdg").toLocal8Bit());
    Receiver receiver("http", dir.filePath("http"));
    ASSERT_NE(receiver.port(), 0);
    QFile config(dir.filePath("Config.ini"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(
        QString(
            "[TestUnit]\nCount=2\n[Notify]\nWebhookUrl=http://127.0.0.1:%1/hook\nEvents=server_unreachable, "
            "no_such_event\n")
            .arg(receiver.port())
            .toUtf8());
    config.close();
    ScriptedPrompts prompts;
    SystemClock clock;
    MainWindow window(dir.filePath("kandelo"), QStringList{}, &prompts, &clock);
    // A mistake in the section is said at start; the rest of it works.
    EXPECT_TRUE(window.findChild<HtmlStatusBar*>("statusBar")->panelText().contains("no_such_event"));

    window.tester(2)->session().setAlarm(PageAlarms::Kind::ServerUnreachable, "server unreachable");
    ASSERT_TRUE(waitUntil([&] { return !receiver.kept("post-", ".json").isEmpty(); }, 20000));
    const QJsonObject json =
        QJsonDocument::fromJson(Receiver::read(receiver.file("post-", 1, ".json"))).object();
    EXPECT_EQ(json["event"].toString(), "server_unreachable");
    EXPECT_EQ(json["tester"].toInt(), 2);
    EXPECT_EQ(json["text"].toString(), "server unreachable");

    window.findChild<QAction*>("notificationsAction")->trigger();
    auto* dialog = window.findChild<NotificationsDialog*>("notificationsDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(dialog->testButton(NotifyChannel::Webhook), nullptr);
    dialog->close();
}
