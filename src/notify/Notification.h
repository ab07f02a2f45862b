#pragma once

#include "session/TesterEvent.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// One message about one event of one tester, as every channel delivers it.
struct Notification {
    QString event; // "lamp_failed", ...; "test" for Send a test message
    int tester = 0;
    std::optional<int> lamp;
    QString serialNumber;
    // The data file in its display form: a server's file as "file on host:port", never credentials.
    QString file;
    QDateTime time;
    std::optional<double> burnHours;
    QString text;
    // The same events of the same tester held back since the last message.
    int heldBack = 0;

    static Notification of(const TesterEvent& event, int tester, const QString& file);

    // The sentence with what was held back, such as "... (and 37 more)".
    QString sentence() const;
    // The time in ISO 8601 with the offset from UTC.
    QString isoTime() const;
    // "Test Unit 2: Lamp 2 (SN B2) failed ...", one line, for a mail's subject or a desktop message.
    QString headline() const;

    // What a web hook receives: event, tester, lamp (or null), sn, file, time, burn_hours (or
    // null), text and held_back. The outbox keeps notifications in the same form.
    QJsonObject toJson() const;
    static Notification fromJson(const QJsonObject& object);
    // KANDELO_EVENT, KANDELO_TESTER, ... as "NAME=value" for a command's environment.
    QStringList environment() const;
    // The whole mail: headers and a plain-text body, lines ending in CRLF.
    QByteArray mail(const QString& from, const QStringList& to) const;
};
