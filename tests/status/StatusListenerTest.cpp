// The status endpoint on a real loopback port, asked by a real HTTP client.
#include "HttpAnswer.h"

#include "status/StatusListener.h"

#include <gtest/gtest.h>

namespace {

using Answer = HttpAnswer;
constexpr auto ask = &HttpAnswer::ask;

class StatusListenerTest : public ::testing::Test {
protected:
    StatusListener m_listener{[this] {
        ++m_snapshots;
        return std::vector<TesterStatus>{m_tester};
    }};
    TesterStatus m_tester;
    int m_snapshots = 0;
    QNetworkAccessManager m_client;
};

} // namespace

TEST_F(StatusListenerTest, servesOnlyGetOnItsTwoPathsFromAFreshSnapshotEachTime) {
    m_tester.tester = 1;
    m_tester.readingsRecorded = 10;
    ASSERT_EQ(m_listener.start({QHostAddress(QHostAddress::LocalHost), 0}), QString());
    const quint16 port = m_listener.port();
    ASSERT_NE(port, 0);

    const Answer metrics = ask(m_client, port, "GET", "/metrics");
    EXPECT_EQ(metrics.status, 200);
    EXPECT_TRUE(metrics.contentType.startsWith("text/plain; version=0.0.4"))
        << metrics.contentType.toStdString();
    EXPECT_TRUE(metrics.body.contains("kandelo_readings_recorded_total{tester=\"1\"} 10\n"));
    const Answer json = ask(m_client, port, "GET", "/status.json?pretty");
    EXPECT_EQ(json.status, 200);
    EXPECT_EQ(json.contentType, "application/json");
    EXPECT_TRUE(json.body.contains("\"readings_recorded\":10"));

    // Each request sees the figures as they are now.
    m_tester.readingsRecorded = 11;
    EXPECT_TRUE(ask(m_client, port, "GET", "/metrics")
                    .body.contains("kandelo_readings_recorded_total{tester=\"1\"} 11\n"));
    EXPECT_EQ(m_snapshots, 3);

    const struct {
        const char* method;
        const char* path;
        int status;
    } refused[] = {
        {"POST", "/metrics", 405},   {"PUT", "/status.json", 405},
        {"DELETE", "/metrics", 405}, {"HEAD", "/status.json", 405},
        {"GET", "/", 404},           {"GET", "/metrics/x", 404},
        {"GET", "/status", 404},     {"POST", "/other", 404},
    };
    for (const auto& request : refused) {
        const Answer answer = ask(m_client, port, request.method, request.path);
        EXPECT_EQ(answer.status, request.status) << request.method << " " << request.path;
        if (request.status == 405) {
            EXPECT_EQ(answer.allow, "GET") << request.method << " " << request.path;
        }
    }
    // Nothing refused asked for the testers' figures.
    EXPECT_EQ(m_snapshots, 3);
}

TEST_F(StatusListenerTest, aPortInUseIsSaidAndWhatListensThereServesOn) {
    ASSERT_EQ(m_listener.start({QHostAddress(QHostAddress::LocalHost), 0}), QString());
    const quint16 port = m_listener.port();
    StatusListener second([] { return std::vector<TesterStatus>{}; });
    const QString problem = second.start({QHostAddress(QHostAddress::LocalHost), port});
    EXPECT_TRUE(problem.contains(QString("127.0.0.1:%1").arg(port))) << problem.toStdString();
    EXPECT_TRUE(problem.contains("in use")) << problem.toStdString();
    EXPECT_EQ(ask(m_client, port, "GET", "/metrics").status, 200);
    EXPECT_EQ(m_snapshots, 1);
}
