/*
 * Parses listen addresses as operators write them into a host and a port, throwing
 * std::invalid_argument that quotes the given text. It also writes an address back in the same
 * form.
 */
#include "status/ListenAddress.h"

#include <stdexcept>

namespace {

[[noreturn]] void refuse(const QString& text, const char* reason) {
    throw std::invalid_argument(QString("%1: %2").arg(text, reason).toStdString());
}

quint16 portNumber(const QString& text, const QString& whole) {
    bool ok = false;
    const uint port = text.toUInt(&ok);
    // Port 0 is refused here, so a parsed address always names a fixed port.
    if (!ok || port == 0 || port > 65535)
        refuse(whole, "the port is not a number from 1 to 65535");
    return static_cast<quint16>(port);
}

} // namespace

ListenAddress ListenAddress::parse(const QString& text) {
    const QString trimmed = text.trimmed();
    ListenAddress address;
    // The last colon splits host from port, so "[::1]:9870" splits after the bracket. With no
    // colon, the whole text is the port, on loopback.
    const int colon = trimmed.lastIndexOf(':');
    if (colon < 0) {
        address.host = QHostAddress(QHostAddress::LocalHost);
        address.port = portNumber(trimmed, text);
        return address;
    }
    QString host = trimmed.left(colon);
    address.port = portNumber(trimmed.mid(colon + 1), text);
    const bool bracketed = host.startsWith('[') && host.endsWith(']');
    if (bracketed)
        host = host.mid(1, host.size() - 2);
    // Only an unbracketed localhost is accepted by name; a bracketed one goes to setAddress like
    // any other host.
    if (host.compare("localhost", Qt::CaseInsensitive) == 0 && !bracketed) {
        address.host = QHostAddress(QHostAddress::LocalHost);
        return address;
    }
    // An IPv6 address takes brackets, so that its last colon is never read as the port's.
    if (!address.host.setAddress(host) ||
        (address.host.protocol() == QAbstractSocket::IPv6Protocol) != bracketed)
        refuse(text, "not an address such as 127.0.0.1:9870 or [::1]:9870");
    return address;
}

QString ListenAddress::text() const {
    const QString hostText =
        host.protocol() == QAbstractSocket::IPv6Protocol ? "[" + host.toString() + "]" : host.toString();
    return QString("%1:%2").arg(hostText).arg(port);
}
