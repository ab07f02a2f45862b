#pragma once

#include <QCursor>
#include <memory>
#include <optional>

// The hourglass for the whole application while a reference to the guard is held; the last
// reference released brings back the cursor shown before.
class IWaitCursor {
public:
    virtual ~IWaitCursor() = default;
};

class TWaitCursor final : public IWaitCursor {
public:
    static std::shared_ptr<IWaitCursor> create();
    ~TWaitCursor() override;
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

    // The application-wide cursor before the guard; none when no override cursor was set.
    const std::optional<QCursor> OldCursor;

private:
    TWaitCursor();
};
