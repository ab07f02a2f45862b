// Linked into every program of a ThreadSanitizer build (cmake/Sanitizers.cmake).
//
// thread.supp leaves out what the Firebird engine does in our process (called_from_lib), and
// ThreadSanitizer ends the program with an error when such a library is unloaded: Firebird unloads
// its engine plugin as the program ends, after every test has passed. Closing that library is
// skipped here, so it stays loaded until the process goes, as it would a moment later anyway; any
// other library is closed as usual.

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace {

using CloseFunction = int (*)(void*);

bool isKeptLoaded(void* handle) {
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr)
        return false;
    return std::strstr(map->l_name, "/libEngine12.so") != nullptr;
}

} // namespace

extern "C" int dlclose(void* handle) noexcept {
    if (isKeptLoaded(handle))
        return 0;
    static const auto next = reinterpret_cast<CloseFunction>(dlsym(RTLD_NEXT, "dlclose"));
    return next(handle);
}
