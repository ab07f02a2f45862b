#include "notify/Outbox.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <algorithm>

std::optional<qint64> RetrySchedule::nextTry(qint64 firstTryMs, int failures, qint64 nowMs) const {
    const qint64 giveUpAt = firstTryMs + giveUpAfterMs;
    if (nowMs >= giveUpAt)
        return std::nullopt;
    qint64 delay = firstDelayMs;
    for (int i = 1; i < failures && delay < longestDelayMs; ++i)
        delay *= 2;
    return std::min(nowMs + std::min(delay, longestDelayMs), giveUpAt);
}

Outbox::Outbox(QString path, RetrySchedule schedule) : m_path(std::move(path)), m_schedule(schedule) {}

QString Outbox::load(qint64 nowMs) {
    if (m_path.isEmpty() || !QFile::exists(m_path))
        return QString();
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return QString("The notification outbox %1 cannot be read: %2").arg(m_path, file.errorString());
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return QString("The notification outbox %1 is damaged (%2); its messages are not sent.")
            .arg(m_path, error.errorString());
    for (const QJsonValue& value : document.array()) {
        const QJsonObject object = value.toObject();
        const auto channel = channelFromKey(object["channel"].toString());
        if (!channel)
            continue;
        Entry entry;
        entry.id = m_nextId++;
        entry.channel = *channel;
        entry.notification = Notification::fromJson(object["notification"].toObject());
        entry.firstTryMs = object["first_try"].toInteger();
        entry.failures = object["failures"].toInt();
        entry.answer = object["answer"].toString();
        entry.nextTryMs = nowMs;
        m_entries.push_back(entry);
    }
    return QString();
}

QString Outbox::save() const {
    if (m_path.isEmpty())
        return QString();
    QJsonArray array;
    for (const Entry& entry : m_entries) {
        QJsonObject object;
        object["channel"] = channelKey(entry.channel);
        object["notification"] = entry.notification.toJson();
        object["first_try"] = entry.firstTryMs;
        object["failures"] = entry.failures;
        object["answer"] = entry.answer;
        array.append(object);
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(array).toJson()) < 0 || !file.commit())
        return QString("The notification outbox %1 cannot be written: %2").arg(m_path, file.errorString());
    return QString();
}

void Outbox::add(NotifyChannel channel, const Notification& notification, qint64 nowMs) {
    m_entries.push_back(Entry{m_nextId++, channel, notification, nowMs, nowMs, 0, QString()});
}

std::vector<Outbox::Entry> Outbox::due(qint64 nowMs) const {
    std::vector<Entry> entries;
    std::copy_if(m_entries.begin(), m_entries.end(), std::back_inserter(entries),
                 [nowMs](const Entry& entry) { return entry.nextTryMs <= nowMs; });
    return entries;
}

std::optional<qint64> Outbox::nextDueMs() const {
    std::optional<qint64> next;
    for (const Entry& entry : m_entries)
        next = next ? std::min(*next, entry.nextTryMs) : entry.nextTryMs;
    return next;
}

void Outbox::keepOnly(const std::vector<NotifyChannel>& channels) {
    std::erase_if(m_entries, [&](const Entry& entry) {
        return std::find(channels.begin(), channels.end(), entry.channel) == channels.end();
    });
}

void Outbox::delivered(quint64 id) {
    std::erase_if(m_entries, [id](const Entry& entry) { return entry.id == id; });
}

bool Outbox::failed(quint64 id, const QString& answer, qint64 nowMs) {
    const auto found =
        std::find_if(m_entries.begin(), m_entries.end(), [id](const Entry& entry) { return entry.id == id; });
    if (found == m_entries.end())
        return false;
    ++found->failures;
    found->answer = answer;
    const auto next = m_schedule.nextTry(found->firstTryMs, found->failures, nowMs);
    if (!next) {
        m_entries.erase(found);
        return false;
    }
    found->nextTryMs = *next;
    return true;
}
