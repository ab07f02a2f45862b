#pragma once

#include "notify/Notification.h"
#include "notify/NotifySettings.h"

#include <QString>

// What became of one try to deliver a message: delivered, or the receiver's answer (or why it
// could not be reached), in words the operator can act on.
struct DeliveryResult {
    bool delivered = false;
    QString answer;
};

// One try to deliver a notification by one channel of the outbox. Blocks until the receiver has
// answered or a timeout has passed; safe on any thread.
DeliveryResult deliver(const NotifySettings& settings, NotifyChannel channel, const Notification& notification);

DeliveryResult deliverByMail(const NotifySettings& settings, const Notification& notification);
DeliveryResult deliverByWebhook(const NotifySettings& settings, const Notification& notification);
DeliveryResult deliverByCommand(const NotifySettings& settings, const Notification& notification);
