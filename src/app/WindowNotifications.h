#pragma once

#include <QObject>
#include <QString>
#include <memory>

class HtmlStatusBar;
class Notifier;
class QWidget;
class TesterSession;

// The window's part in the notifications: one notifier for every tester page's session, with the
// desktop's messages and Tools > Notifications... A child of the window, so it goes after the
// window's sessions and hears their last events.
class WindowNotifications : public QObject {
    Q_OBJECT
public:
    // Reads [Notify] from configFile; the first failure of a delivery is said in statusBar.
    WindowNotifications(const QString& configFile, HtmlStatusBar* statusBar, QObject* parent);
    ~WindowNotifications() override;

    // The events of tester number `tester`'s session are sent from now on.
    void watch(int tester, TesterSession& session);
    // Tools > Notifications...: the settings and a test message per channel.
    void showDialog(QWidget* parent);

private:
    std::unique_ptr<Notifier> m_notifier;
};
