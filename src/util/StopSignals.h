#pragma once

#include <QObject>
#include <csignal>
#include <memory>

class QSocketNotifier;

// SIGTERM and SIGINT (a logout, a shutdown, Ctrl+C) as an event of the thread that made this
// object, so that the program ends as it does when asked from within. The handler only writes a
// byte to a socket pair, which is all a signal handler may safely do; the event loop reads it and
// emits `received`. One at a time in a process: the handlers from before come back when it goes.
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

signals:
    void received();

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
    struct sigaction m_previousTerm {};
    struct sigaction m_previousInt {};
};
