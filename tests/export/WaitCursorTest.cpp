#include "export/UWaitCursor.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

TEST(TWaitCursor, ShowsTheHourglassUntilTheLastReferenceGoes) {
    QGuiApplication::setOverrideCursor(Qt::CrossCursor);
    {
        std::shared_ptr<IWaitCursor> guard = TWaitCursor::create();
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        EXPECT_EQ(static_cast<TWaitCursor*>(guard.get())->oldCursor().shape(), Qt::CrossCursor);
        std::shared_ptr<IWaitCursor> second = guard;
        guard.reset();
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
