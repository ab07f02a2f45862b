#include "util/DescriptorCloser.h"

#include <unistd.h>

DescriptorCloser::~DescriptorCloser() {
    m_worker.stop();
}

void DescriptorCloser::close(int descriptor) {
    {
        const std::lock_guard lock(m_mutex);
        m_waiting.push_back(descriptor);
    }
    m_handed.notify_all();
    if (!m_worker.isRunning())
        m_worker.start([this](std::stop_token stop) { run(stop); });
}

void DescriptorCloser::run(std::stop_token stop) {
    for (;;) {
        std::vector<int> closing;
        {
            std::unique_lock lock(m_mutex);
            m_handed.wait(lock, stop, [this] { return !m_waiting.empty(); });
            // A stop request still lets every descriptor handed over be closed.
            if (m_waiting.empty())
                return;
            closing.swap(m_waiting);
        }
        for (const int descriptor : closing)
            ::close(descriptor);
    }
}
