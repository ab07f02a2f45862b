#pragma once

#include "session/TesterEvent.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <set>
#include <vector>

class IniFile;

// The ways a notification leaves the program.
enum class NotifyChannel { Mail, Webhook, Command, Desktop };

// Config.ini's [Notify] section: where notifications go and which events are sent. Nothing is sent
// while no channel is set. The mail password stays in its own file and is read when a mail is sent;
// these settings never hold it.
struct NotifySettings {
    QString smtpUrl;
    QString smtpUser;
    QString smtpPasswordFile;
    QString from;
    QStringList to;
    QString webhookUrl;
    QString command;
    bool desktop = false;
    std::set<TesterEvent::Kind> events = defaultEvents();
    // What is wrong with the section, in sentences the operator reads (an unknown event name, a
    // mail server without recipients); the rest of the section still holds.
    QStringList problems;

    static NotifySettings fromConfig(const IniFile& config);
    // Every event but a run's start and stop, which come at the operator's own hand.
    static std::set<TesterEvent::Kind> defaultEvents();
    // Events= as the operator wrote it; names that are none land in problems.
    static std::set<TesterEvent::Kind> parseEvents(const QString& text, QStringList* problems);

    bool has(NotifyChannel channel) const;
    // The channels that deliver through the outbox (every one but the desktop's).
    std::vector<NotifyChannel> outboxChannels() const;
    bool sends(TesterEvent::Kind kind) const { return events.count(kind) != 0; }
    // The sender when From= is not set.
    QString sender() const;

    // The settings in plain words, one line each, as Tools > Notifications shows them; no password
    // and no credentials in a web address.
    QStringList describe() const;
};

// "mail", "web hook", ... as the operator reads it; "mail", "webhook", ... as the outbox stores it.
QString channelWords(NotifyChannel channel);
QString channelKey(NotifyChannel channel);
std::optional<NotifyChannel> channelFromKey(const QString& key);
// A web address as the operator may see it: without a user name or password.
QString addressShown(const QString& url);
