#include "widgets/WaitCursor.h"

#include <QGuiApplication>

WaitCursor::WaitCursor() {
    if (const QCursor* shown = QGuiApplication::overrideCursor())
        m_oldCursor = *shown;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() {
    // Qt keeps override cursors on a stack: taking ours off shows again what was shown before.
    QGuiApplication::restoreOverrideCursor();
}
