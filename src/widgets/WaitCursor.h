#pragma once

#include <QCursor>
#include <memory>

// The hourglass while a command works: the application-wide cursor shown before the guard is
// kept in m_oldCursor and comes back when the last reference to the guard goes.
class BusyCursor {
public:
    virtual ~BusyCursor() = default;
};

class WaitCursor final : public BusyCursor {
public:
    WaitCursor();
    ~WaitCursor() override;
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    const QCursor& oldCursor() const { return m_oldCursor; }

    // A guard held through shared references; the hourglass lasts until the last one is gone.
    static std::shared_ptr<BusyCursor> create() { return std::make_shared<WaitCursor>(); }

private:
    QCursor m_oldCursor;
};
