#include "app/LongCommand.h"

#include "app/WorkProgressDialog.h"
#include "util/ErrorGuard.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

LongCommand::LongCommand(QWidget* window, QThreadPool& pool, Prompts& prompts)
    : m_window(window), m_prompts(prompts), m_job(pool) {
    connect(&m_job, &BackgroundJob::finished, this, &LongCommand::onFinished);
    m_showTimer.setSingleShot(true);
    m_showTimer.setInterval(kShowAfterMs);
    connect(&m_showTimer, &QTimer::timeout, this, [this] {
        if (!m_dialog)
            return;
        m_dialog->refresh();
        m_dialog->show();
        m_refreshTimer.start();
    });
    m_refreshTimer.setInterval(100);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] {
        if (m_dialog)
            m_dialog->refresh();
    });
}

LongCommand::~LongCommand() {
    cancelAndWait();
}

void LongCommand::start(const QString& caption, BackgroundJob::Work work, Ending ending) {
    m_ending = std::move(ending);
    m_job.start(std::move(work));
    m_dialog = std::make_unique<WorkProgressDialog>(m_window, caption, m_job.progress());
    connect(m_dialog.get(), &WorkProgressDialog::cancelRequested, &m_job, &BackgroundJob::cancel);
    if (m_window)
        m_window->installEventFilter(this);
    // The window is usable while the work runs, so it shows the usual pointer over an hourglass
    // that a command may have put up before.
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    m_showTimer.start();
}

void LongCommand::cancelAndWait() {
    if (!m_job.isRunning())
        return;
    m_job.cancel();
    m_job.waitForFinished();
    m_ending = nullptr;
    onFinished();
}

bool LongCommand::eventFilter(QObject* watched, QEvent* event) {
    // The command's state lives on until its work has ended: a close cancels the work instead.
    if (watched == m_window && event->type() == QEvent::Close && m_job.isRunning()) {
        m_job.cancel();
        event->ignore();
        return true;
    }
    return false;
}

void LongCommand::onFinished() {
    if (!m_dialog)
        return;
    m_showTimer.stop();
    m_refreshTimer.stop();
    m_dialog.reset();
    if (m_window)
        m_window->removeEventFilter(this);
    QGuiApplication::restoreOverrideCursor();
    // Taken out first: the ending's captures go when it has run, also when it throws.
    const Ending ending = std::exchange(m_ending, nullptr);
    guarded(m_prompts, [&] {
        const BackgroundJob::Outcome outcome = m_job.outcome();
        if (ending)
            ending(outcome == BackgroundJob::Outcome::Completed);
        m_job.rethrowFailure();
    });
    emit ended();
}
