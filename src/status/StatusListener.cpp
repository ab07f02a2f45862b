/*
 * Serves the two status paths over HTTP through a QTcpServer that start creates. Each GET is
 * answered with a fresh snapshot formatted as Prometheus text or JSON.
 */
#include "status/StatusListener.h"

#include "status/StatusFormat.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpServer>

namespace {
const QByteArray kMetricsType = "text/plain; version=0.0.4; charset=utf-8";
const QByteArray kJsonType = "application/json";
const QByteArray kPlainType = "text/plain; charset=utf-8";
} // namespace

StatusListener::StatusListener(Snapshot snapshot, QObject* parent)
    : QAbstractHttpServer(parent), m_snapshot(std::move(snapshot)) {}

QString StatusListener::start(const ListenAddress& address) {
    // The server is parented to the listener; when listen fails, the server is deleted at once and
    // the reason is returned.
    auto* server = new QTcpServer(this);
    if (!server->listen(address.host, address.port)) {
        const QString problem = QString("The status endpoint cannot listen on %1: %2. The program goes on "
                                        "without it.")
                                    .arg(address.text(), server->errorString());
        delete server;
        return problem;
    }
    // serverPort gives the port actually taken, which differs from address.port when 0 was asked
    // for.
    m_port = server->serverPort();
    bind(server);
    return {};
}

bool StatusListener::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    const QString path = request.url().path();
    const bool metrics = path == kMetricsPath;
    // Other paths are left unhandled by returning false; missingHandler gives them a 404.
    if (!metrics && path != kStatusPath)
        return false;
    QHttpServerResponder responder = makeResponder(request, socket);
    if (request.method() != QHttpServerRequest::Method::Get) {
        // A method other than GET on a served path gets 405, with an Allow header naming GET.
        responder.write("Only GET is served here.\n", {{"Content-Type", kPlainType}, {"Allow", "GET"}},
                        QHttpServerResponder::StatusCode::MethodNotAllowed);
        return true;
    }
    // The snapshot is taken per request and after the method check, so a refused request never
    // calls it.
    const std::vector<TesterStatus> testers = m_snapshot();
    if (metrics)
        responder.write(StatusFormat::prometheusText(testers), kMetricsType);
    else
        responder.write(StatusFormat::json(testers), kJsonType);
    return true;
}

void StatusListener::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    makeResponder(request, socket)
        .write(QByteArray("Only /metrics and /status.json are served here.\n"), kPlainType,
               QHttpServerResponder::StatusCode::NotFound);
}
