/*
 * Sends a lamp event to the desktop's notification service over the D-Bus session bus. Both calls
 * build the same Notify message; show sends it without waiting, and showAndWait blocks and reports
 * the outcome.
 */
#include "app/DesktopNotice.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QVariantMap>

namespace {

QDBusMessage noticeMessage(const Notification& notification) {
    QDBusMessage message =
        QDBusMessage::createMethodCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                       "org.freedesktop.Notifications", "Notify");
    // A lamp that failed stays on screen until it is seen; the rest go after the server's time.
    const bool critical = notification.event == "lamp_failed";
    QVariantMap hints;
    // Under the freedesktop notification spec, urgency 2 is critical and 1 is normal.
    hints["urgency"] = QVariant::fromValue(static_cast<uchar>(critical ? 2 : 1));
    // The Notify arguments follow in order: app name, replaces_id 0 for a new notice, icon,
    // summary, body, no actions, hints, and an expire timeout. A timeout of 0 never expires, and
    // -1 leaves it to the server.
    message << QString("Kandelo") << 0u << QString("kandelo") << notification.headline() << notification.file
            << QStringList() << hints << (critical ? 0 : -1);
    return message;
}

} // namespace

namespace DesktopNotice {

void show(const Notification& notification) {
    // The send is fire and forget: an error from it is never seen.
    QDBusConnection::sessionBus().asyncCall(noticeMessage(notification));
}

DeliveryResult showAndWait(const Notification& notification) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return {false, "no desktop session bus: " + bus.lastError().message()};
    // The call waits up to 10000 ms for the reply. A timeout also comes back as an error message.
    const QDBusMessage reply = bus.call(noticeMessage(notification), QDBus::Block, 10000);
    if (reply.type() == QDBusMessage::ErrorMessage)
        return {false, reply.errorMessage()};
    return {true, "the desktop's notification service took it"};
}

} // namespace DesktopNotice
