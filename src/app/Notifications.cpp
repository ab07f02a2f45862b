// The main window's part in the notifications: one notifier for every tester page's session, the
// desktop's messages, and Tools > Notifications...
#include "app/DesktopNotice.h"
#include "app/MainWindow.h"
#include "app/NotificationsDialog.h"
#include "datafile/DataFileName.h"
#include "datafile/DbConnection.h"
#include "notify/Notifier.h"
#include "session/TesterSession.h"
#include "util/IniFile.h"
#include "widgets/HtmlStatusBar.h"

void MainWindow::startNotifier() {
    const IniFile config(configFileName());
    m_notifier = std::make_unique<Notifier>(NotifySettings::fromConfig(config),
                                            Notifier::outboxPathFor(configFileName()));
    m_notifier->setDesktopSink([](const Notification& notification) { DesktopNotice::show(notification); });
    // Said once each, in the status bar: recording goes on whatever becomes of a message.
    const auto say = [this](const QString& message) { m_statusBar->setPanelText(message.toHtmlEscaped()); };
    connect(m_notifier.get(), &Notifier::deliveryFailed, this, say);
    connect(m_notifier.get(), &Notifier::deliveryRestored, this, say);
    QStringList problems = m_notifier->settings().problems;
    if (!m_notifier->outboxProblem().isEmpty())
        problems << m_notifier->outboxProblem();
    if (!problems.isEmpty())
        say("[Notify] " + problems.join(" "));
}

void MainWindow::notifyEvents(int tester, TesterSession& session) {
    connect(&session, &TesterSession::eventRaised, this, [this, tester, &session](const TesterEvent& event) {
        m_notifier->notify(event, tester, DataFileName::displayForm(session.connection()->database()));
    });
}

void MainWindow::showNotifications() {
    auto* dialog = new NotificationsDialog(m_notifier->settings(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}
