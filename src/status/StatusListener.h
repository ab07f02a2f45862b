#pragma once

#include "session/TesterStatus.h"
#include "status/ListenAddress.h"

#include <QAbstractHttpServer>
#include <functional>
#include <vector>

// The read-only HTTP endpoint through which other tools (Prometheus, a script, a browser) watch
// the testers: GET /metrics in the Prometheus text format and GET /status.json. Nothing else is
// served: another method on these paths is 405, another path 404. Answers on its owner's thread
// from a snapshot of the testers, which touches neither a data file nor a port, so requests cost
// the reading path next to nothing.
class StatusListener : public QAbstractHttpServer {
    Q_OBJECT
public:
    using Snapshot = std::function<std::vector<TesterStatus>()>;

    static constexpr const char* kMetricsPath = "/metrics";
    static constexpr const char* kStatusPath = "/status.json";

    explicit StatusListener(Snapshot snapshot, QObject* parent = nullptr);

    // Starts listening; returns why it could not (such as the port in use), empty when it listens.
    // Port 0 takes a free port, which port() then tells.
    QString start(const ListenAddress& address);
    quint16 port() const { return m_port; }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    Snapshot m_snapshot;
    quint16 m_port = 0;
};
