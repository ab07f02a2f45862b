#include "notify/Delivery.h"

#include "notify/CurlTransfer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUrl>

namespace {

// A command that runs longer than this is ended, and its message tried again later.
constexpr int kCommandTimeoutMs = 60 * 1000;
// How often a running command looks whether the program is closing.
constexpr int kStopLookMs = 100;

// The password's file as the operator keeps it, read at each send so a changed password needs no
// restart; the password itself goes nowhere but to the mail server.
std::optional<QByteArray> readPassword(const QString& path, QString* problem) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QString("the password file %1 cannot be read: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QByteArray password = file.readAll();
    while (password.endsWith('\n') || password.endsWith('\r'))
        password.chop(1);
    return password;
}

} // namespace

DeliveryResult deliver(const NotifySettings& settings, NotifyChannel channel,
                       const Notification& notification, std::stop_token stop) {
    switch (channel) {
    case NotifyChannel::Mail:
        return deliverByMail(settings, notification, stop);
    case NotifyChannel::Webhook:
        return deliverByWebhook(settings, notification, stop);
    case NotifyChannel::Command:
        return deliverByCommand(settings, notification, stop);
    case NotifyChannel::Desktop:
        break;
    }
    return {false, "the desktop notification is the window's own"};
}

DeliveryResult deliverByMail(const NotifySettings& settings, const Notification& notification,
                             std::stop_token stop) {
    CurlTransfer transfer(settings.smtpUrl, stop);
    CURL* curl = transfer.handle();
    // A server that offers STARTTLS on smtp:// gets it; smtps:// is encrypted from the start.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    const QByteArray user = settings.smtpUser.toUtf8();
    QByteArray password;
    if (!settings.smtpUser.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        if (!settings.smtpPasswordFile.isEmpty()) {
            QString problem;
            const auto read = readPassword(settings.smtpPasswordFile, &problem);
            if (!read)
                return {false, problem};
            password = *read;
            curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
        }
    }
    const QByteArray from = "<" + settings.sender().toUtf8() + ">";
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_slist* recipients = nullptr;
    QList<QByteArray> addresses;
    for (const QString& to : settings.to)
        addresses << "<" + to.toUtf8() + ">";
    for (const QByteArray& address : addresses)
        recipients = curl_slist_append(recipients, address.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    transfer.setUpload(notification.mail(settings.sender(), settings.to));
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    const bool sent = transfer.run();
    curl_slist_free_all(recipients);
    password.fill('\0');
    if (sent)
        return {true, QString("%1 accepted it").arg(addressShown(settings.smtpUrl))};
    return {false, QString("%1: %2").arg(addressShown(settings.smtpUrl), transfer.error())};
}

DeliveryResult deliverByWebhook(const NotifySettings& settings, const Notification& notification,
                                std::stop_token stop) {
    CurlTransfer transfer(settings.webhookUrl, stop);
    CURL* curl = transfer.handle();
    const QByteArray body = QJsonDocument(notification.toJson()).toJson(QJsonDocument::Compact);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    const bool sent = transfer.run();
    curl_slist_free_all(headers);
    const QString where = addressShown(settings.webhookUrl);
    if (!sent)
        return {false, QString("%1: %2").arg(where, transfer.error())};
    const long status = transfer.responseCode();
    if (status >= 200 && status < 300)
        return {true, QString("%1 answered HTTP %2").arg(where).arg(status)};
    const QString answer = QString::fromUtf8(transfer.received()).simplified().left(200);
    return {
        false,
        QString("%1 answered HTTP %2%3").arg(where).arg(status).arg(answer.isEmpty() ? "" : ": " + answer)};
}

DeliveryResult deliverByCommand(const NotifySettings& settings, const Notification& notification,
                                std::stop_token stop) {
    // The operator's own command line, split as a shell would but run without one; the event's
    // fields reach the program only through its environment.
    const QStringList words = QProcess::splitCommand(settings.command);
    if (words.isEmpty())
        return {false, "no command is set"};
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& variable : notification.environment())
        environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(words.first(), words.mid(1));
    if (!process.waitForStarted())
        return {false, QString("%1 cannot be run: %2").arg(words.first(), process.errorString())};
    QDeadlineTimer deadline(kCommandTimeoutMs);
    while (!process.waitForFinished(kStopLookMs)) {
        if (!deadline.hasExpired() && !stop.stop_requested())
            continue;
        process.kill();
        process.waitForFinished();
        if (stop.stop_requested())
            return {false, "the program closed before the command ended"};
        return {false,
                QString("%1 did not end within %2 s").arg(words.first()).arg(kCommandTimeoutMs / 1000)};
    }
    const QString output = QString::fromLocal8Bit(process.readAll()).simplified().left(200);
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return {true, QString("%1 ran and ended with exit code 0").arg(words.first())};
    return {false, QString("%1 ended with exit code %2%3")
                       .arg(words.first())
                       .arg(process.exitCode())
                       .arg(output.isEmpty() ? "" : ": " + output)};
}
