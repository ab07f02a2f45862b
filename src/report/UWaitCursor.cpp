#include "report/UWaitCursor.h"

#include <QGuiApplication>

namespace {

std::optional<QCursor> currentOverride() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? std::optional<QCursor>(*cursor) : std::nullopt;
}

} // namespace

TWaitCursor::TWaitCursor() : OldCursor(currentOverride()) {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

TWaitCursor::~TWaitCursor() {
    // Qt keeps override cursors on a stack: taking ours off shows OldCursor again.
    QGuiApplication::restoreOverrideCursor();
}

std::shared_ptr<IWaitCursor> TWaitCursor::create() {
    return std::shared_ptr<IWaitCursor>(new TWaitCursor());
}
