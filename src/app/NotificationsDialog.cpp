/*
 * Builds a dialog that shows the notification settings as text and, for each channel those
 * settings have, a row with a name, a test button and a result label. The constructor keeps each
 * row's button and label in two maps keyed by channel, and testButton and resultLabel look them up
 * there. A click calls sendTest, which disables the button, builds a test notification and
 * delivers it. Desktop notices are delivered within the call itself. Every other channel is
 * delivered on a worker thread, and a QFutureWatcher brings the result back to the dialog's
 * thread, where it fills the label and enables the button again.
 */
#include "app/NotificationsDialog.h"

#include "app/DesktopNotice.h"
#include "notify/Delivery.h"

#include <QDialogButtonBox>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The event is "test" with the current time, and the text names this machine's host name and the
// channel's words, so a recipient can tell where a test came from and by which channel it came.
Notification testNotification(NotifyChannel channel) {
    Notification notification;
    notification.event = "test";
    notification.time = QDateTime::currentDateTime();
    notification.text = QString("Test message from Kandelo on %1: notifications by %2 reach you.")
                            .arg(QSysInfo::machineHostName(), channelWords(channel));
    return notification;
}

// The accessible description repeats the final text, so assistive tools report the outcome and not
// only the label's name.
void showResult(QLabel* label, const DeliveryResult& result) {
    label->setText((result.delivered ? "Delivered: " : "Not delivered: ") + result.answer);
    label->setAccessibleDescription(label->text());
}

} // namespace

NotificationsDialog::NotificationsDialog(const NotifySettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings) {
    setObjectName("notificationsDialog");
    setWindowTitle("Notifications");
    auto* layout = new QVBoxLayout(this);
    auto* summary = new QLabel(m_settings.describe().join("\n\n"), this);
    summary->setObjectName("notifySettings");
    summary->setWordWrap(true);
    summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    summary->setAccessibleName("Notification settings");
    layout->addWidget(summary);

    auto* channels = new QGridLayout;
    int row = 0;
    // Channels are taken in this fixed order, but a row is added only for a channel the settings
    // have, so row counts shown channels only. With no channel set, the grid stays empty.
    for (NotifyChannel channel :
         {NotifyChannel::Mail, NotifyChannel::Webhook, NotifyChannel::Command, NotifyChannel::Desktop}) {
        if (!m_settings.has(channel))
            continue;
        const QString words = channelWords(channel);
        // Capitalises the first letter of the channel's words: words of "webhook" give "Webhook:".
        auto* name = new QLabel(words.left(1).toUpper() + words.mid(1) + ":", this);
        auto* button = new QPushButton("Send a test message", this);
        // channelKey makes each button's object name distinct, so every channel's button and
        // result can be found by name.
        button->setObjectName("testButton_" + channelKey(channel));
        button->setAccessibleName("Send a test message by " + words);
        auto* result = new QLabel(this);
        result->setObjectName("testResult_" + channelKey(channel));
        result->setWordWrap(true);
        result->setTextInteractionFlags(Qt::TextSelectableByMouse);
        result->setAccessibleName("Result of the test message by " + words);
        name->setBuddy(button);
        channels->addWidget(name, row, 0);
        channels->addWidget(button, row, 1);
        channels->addWidget(result, row, 2);
        // The result column takes the spare width, so long answers wrap there and not in the
        // button column.
        channels->setColumnStretch(2, 1);
        ++row;
        m_buttons[channel] = button;
        m_results[channel] = result;
        // channel is captured by value, so each button sends by its own channel.
        connect(button, &QPushButton::clicked, this, [this, channel] { sendTest(channel); });
    }
    layout->addLayout(channels);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setObjectName("buttons");
    buttons->button(QDialogButtonBox::Close)->setAccessibleName("Close");
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(560);
}

QPushButton* NotificationsDialog::testButton(NotifyChannel channel) const {
    const auto found = m_buttons.find(channel);
    // Returns nullptr for a channel the settings lack, since no row was made for it.
    return found == m_buttons.end() ? nullptr : found->second;
}

QLabel* NotificationsDialog::resultLabel(NotifyChannel channel) const {
    const auto found = m_results.find(channel);
    return found == m_results.end() ? nullptr : found->second;
}

void NotificationsDialog::sendTest(NotifyChannel channel) {
    // at() finds an entry here, because sendTest is reached only from buttons the constructor made
    // for channels in these maps.
    QPushButton* button = m_buttons.at(channel);
    QLabel* result = m_results.at(channel);
    // The button stays disabled until a result is shown, so each channel has at most one test
    // under way.
    button->setEnabled(false);
    result->setText("Sending...");
    const Notification notification = testNotification(channel);
    // The desktop notice is handled in this call, with no thread, and the button is enabled again
    // before returning.
    if (channel == NotifyChannel::Desktop) {
        const DeliveryResult answer = DesktopNotice::showAndWait(notification);
        showResult(result, answer);
        button->setEnabled(true);
        return;
    }
    // A server that does not answer keeps the dialog usable: the try runs on a thread of its own.
    auto* watcher = new QFutureWatcher<DeliveryResult>(this);
    // With this dialog as context, the handler runs on the dialog's thread, where the label and
    // button may be touched.
    connect(watcher, &QFutureWatcher<DeliveryResult>::finished, this, [watcher, button, result] {
        showResult(result, watcher->result());
        button->setEnabled(true);
        watcher->deleteLater();
    });
    // The settings and notification are captured by value, so the worker uses its own copies and
    // not the dialog's members; the future is set only after finished is connected.
    watcher->setFuture(QtConcurrent::run(
        [settings = m_settings, channel, notification] { return deliver(settings, channel, notification); }));
}
