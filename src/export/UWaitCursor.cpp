#include "export/UWaitCursor.h"

#include <QGuiApplication>

TWaitCursor::TWaitCursor() {
    if (const QCursor* shown = QGuiApplication::overrideCursor())
        OldCursor = *shown;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

TWaitCursor::~TWaitCursor() {
    // Qt keeps override cursors on a stack: taking ours off shows again what was shown before.
    QGuiApplication::restoreOverrideCursor();
}
