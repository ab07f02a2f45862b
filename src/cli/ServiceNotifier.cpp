#include "cli/ServiceNotifier.h"

#ifdef KANDELO_HAVE_SYSTEMD
#include <string>
#include <systemd/sd-daemon.h>

ServiceNotifier::ServiceNotifier() {
    uint64_t microseconds = 0;
    if (sd_watchdog_enabled(0, &microseconds) > 0)
        m_watchdogInterval = std::chrono::milliseconds(microseconds / 1000);
}

void ServiceNotifier::ready() {
    sd_notify(0, "READY=1");
}

void ServiceNotifier::alive() {
    sd_notify(0, "WATCHDOG=1");
}

void ServiceNotifier::status(const char* text) {
    sd_notify(0, (std::string("STATUS=") + text).c_str());
}

#else

ServiceNotifier::ServiceNotifier() = default;
void ServiceNotifier::ready() {}
void ServiceNotifier::alive() {}
void ServiceNotifier::status(const char*) {}

#endif
