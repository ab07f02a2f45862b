#pragma once

#include "notify/NotifySettings.h"

#include <QDialog>
#include <map>

class QLabel;
class QPushButton;

// Tools > Notifications...: the [Notify] settings in plain words, and a test message per channel
// with what became of it.
class NotificationsDialog : public QDialog {
    Q_OBJECT
public:
    NotificationsDialog(const NotifySettings& settings, QWidget* parent = nullptr);

    QPushButton* testButton(NotifyChannel channel) const;
    QLabel* resultLabel(NotifyChannel channel) const;

private:
    void sendTest(NotifyChannel channel);

    NotifySettings m_settings;
    std::map<NotifyChannel, QPushButton*> m_buttons;
    std::map<NotifyChannel, QLabel*> m_results;
};
