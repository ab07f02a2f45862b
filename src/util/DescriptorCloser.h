#pragma once

#include "util/WorkerThread.h"

#include <condition_variable>
#include <mutex>
#include <vector>

// Closes file descriptors on a worker of its own, so that whoever lets go of a file does not wait
// while the system closes it (giving back the blocks of a large deleted file takes seconds). Every
// descriptor handed over is closed by the time the closer is destroyed. Used from one thread.
class DescriptorCloser {
public:
    DescriptorCloser() = default;
    // Closes what was handed over and is not closed yet, then ends the worker.
    ~DescriptorCloser();
    DescriptorCloser(const DescriptorCloser&) = delete;
    DescriptorCloser& operator=(const DescriptorCloser&) = delete;

    // Closes descriptor on the worker and returns at once; the worker starts with the first one.
    void close(int descriptor);

private:
    void run(std::stop_token stop);

    std::mutex m_mutex;
    std::condition_variable_any m_handed;
    std::vector<int> m_waiting;
    WorkerThread m_worker{"descriptorCloser"};
};
