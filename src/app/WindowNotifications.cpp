/*
 * Links tester sessions to one Notifier, built from the [Notify] settings read from the config
 * file and an outbox path derived from that file's name. Each watched session's events are sent
 * with the tester number and the display form of its database name. Delivery failures and
 * recoveries are shown, HTML-escaped, in the status bar. Problems found in the settings or the
 * outbox at start are shown there once, joined after a [Notify] prefix.
 */
#include "app/WindowNotifications.h"

#include "app/DesktopNotice.h"
#include "app/NotificationsDialog.h"
#include "datafile/DataFileName.h"
#include "datafile/DbConnection.h"
#include "notify/Notifier.h"
#include "session/TesterSession.h"
#include "util/IniFile.h"
#include "widgets/HtmlStatusBar.h"

WindowNotifications::WindowNotifications(const QString& configFile, HtmlStatusBar* statusBar, QObject* parent)
    : QObject(parent) {
    setObjectName("windowNotifications");
    m_notifier = std::make_unique<Notifier>(NotifySettings::fromConfig(IniFile(configFile)),
                                            Notifier::outboxPathFor(configFile));
    m_notifier->setDesktopSink([](const Notification& notification) { DesktopNotice::show(notification); });
    // Said once each: recording goes on whatever becomes of a message.
    const auto say = [statusBar](const QString& message) {
        statusBar->setPanelText(message.toHtmlEscaped());
    };
    connect(m_notifier.get(), &Notifier::deliveryFailed, this, say);
    connect(m_notifier.get(), &Notifier::deliveryRestored, this, say);
    QStringList problems = m_notifier->settings().problems;
    if (!m_notifier->outboxProblem().isEmpty())
        problems << m_notifier->outboxProblem();
    if (!problems.isEmpty())
        say("[Notify] " + problems.join(" "));
}

WindowNotifications::~WindowNotifications() = default;

void WindowNotifications::watch(int tester, TesterSession& session) {
    // The session is captured by reference. Qt drops the connection when the session, as sender,
    // or this object is destroyed, so the lambda never runs after either is gone.
    connect(&session, &TesterSession::eventRaised, this, [this, tester, &session](const TesterEvent& event) {
        m_notifier->notify(event, tester, DataFileName::displayForm(session.connection()->database()));
    });
}

void WindowNotifications::showDialog(QWidget* parent) {
    auto* dialog = new NotificationsDialog(m_notifier->settings(), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}
