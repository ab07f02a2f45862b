#pragma once

#include <chrono>

// Tells the service manager that runs kandelo-cli record how it is doing: ready once recording,
// and alive at the watchdog's pace. Without a service manager (a terminal, a system without
// systemd, a build without libsystemd) every call does nothing.
class ServiceNotifier {
public:
    ServiceNotifier();

    void ready();
    // How often the manager wants to hear that all is well; zero when it does not watch.
    std::chrono::milliseconds watchdogInterval() const { return m_watchdogInterval; }
    void alive();
    // Says what the program does now, for systemctl status.
    void status(const char* text);

private:
    std::chrono::milliseconds m_watchdogInterval{0};
};
