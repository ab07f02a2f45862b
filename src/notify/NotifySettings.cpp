/*
 * Reads the [Notify] section into settings, checks it, and answers what the notifier asks: which
 * channels are usable, which events go out, and how channels and addresses are named. Faults found
 * while reading are collected as sentences in problems instead of stopping the load. has repeats
 * the same scheme and recipient checks, so a faulty channel is both reported and left unused. The
 * table at the end gives each channel its stored key and its words for the operator.
 */
#include "notify/NotifySettings.h"

#include "notify/EventNames.h"
#include "util/IniFile.h"

#include <QSysInfo>
#include <QUrl>

namespace {

// Operators' Config.ini files rely on these names.
const char* const kSection = "Notify";

QString read(const IniFile& config, const char* key) {
    // Values are trimmed, so a key that is present but blank reads as empty, the same as a missing
    // key.
    return config.readString(kSection, key, QString()).trimmed();
}

} // namespace

NotifySettings NotifySettings::fromConfig(const IniFile& config) {
    NotifySettings settings;
    settings.smtpUrl = read(config, "SmtpUrl");
    settings.smtpUser = read(config, "SmtpUser");
    settings.smtpPasswordFile = read(config, "SmtpPasswordFile");
    settings.from = read(config, "From");
    // Empty parts and blank addresses between commas are dropped: "a@x, ,b@y" gives two
    // recipients.
    for (const QString& address : read(config, "To").split(',', Qt::SkipEmptyParts)) {
        if (!address.trimmed().isEmpty())
            settings.to << address.trimmed();
    }
    settings.webhookUrl = read(config, "WebhookUrl");
    settings.command = read(config, "Command");
    settings.desktop = config.readBool(kSection, "Desktop", false);
    const QString events = read(config, "Events");
    // A missing or blank Events= keeps the default set; one that names only unknown events leaves
    // none.
    if (!events.isEmpty())
        settings.events = parseEvents(events, &settings.problems);
    if (!settings.smtpUrl.isEmpty()) {
        const QString scheme = QUrl(settings.smtpUrl).scheme().toLower();
        if (scheme != "smtp" && scheme != "smtps")
            settings.problems << QString(
                                     "SmtpUrl \"%1\" is not an smtp:// or smtps:// address: no mail is sent.")
                                     .arg(addressShown(settings.smtpUrl));
        if (settings.to.isEmpty())
            settings.problems << "SmtpUrl is set but To names nobody: no mail is sent.";
    }
    if (!settings.webhookUrl.isEmpty()) {
        const QString scheme = QUrl(settings.webhookUrl).scheme().toLower();
        if (scheme != "http" && scheme != "https")
            settings.problems
                << QString("WebhookUrl \"%1\" is not an http:// or https:// address: nothing is posted.")
                       .arg(addressShown(settings.webhookUrl));
    }
    return settings;
}

std::set<TesterEvent::Kind> NotifySettings::defaultEvents() {
    std::set<TesterEvent::Kind> events;
    for (const QString& name : EventNames::all())
        events.insert(*EventNames::find(name));
    events.erase(TesterEvent::Kind::RunStarted);
    events.erase(TesterEvent::Kind::RunStopped);
    return events;
}

std::set<TesterEvent::Kind> NotifySettings::parseEvents(const QString& text, QStringList* problems) {
    std::set<TesterEvent::Kind> events;
    for (const QString& part : text.split(',', Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (name.isEmpty())
            continue;
        // "all", in any case, adds every event, including a run's start and stop, which the
        // defaults leave out.
        if (name.compare("all", Qt::CaseInsensitive) == 0) {
            for (const QString& known : EventNames::all())
                events.insert(*EventNames::find(known));
        } else if (const auto kind = EventNames::find(name)) {
            events.insert(*kind);
        } else if (problems) {
            *problems << QString("Events names \"%1\", which is no event; the events are %2.")
                             .arg(name, EventNames::all().join(", "));
        }
    }
    return events;
}

bool NotifySettings::has(NotifyChannel channel) const {
    switch (channel) {
    case NotifyChannel::Mail: {
        const QString scheme = QUrl(smtpUrl).scheme().toLower();
        // A mail channel needs both an smtp or smtps address and at least one recipient.
        return (scheme == "smtp" || scheme == "smtps") && !to.isEmpty();
    }
    case NotifyChannel::Webhook: {
        const QString scheme = QUrl(webhookUrl).scheme().toLower();
        return scheme == "http" || scheme == "https";
    }
    case NotifyChannel::Command:
        return !command.isEmpty();
    case NotifyChannel::Desktop:
        return desktop;
    }
    // Reached only for a value outside the four enumerators.
    return false;
}

std::vector<NotifyChannel> NotifySettings::outboxChannels() const {
    std::vector<NotifyChannel> channels;
    // This order is the order in which queue adds the outbox entries for one notification.
    for (NotifyChannel channel : {NotifyChannel::Mail, NotifyChannel::Webhook, NotifyChannel::Command}) {
        if (has(channel))
            channels.push_back(channel);
    }
    return channels;
}

QString NotifySettings::sender() const {
    // With From= unset on host lab1, gives "kandelo@lab1".
    return from.isEmpty() ? QString("kandelo@%1").arg(QSysInfo::machineHostName()) : from;
}

QStringList NotifySettings::describe() const {
    QStringList lines;
    if (has(NotifyChannel::Mail)) {
        QString line =
            QString("Mail to %1 from %2 through %3").arg(to.join(", "), sender(), addressShown(smtpUrl));
        if (!smtpUser.isEmpty())
            line +=
                QString(", logging in as %1 with the password kept in %2").arg(smtpUser, smtpPasswordFile);
        lines << line + ".";
    }
    if (has(NotifyChannel::Webhook))
        lines << QString("A web hook posted to %1.").arg(addressShown(webhookUrl));
    if (has(NotifyChannel::Command))
        lines << QString("The command %1 run for each event.").arg(command);
    // desktop is read directly; has gives the same answer for Desktop.
    if (desktop)
        lines << "A desktop notification while this window is open.";
    if (lines.isEmpty()) {
        lines << "No notifications are sent: Config.ini's [Notify] section names no mail server, web hook, "
                 "command or desktop notification.";
        // With no channel, the event list is left out and only the problems follow.
        return lines + problems;
    }
    QStringList names;
    for (const QString& name : EventNames::all()) {
        // Listed in table order, not in the order Events= named them.
        if (sends(*EventNames::find(name)))
            names << name;
    }
    lines << (names.isEmpty() ? QString("No events are sent (Events= names none).")
                              : QString("Events sent: %1.").arg(names.join(", ")));
    lines << "The same event of the same tester is sent at most once in 10 minutes; messages that cannot be "
             "delivered wait in the outbox and are tried again for 24 hours.";
    return lines + problems;
}

namespace {

struct ChannelNames {
    NotifyChannel channel;
    const char* key; // as the outbox file stores it
    const char* words;
};
const ChannelNames kChannelNames[] = {
    {NotifyChannel::Mail, "mail", "mail"},
    {NotifyChannel::Webhook, "webhook", "web hook"},
    {NotifyChannel::Command, "command", "command"},
    {NotifyChannel::Desktop, "desktop", "desktop notification"},
};

const ChannelNames& namesOf(NotifyChannel channel) {
    for (const ChannelNames& names : kChannelNames) {
        if (names.channel == channel)
            return names;
    }
    // A value not in the table falls back to the mail entry.
    return kChannelNames[0];
}

} // namespace

QString channelWords(NotifyChannel channel) {
    return namesOf(channel).words;
}

QString channelKey(NotifyChannel channel) {
    return namesOf(channel).key;
}

std::optional<NotifyChannel> channelFromKey(const QString& key) {
    for (const ChannelNames& names : kChannelNames) {
        // Keys match exactly, letter case included; an unknown key gives no channel.
        if (key == names.key)
            return names.channel;
    }
    return std::nullopt;
}

QString addressShown(const QString& url) {
    const QUrl parsed(url);
    if (!parsed.isValid())
        return QString("(an address that cannot be read)");
    return parsed.toDisplayString(QUrl::RemoveUserInfo);
}
