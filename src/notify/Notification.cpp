/*
 * Builds one notification from a tester event and renders it for each channel: a one-line
 * headline, a JSON object that fromJson reads back, NAME=value environment strings and a complete
 * mail. Each form takes its text from sentence, so the held-back count shows everywhere. Each form
 * also takes its time from isoTime, except the mail's Date header.
 */
#include "notify/Notification.h"

#include "notify/EventNames.h"

#include <QJsonValue>
#include <cmath>

namespace {

// Header lines hold one line each, whatever the event's text holds.
QString oneLine(const QString& text) {
    // simplified turns every run of whitespace, line breaks included, into one space and trims the
    // ends, so a text with a newline cannot start a new header line.
    return text.simplified();
}

// A header's text in the encoded-word form when it is not plain ASCII.
QByteArray headerText(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    bool ascii = true;
    for (char c : utf8)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    // Pure ASCII stays as it is; anything else becomes one Base64 encoded-word, so a subject with
    // accented letters survives in a header that allows only ASCII.
    return ascii ? utf8 : "=?UTF-8?B?" + utf8.toBase64() + "?=";
}

QString burnHoursText(double hours) {
    // One decimal in the mail body: 12.34 hours shows as 12.3.
    return QString::number(hours, 'f', 1);
}

} // namespace

Notification Notification::of(const TesterEvent& event, int tester, const QString& file) {
    Notification notification;
    notification.event = EventNames::of(event.kind);
    notification.tester = tester;
    notification.lamp = event.lamp;
    notification.serialNumber = event.serialNumber;
    notification.file = file;
    // An event without a time of its own is stamped with the moment the notification is built.
    notification.time = event.time.isValid() ? event.time : QDateTime::currentDateTime();
    notification.burnHours = event.burnHours;
    notification.text = event.text;
    return notification;
}

QString Notification::sentence() const {
    // With heldBack 37 and text "Lamp 2 failed", gives "Lamp 2 failed (and 37 more)".
    return heldBack > 0 ? QString("%1 (and %2 more)").arg(text).arg(heldBack) : text;
}

QString Notification::isoTime() const {
    // A local time is written with its offset, so a receiver elsewhere reads the same moment.
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate);
}

QString Notification::headline() const {
    return oneLine(QString("Test Unit %1: %2").arg(tester).arg(sentence()));
}

QJsonObject Notification::toJson() const {
    QJsonObject object;
    object["event"] = event;
    object["tester"] = tester;
    object["lamp"] = lamp ? QJsonValue(*lamp) : QJsonValue(QJsonValue::Null);
    object["sn"] = serialNumber;
    object["file"] = file;
    object["time"] = isoTime();
    object["burn_hours"] =
        burnHours ? QJsonValue(std::round(*burnHours * 100) / 100) : QJsonValue(QJsonValue::Null);
    object["text"] = sentence();
    object["held_back"] = heldBack;
    return object;
}

Notification Notification::fromJson(const QJsonObject& object) {
    Notification notification;
    notification.event = object["event"].toString();
    notification.tester = object["tester"].toInt();
    // A lamp or burn hours stored as null leaves the field empty, as toJson wrote it.
    if (object["lamp"].isDouble())
        notification.lamp = object["lamp"].toInt();
    notification.serialNumber = object["sn"].toString();
    notification.file = object["file"].toString();
    notification.time = QDateTime::fromString(object["time"].toString(), Qt::ISODate);
    if (object["burn_hours"].isDouble())
        notification.burnHours = object["burn_hours"].toDouble();
    notification.heldBack = object["held_back"].toInt();
    // The stored text already says what was held back.
    QString text = object["text"].toString();
    // With heldBack 37, a stored "Lamp 2 failed (and 37 more)" gives back "Lamp 2 failed", so
    // sentence does not append the count twice.
    const QString suffix = QString(" (and %1 more)").arg(notification.heldBack);
    if (notification.heldBack > 0 && text.endsWith(suffix))
        text.chop(suffix.size());
    notification.text = text;
    return notification;
}

QStringList Notification::environment() const {
    return {
        "KANDELO_EVENT=" + event,
        "KANDELO_TESTER=" + QString::number(tester),
        "KANDELO_LAMP=" + (lamp ? QString::number(*lamp) : QString()),
        "KANDELO_SN=" + serialNumber,
        "KANDELO_FILE=" + file,
        "KANDELO_TIME=" + isoTime(),
        "KANDELO_TEXT=" + sentence(),
    };
}

QByteArray Notification::mail(const QString& from, const QStringList& to) const {
    QStringList body{sentence(), QString(), "Event: " + event, QString("Tester: Test Unit %1").arg(tester)};
    if (lamp)
        body << QString("Lamp: %1").arg(*lamp) << "SN: " + serialNumber;
    if (burnHours)
        body << "Burn hours: " + burnHoursText(*burnHours);
    if (!file.isEmpty())
        body << "File: " + file;
    body << "Time: " + isoTime();
    QByteArray message;
    message += "From: " + oneLine(from).toUtf8() + "\r\n";
    message += "To: " + oneLine(to.join(", ")).toUtf8() + "\r\n";
    message += "Subject: " + headerText("Kandelo " + headline()) + "\r\n";
    message += "Date: " + time.toString(Qt::RFC2822Date).toUtf8() + "\r\n";
    message += "MIME-Version: 1.0\r\n";
    message += "Content-Type: text/plain; charset=UTF-8\r\n";
    message += "Content-Transfer-Encoding: 8bit\r\n";
    message += "\r\n";
    // Mail lines end in CRLF, also those of a text that brought line breaks of its own.
    QString text = body.join("\n");
    // CRLF is replaced first and lone CR second, so a CRLF pair does not become two line breaks.
    text.replace("\r\n", "\n").replace('\r', '\n');
    for (const QString& line : text.split('\n'))
        message += line.toUtf8() + "\r\n";
    return message;
}
