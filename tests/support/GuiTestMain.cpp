#include "util/SanitizerHandOver.h"

#include <QApplication>
#include <QThreadPool>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
#ifdef KANDELO_THREAD_SANITIZER
    // QtGui spreads large fills and conversions over Qt's global pool, which shifts its lists of
    // threads under a lock of its own, in functions Debian's QtCore names no symbol for:
    // ThreadSanitizer reported that between two of those threads, with no code of ours on either
    // side. One thread there does the same work.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
#ifdef KANDELO_THREAD_SANITIZER
    // The pool's threads are joined here, so that what they grew is seen to end before the pool
    // frees it at exit; the join is synchronisation ThreadSanitizer can see.
    QThreadPool::globalInstance()->waitForDone();
#endif
    return result;
}
