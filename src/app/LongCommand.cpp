#include "app/LongCommand.h"

#include "app/WorkProgressDialog.h"
#include "util/ErrorGuard.h"
#include "widgets/WaitCursor.h"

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
    // The commands it keeps away are off, but the window still answers (other pages record and
    // can be shown): the hourglass says a command is under way.
    m_hourglass = WaitCursor::create();
    m_showTimer.start();
}

void LongCommand::cancelAndWait() {
    // Also when the work has ended but its end has not come through the event loop yet.
    if (!m_dialog)
        return;
    m_job.cancel();
    m_job.waitForFinished();
    m_ending = nullptr;
    onFinished();
}

void LongCommand::onFinished() {
    if (!m_dialog)
        return;
    m_showTimer.stop();
    m_refreshTimer.stop();
    m_dialog.reset();
    m_hourglass.reset();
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
