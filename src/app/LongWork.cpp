#include "app/LongWork.h"

#include "app/WorkProgressDialog.h"
#include "util/WorkProgress.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <exception>
#include <memory>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The work gives way to the window's thread, which stamps and records the readings of running
// pages: on a busy machine a worker of equal weight would delay them. A niceness of its own for
// the worker thread only (Linux keeps one per thread); it still gets the time nobody else wants.
void yieldToTheWindow() {
    const auto thread = static_cast<id_t>(::syscall(SYS_gettid));
    ::setpriority(PRIO_PROCESS, thread, ::getpriority(PRIO_PROCESS, thread) + 10);
}

// Holds a close of the window back while work runs on its behalf, and asks the work to stop.
class CloseToCancel : public QObject {
public:
    CloseToCancel(QWidget* window, WorkProgress& progress) : m_window(window), m_progress(progress) {
        if (m_window)
            m_window->installEventFilter(this);
    }
    ~CloseToCancel() override {
        if (m_window)
            m_window->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::Close) {
            m_progress.cancel();
            event->ignore();
            return true;
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    WorkProgress& m_progress;
};

} // namespace

bool LongWork::run(QWidget* window, const QString& caption, const std::function<void(WorkProgress&)>& work) {
    WorkProgress progress;
    std::exception_ptr failure;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        yieldToTheWindow();
        try {
            work(progress);
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    CloseToCancel closeGuard(window, progress);
    WorkProgressDialog dialog(window, caption, progress);
    // The window is usable while the work runs, so it shows the usual pointer over an hourglass
    // that a command may have put up before.
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);

    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer refresh;
    refresh.setInterval(100);
    QObject::connect(&refresh, &QTimer::timeout, &dialog, &WorkProgressDialog::refresh);
    QTimer::singleShot(kShowAfterMs, &dialog, [&] {
        if (worker->isRunning()) {
            dialog.refresh();
            dialog.show();
            refresh.start();
        }
    });
    worker->start();
    loop.exec();
    worker->wait();
    refresh.stop();
    dialog.hide();
    QGuiApplication::restoreOverrideCursor();

    if (!failure)
        return true;
    try {
        std::rethrow_exception(failure);
    } catch (const WorkCancelled&) {
        return false;
    }
}
