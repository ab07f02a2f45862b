#pragma once

#include <QString>
#include <functional>

class QWidget;
class WorkProgress;

// Runs a long command's work on a worker thread while the window goes on: other pages keep
// recording and repainting, and a progress dialog with Cancel appears once the work has lasted
// kShowAfterMs. Whatever the work touches must be its own (its own connection to the data file,
// its own sink): the window's objects stay on the window's thread. Questions are asked before.
class LongWork {
public:
    static constexpr int kShowAfterMs = 500;

    // Returns true when the work completed, false when the operator cancelled it (the work then
    // ended by WorkCancelled). Any other error of the work is thrown again here, on the window's
    // thread, for the caller's error guard. While the work runs, closing `window` cancels the work
    // instead, since the command's state lives on until run() returns.
    static bool run(QWidget* window, const QString& caption, const std::function<void(WorkProgress&)>& work);
};
