#pragma once

#include "status/ListenAddress.h"

#include <QString>
#include <QStringList>
#include <optional>

// What "kandelo-cli record" was asked.
struct RecordArguments {
    int port = 0;
    QString file;
    QStringList serialNumbers; // five, empty where none was given
    std::optional<QString> config;
    int statusSeconds = 60;
    // Where the status endpoint listens; none: no endpoint.
    std::optional<ListenAddress> listen;

    // The arguments after "record". Throws std::invalid_argument saying what is wrong.
    static RecordArguments parse(const QStringList& arguments);
};
