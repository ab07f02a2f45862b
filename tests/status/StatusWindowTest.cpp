// The window's status endpoint, as [Status] Listen in Config.ini asks for it.
#include "FakeClock.h"
#include "HttpAnswer.h"
#include "ScriptedPrompts.h"

#include "app/MainWindow.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class StatusWindowTest : public ::testing::Test {
protected:
    StatusWindowTest() { qputenv("XDG_DATA_HOME", m_dir.filePath("xdg").toLocal8Bit()); }

    // A window of two testers whose Config.ini has listen as [Status] Listen, shown.
    std::unique_ptr<MainWindow> showWindow(const QString& listen) {
        QFile config(m_dir.filePath("Config.ini"));
        EXPECT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(QString("[TestUnit]\nCount=2\n[Status]\nListen=%1\n").arg(listen).toUtf8());
        config.close();
        auto window =
            std::make_unique<MainWindow>(m_dir.filePath("kandelo"), QStringList{}, &m_prompts, &m_clock);
        window->show();
        return window;
    }

    QTemporaryDir m_dir;
    ScriptedPrompts m_prompts;
    FakeClock m_clock;
    QNetworkAccessManager m_client;
};

} // namespace

TEST_F(StatusWindowTest, servesEveryTesterPage) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    auto window = showWindow(QString("127.0.0.1:%1").arg(port));
    EXPECT_TRUE(m_prompts.errors.isEmpty()) << m_prompts.errors.join("\n").toStdString();

    const HttpAnswer answer = HttpAnswer::ask(m_client, port, "GET", "/status.json");
    ASSERT_EQ(answer.status, 200);
    const QJsonArray testers = QJsonDocument::fromJson(answer.body).object()["testers"].toArray();
    ASSERT_EQ(testers.size(), 2);
    for (int n = 1; n <= 2; ++n) {
        EXPECT_EQ(testers[n - 1].toObject()["tester"].toInt(), n);
        EXPECT_FALSE(testers[n - 1].toObject()["run_active"].toBool(true));
    }
}

TEST_F(StatusWindowTest, aListenerThatCannotStartIsSaidOnceAndTheWindowGoesOn) {
    QTcpServer occupier;
    ASSERT_TRUE(occupier.listen(QHostAddress::LocalHost, 0));
    const QString taken = QString("127.0.0.1:%1").arg(occupier.serverPort());
    const std::pair<QString, QString> cases[] = {
        {taken, "cannot listen on " + taken},
        {"127.0.0.1:98x", "[Status] Listen in Config.ini: 127.0.0.1:98x: the port is not a number"},
    };
    for (const auto& [listen, message] : cases) {
        m_prompts.errors.clear();
        auto window = showWindow(listen);
        ASSERT_EQ(m_prompts.errors.size(), 1) << listen.toStdString();
        EXPECT_TRUE(m_prompts.errors.first().contains(message)) << m_prompts.errors.first().toStdString();
        EXPECT_EQ(window->testerCount(), 2);
        EXPECT_TRUE(window->isVisible());
    }
}
