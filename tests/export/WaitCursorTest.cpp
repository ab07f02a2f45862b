/*
 * Checks that WaitCursor shows the hourglass while it lives, remembers the cursor shown before it,
 * and takes the hourglass away only when the last shared reference is released.
 */
#include "widgets/WaitCursor.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

TEST(WaitCursor, ShowsTheHourglassUntilTheLastReferenceGoes) {
    QGuiApplication::setOverrideCursor(Qt::CrossCursor);
    {
        std::shared_ptr<BusyCursor> guard = WaitCursor::create();
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        EXPECT_EQ(static_cast<WaitCursor*>(guard.get())->oldCursor().shape(), Qt::CrossCursor);
        std::shared_ptr<BusyCursor> second = guard;
        guard.reset();
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    // The test pops its own cross cursor, and an empty stack then shows the guard pushed and
    // popped exactly once.
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
