// Linked into every program of a ThreadSanitizer build (cmake/Sanitizers.cmake).
//
// QProcess starts a child with a vfork-like clone (CLONE_VM | CLONE_VFORK): the child shares the
// parent's memory until it runs exec. GCC 12's ThreadSanitizer intercepts clone() as if it were
// fork() and, in the child, does its bookkeeping for a child of a threaded process: it marks the
// parent's other threads dead and makes the calling thread ignore every lock and access from then
// on, in memory the parent shares. After a test's first child the parent's main thread was
// unchecked and its locks unseen (reported as races against threads that held the same lock), and
// the next thread it started ended the run. A vfork-like clone therefore goes to the C library
// untouched, as a real vfork would; any other clone still goes through ThreadSanitizer.

#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdarg>

namespace {

using CloneFunction = int (*)(int (*)(void*), void*, int, void*, ...);

CloneFunction cloneIn(void* library) {
    return reinterpret_cast<CloneFunction>(dlsym(library, "clone"));
}

} // namespace

extern "C" int clone(int (*function)(void*), void* stack, int flags, void* argument, ...) noexcept {
    va_list rest;
    va_start(rest, argument);
    auto* parentThreadId = va_arg(rest, pid_t*);
    auto* threadStorage = va_arg(rest, void*);
    auto* childThreadId = va_arg(rest, pid_t*);
    va_end(rest);
    static const CloneFunction sanitizers = cloneIn(RTLD_NEXT);
    static const CloneFunction cLibrary = cloneIn(dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD));
    const bool sharesMemoryUntilExec = (flags & CLONE_VM) && (flags & CLONE_VFORK);
    return (sharesMemoryUntilExec ? cLibrary : sanitizers)(function, stack, flags, argument, parentThreadId,
                                                           threadStorage, childThreadId);
}
