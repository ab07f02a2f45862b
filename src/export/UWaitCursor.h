#pragma once

#include <QCursor>
#include <memory>

// The hourglass while a command works: the application-wide cursor shown before the guard is
// kept in OldCursor and comes back when the last reference to the guard goes.
class IWaitCursor {
public:
    virtual ~IWaitCursor() = default;
};

class TWaitCursor final : public IWaitCursor {
public:
    TWaitCursor();
    ~TWaitCursor() override;
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

    const QCursor& oldCursor() const { return OldCursor; }

    // A guard held through shared references; the hourglass lasts until the last one is gone.
    static std::shared_ptr<IWaitCursor> create() { return std::make_shared<TWaitCursor>(); }

private:
    QCursor OldCursor;
};
