#pragma once

#include "notify/Delivery.h"
#include "notify/Notification.h"

// A notification on the desktop through the freedesktop notification service on the session bus.
namespace DesktopNotice {

// Shown without waiting for the service; an absent service is no reason to hold up the window.
void show(const Notification& notification);
// Shown and waited for, with the service's answer, for Send a test message.
DeliveryResult showAndWait(const Notification& notification);

} // namespace DesktopNotice
