#include "datafile/DataFileName.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace {

// host[/port]:rest. A host name label: letters, digits and '-', not starting or ending with '-'.
const QRegularExpression kServerPattern(
    R"(^(\[[0-9A-Fa-f:.]+\]|[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)*)(?:/([0-9]{1,5}))?:(.+)$)",
    QRegularExpression::DotMatchesEverythingOption);

// Long enough for any sensible name, short enough for the 255 bytes a Linux file name may have
// with the suffixes put after it.
const int kMaxStemLength = 160;

} // namespace

QString ServerFileName::connectionString() const {
    return port ? QString("%1/%2:%3").arg(host).arg(*port).arg(file) : QString("%1:%2").arg(host, file);
}

namespace DataFileName {

std::optional<ServerFileName> serverFile(const QString& name) {
    const auto match = kServerPattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    ServerFileName parsed{match.captured(1), std::nullopt, match.captured(3)};
    if (match.hasCaptured(2) && !match.captured(2).isEmpty()) {
        const int port = match.captured(2).toInt();
        if (port < 1 || port > 65535)
            return std::nullopt;
        parsed.port = port;
    }
    return parsed;
}

QString withDataFileExtension(const QString& typed) {
    const QString extension = QStringLiteral(".fdb");
    return typed.endsWith(extension, Qt::CaseInsensitive) ? typed : typed + extension;
}

bool isOnServer(const QString& name) {
    return serverFile(name).has_value();
}

QString displayForm(const QString& name) {
    const auto server = serverFile(name);
    if (!server)
        return name;
    const QString host = server->port ? QString("%1:%2").arg(server->host).arg(*server->port) : server->host;
    return QString("%1 on %2").arg(server->file, host);
}

QString localFileStem(const QString& name) {
    QString stem;
    bool changed = false;
    for (const QChar c : name) {
        const bool kept = (c.isLetterOrNumber() && c.unicode() < 128) || c == '.' || c == '-' || c == '_';
        stem += kept ? c : QChar('_');
        changed |= !kept;
    }
    // Only dots would name this folder or its parent.
    if (stem.count('.') == stem.size()) {
        stem.replace('.', '_');
        changed = true;
    }
    // Replaced characters or a cut could make two names meet: a digest of the whole name keeps
    // them apart.
    if (changed || stem.size() > kMaxStemLength) {
        const QByteArray digest =
            QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
        stem = stem.left(kMaxStemLength) + '-' + QString::fromLatin1(digest);
    }
    return stem;
}

} // namespace DataFileName
