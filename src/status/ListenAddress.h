#pragma once

#include <QHostAddress>
#include <QString>

// Where the status endpoint listens, as the operator writes it: "127.0.0.1:9870", "[::1]:9870",
// "0.0.0.0:9870" or "localhost:9870". A port alone listens on loopback: another address is only
// ever listened on when the operator names it.
struct ListenAddress {
    QHostAddress host;
    quint16 port = 0;

    // Throws std::invalid_argument saying what is wrong.
    static ListenAddress parse(const QString& text);
    // "127.0.0.1:9870", "[::1]:9870".
    QString text() const;
};
