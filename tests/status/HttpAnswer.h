#pragma once

#include "WaitUntil.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <gtest/gtest.h>
#include <memory>

// What the status endpoint answered a real HTTP client on loopback.
struct HttpAnswer {
    int status = 0;
    QByteArray contentType;
    QByteArray allow;
    QByteArray body;

    // Sends method path to 127.0.0.1:port and runs the event loop until the answer is in.
    static HttpAnswer ask(QNetworkAccessManager& client, quint16 port, const QByteArray& method,
                          const QString& path) {
        QNetworkRequest request(QUrl(QString("http://127.0.0.1:%1%2").arg(port).arg(path)));
        std::unique_ptr<QNetworkReply> reply(client.sendCustomRequest(request, method));
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }, 10000)) << method.toStdString();
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->rawHeader("Allow"),
                reply->readAll()};
    }
};
