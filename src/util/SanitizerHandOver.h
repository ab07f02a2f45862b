#pragma once

// A call handed to another thread through Qt's event queue (QMetaObject::invokeMethod with a queued
// or blocking queued connection) is ordered by Qt's own futex-based locks and semaphores, which
// ThreadSanitizer does not see: what the caller wrote before the call and the call reads, and what
// the call wrote and the caller reads after a blocking call returns, would be reported as races. In
// ThreadSanitizer builds, handOver() wraps the call so that the hand-over is told to it, and
// nothing else: a race inside the call's body with any third access still shows. In other builds
// it hands the call on untouched.
//
//   QMetaObject::invokeMethod(receiver, handOver(call), Qt::BlockingQueuedConnection);
//
// Qt keeps each thread's posted events in a list guarded by such a lock too, and grows and shifts
// it (memmove) in functions that Debian's QtCore carries no symbols for, so no suppression can
// name them: a post from one thread would be reported against the receiving thread's own posts
// and deliveries. A post to another thread (a queued call, a signal emitted to a receiver there,
// a background job's end) is made while a QueuedPost lives: ThreadSanitizer then skips the memory
// accesses made meanwhile, which are Qt's queueing and the moving of the call into its event. It
// still sees synchronisation, so handOver() still tells it the hand-over, and it checks every
// access before and after the post, and the call's body, as always.
//
//   { const QueuedPost posting; emit arrived(); }

#if defined(__SANITIZE_THREAD__)
#define KANDELO_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KANDELO_THREAD_SANITIZER 1
#endif
#endif

#ifdef KANDELO_THREAD_SANITIZER

#include <sanitizer/tsan_interface.h>
#include <type_traits>
#include <utility>

template <typename Call> class HandedOverCall {
public:
    explicit HandedOverCall(Call call) : m_call(std::move(call)) {}
    // Qt moves the call into the event it posts, on the caller's thread: everything written so far,
    // the moved call included, is handed to whoever runs it.
    HandedOverCall(HandedOverCall&& other) noexcept : m_call(std::move(other.m_call)) {
        __tsan_release(this);
    }
    HandedOverCall(const HandedOverCall&) = delete;
    HandedOverCall& operator=(const HandedOverCall&) = delete;
    HandedOverCall& operator=(HandedOverCall&&) = delete;
    // Whoever drops the call last sees what it did: for a blocking call that is the caller, once the
    // call has returned, so the caller also sees what the call wrote for it.
    ~HandedOverCall() { __tsan_acquire(this); }

    void operator()() {
        // Before any of the call's own members is read.
        __tsan_acquire(this);
        m_call();
        __tsan_release(this);
    }

private:
    Call m_call;
};

template <typename Call> HandedOverCall<std::decay_t<Call>> handOver(Call&& call) {
    return HandedOverCall<std::decay_t<Call>>(std::forward<Call>(call));
}

// In the runtime, though not declared by every compiler's header.
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();

class QueuedPost {
public:
    QueuedPost() { __tsan_ignore_thread_begin(); }
    ~QueuedPost() { __tsan_ignore_thread_end(); }
    QueuedPost(const QueuedPost&) = delete;
    QueuedPost& operator=(const QueuedPost&) = delete;
};

#else

#include <utility>

template <typename Call> Call&& handOver(Call&& call) {
    return std::forward<Call>(call);
}

class QueuedPost {
public:
    // Not defaulted, so that a guard that does nothing here is not taken for an unused variable.
    QueuedPost() {}
    ~QueuedPost() {}
    QueuedPost(const QueuedPost&) = delete;
    QueuedPost& operator=(const QueuedPost&) = delete;
};

#endif
