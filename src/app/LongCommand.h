#pragma once

#include "session/BackgroundJob.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class BusyCursor;
class Prompts;
class QThreadPool;
class QWidget;
class WorkProgressDialog;

// Runs a long command's work as a background job while the window goes on: other pages keep
// recording and repainting, and a progress dialog with Cancel appears once the work has lasted
// kShowAfterMs. Whatever the work touches must be its own (its own connection to the data file,
// its own sink): the window's objects stay on the window's thread. Questions are asked before.
// The hourglass shows while the work runs. One command at a time.
class LongCommand : public QObject {
    Q_OBJECT
public:
    static constexpr int kShowAfterMs = 500;
    // Called on the window's thread once the work has ended: completed, or not (cancelled, or
    // failed: the error is shown in the error box right after). What the command keeps for its
    // work lives in the function and goes after it has been called.
    using Ending = std::function<void(bool completed)>;

    LongCommand(QWidget* window, QThreadPool& pool, Prompts& prompts);
    ~LongCommand() override;

    void start(const QString& caption, BackgroundJob::Work work, Ending ending);
    bool isRunning() const { return m_job.isRunning() || m_ending != nullptr; }
    // Asks the work to stop and waits for it; its ending is not called (the window is going), but
    // what the ending kept goes.
    void cancelAndWait();

signals:
    // The command has ended, however it ended; its ending has run.
    void ended();

private:
    void onFinished();

    QPointer<QWidget> m_window;
    Prompts& m_prompts;
    BackgroundJob m_job;
    Ending m_ending;
    std::unique_ptr<WorkProgressDialog> m_dialog;
    std::shared_ptr<BusyCursor> m_hourglass;
    QTimer m_showTimer;
    QTimer m_refreshTimer;
};
