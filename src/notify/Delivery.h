#pragma once

#include "notify/Notification.h"
#include "notify/NotifySettings.h"

#include <QString>
#include <stop_token>

// What became of one try to deliver a message: delivered, or the receiver's answer (or why it
// could not be reached), in words the operator can act on.
struct DeliveryResult {
    bool delivered = false;
    QString answer;
};

// One try to deliver a notification by one channel of the outbox. Blocks until the receiver has
// answered, a timeout has passed or a stop is requested through stop (within about a second: the
// program is closing, and the message stays in the outbox); safe on any thread.
DeliveryResult deliver(const NotifySettings& settings, NotifyChannel channel,
                       const Notification& notification, std::stop_token stop = {});

DeliveryResult deliverByMail(const NotifySettings& settings, const Notification& notification,
                             std::stop_token stop = {});
DeliveryResult deliverByWebhook(const NotifySettings& settings, const Notification& notification,
                                std::stop_token stop = {});
DeliveryResult deliverByCommand(const NotifySettings& settings, const Notification& notification,
                                std::stop_token stop = {});
