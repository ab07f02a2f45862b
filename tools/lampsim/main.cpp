// Lamp tester simulator: sends instrument lines on a pty (or a given device) at the instrument's
// line rate, with realistic lamp values and optional faults.

#include "FaultPlan.h"
#include "LampModel.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<bool> g_stop{false};
std::atomic<bool> g_paused{false};

// 2400 baud with 7 data bits, no parity and 2 stop bits is 10 bits a character; a line is 25.
constexpr double kLineRate = 2400.0 / 10.0 / 25.0;

struct Options {
    std::string device;
    std::string link;
    std::string fixedLine;
    std::string sendLog;
    double rate = kLineRate;
    long count = 0;
    bool crlf = false;
    bool paused = false;
    std::vector<Fault> faults;
    int faultEvery = 5;
    unsigned seed = 1;
    double failAfter = 1800;
    int failLamp = 4;
    double silentAfter = -1; // < 0: never silent
    double silentFor = 30;
    std::string log;
};

void usage() {
    std::fprintf(
        stderr,
        "usage: lampsim [options]\n"
        "  --device PATH     write to this device instead of a new pty\n"
        "  --link PATH       make PATH a symbolic link to the pty\n"
        "  --rate N          lines a second (default %.1f, the 2400-baud line rate; 0: as fast as possible)\n"
        "  --count N         stop after N lines (default: run until interrupted)\n"
        "  --line TEXT       send TEXT as every good line instead of simulated lamps\n"
        "  --crlf            end lines with CR LF instead of CR\n"
        "  --send-times PATH write when each good line went out to PATH, in microseconds since the epoch\n"
        "  --faults LIST     mix in faults: short,long,nonhex,extra,garbage,burst,silence\n"
        "  --fault-every N   every N-th line is a fault (default 5)\n"
        "  --fail-after S    the failing lamp fails after S seconds (default 1800)\n"
        "  --fail-lamp N     which lamp fails, 1 to 5 (default 4)\n"
        "  --silent-after S  send nothing from S seconds on ...\n"
        "  --silent-for S    ... for S seconds (default 30), then go on\n"
        "  --seed N          random seed (default 1)\n"
        "  --paused          start paused; SIGUSR1 pauses and resumes sending\n"
        "  --log PATH        write every line a receiver records to PATH, one a line\n"
        "Prints the pty path first and, on exit, how many lines it sent.\n",
        kLineRate);
}

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw std::invalid_argument(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--device")
            options.device = value();
        else if (arg == "--link")
            options.link = value();
        else if (arg == "--rate")
            options.rate = std::stod(value());
        else if (arg == "--count")
            options.count = std::stol(value());
        else if (arg == "--line")
            options.fixedLine = value();
        else if (arg == "--send-times")
            options.sendLog = value();
        else if (arg == "--crlf")
            options.crlf = true;
        else if (arg == "--faults")
            options.faults = parseFaults(value());
        else if (arg == "--fault-every")
            options.faultEvery = std::max(1, std::stoi(value()));
        else if (arg == "--fail-after")
            options.failAfter = std::stod(value());
        else if (arg == "--fail-lamp")
            options.failLamp = std::stoi(value());
        else if (arg == "--silent-after")
            options.silentAfter = std::stod(value());
        else if (arg == "--silent-for")
            options.silentFor = std::stod(value());
        else if (arg == "--seed")
            options.seed = static_cast<unsigned>(std::stoul(value()));
        else if (arg == "--log")
            options.log = value();
        else if (arg == "--paused")
            options.paused = true;
        else
            throw std::invalid_argument("unknown option " + arg);
    }
    if (options.failLamp < 1 || options.failLamp > 5)
        throw std::invalid_argument("--fail-lamp takes 1 to 5");
    if (options.silentFor < 0)
        throw std::invalid_argument("--silent-for takes a time of zero or more");
    return options;
}

// Opens a pty master whose slave is raw from the start, so nothing is echoed or translated
// before the receiver configures the line.
int openPty(std::string& slavePath) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        throw std::runtime_error(std::string("cannot open a pty: ") + std::strerror(errno));
    slavePath = ptsname(master);
    int slave = open(slavePath.c_str(), O_RDWR | O_NOCTTY);
    if (slave >= 0) {
        termios tio{};
        tcgetattr(slave, &tio);
        cfmakeraw(&tio);
        tcsetattr(slave, TCSANOW, &tio);
        close(slave);
    }
    return master;
}

class Sender {
public:
    Sender(int fd, bool isPty) : m_fd(fd), m_isPty(isPty) {}

    // Writes all bytes; when nobody reads and the line's buffer stays full, the line is dropped,
    // as an instrument's is when no receiver listens. Returns whether it went out.
    bool send(const std::string& bytes) {
        drainEcho();
        std::size_t done = 0;
        for (int idle = 0; done < bytes.size() && !g_stop;) {
            ssize_t n = write(m_fd, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EIO)
                return false;
            // A line is never cut: once it has begun it is finished, however long that takes.
            if (done == 0 && ++idle > 50)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            drainEcho();
        }
        return done == bytes.size();
    }

    // Closing a pty discards what the receiver has not read yet: wait until it has, for a while.
    // The receiver's side of a pty tells how much input waits there.
    void waitUntilRead(const std::string& slavePath) {
        int slave = m_isPty ? open(slavePath.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK) : -1;
        for (int i = 0; slave >= 0 && i < 3000; ++i) {
            int queued = 0;
            if (ioctl(slave, TIOCINQ, &queued) != 0 || queued == 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (slave >= 0)
            close(slave);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }

private:
    void drainEcho() {
        if (!m_isPty)
            return;
        char buffer[4096];
        while (read(m_fd, buffer, sizeof buffer) > 0) {
        }
    }

    int m_fd;
    bool m_isPty;
};

// A logged send time is taken just before the write; on a loaded machine the simulator could lose
// its core in between and log a line as sent tens of milliseconds before it was, which a receiver
// would be blamed for. Real-time scheduling at its lowest priority keeps the two together where the
// system allows it; elsewhere the simulator keeps the usual weight.
void favourTheSender() {
    sched_param realTime{};
    realTime.sched_priority = sched_get_priority_min(SCHED_FIFO);
    if (sched_setscheduler(0, SCHED_FIFO, &realTime) != 0)
        setpriority(PRIO_PROCESS, 0, -10);
}

void onSignal(int signal) {
    if (signal == SIGUSR1)
        g_paused = !g_paused;
    else
        g_stop = true;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        options = parseOptions(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "lampsim: %s\n", error.what());
        usage();
        return 2;
    }

    int fd = -1;
    std::string path = options.device;
    try {
        if (options.device.empty()) {
            fd = openPty(path);
        } else {
            fd = open(options.device.c_str(), O_RDWR | O_NOCTTY);
            if (fd < 0)
                throw std::runtime_error("cannot open " + options.device + ": " + std::strerror(errno));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "lampsim: %s\n", error.what());
        return 1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    if (!options.link.empty()) {
        unlink(options.link.c_str());
        if (symlink(path.c_str(), options.link.c_str()) != 0)
            std::fprintf(stderr, "lampsim: cannot link %s: %s\n", options.link.c_str(), std::strerror(errno));
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGUSR1, onSignal);
    std::signal(SIGPIPE, SIG_IGN);
    g_paused = options.paused;
    // Announced only now, so a receiver may signal us as soon as it knows the path.
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);

    FILE* sendLog = options.sendLog.empty() ? nullptr : std::fopen(options.sendLog.c_str(), "w");
    if (!options.sendLog.empty() && !sendLog) {
        std::fprintf(stderr, "lampsim: cannot write %s: %s\n", options.sendLog.c_str(), std::strerror(errno));
        return 1;
    }
    if (sendLog)
        favourTheSender();
    Sender sender(fd, options.device.empty());
    LampModel lamps(options.seed, options.failAfter, options.failLamp);
    const std::string ending = options.crlf ? "\r\n" : "\r";
    const auto start = std::chrono::steady_clock::now();
    const auto interval = options.rate > 0 ? std::chrono::duration<double>(1.0 / options.rate)
                                           : std::chrono::duration<double>(0);
    auto next = start;
    long sent = 0;
    long recorded = 0; // lines a receiver records: well-formed, and the first of a CR LF stream
    std::FILE* log = options.log.empty() ? nullptr : std::fopen(options.log.c_str(), "w");
    const auto record = [&](const std::string& line, long count) {
        recorded += count;
        for (long i = 0; log && i < count; ++i)
            std::fprintf(log, "%s\n", line.c_str());
    };
    std::size_t faultIndex = 0;

    while (!g_stop && (options.count == 0 || sent < options.count)) {
        if (g_paused) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            next = std::chrono::steady_clock::now();
            continue;
        }
        std::this_thread::sleep_until(next);
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(interval);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // An instrument gone quiet: nothing on the line, then lines again at the usual rate.
        if (options.silentAfter >= 0 && seconds >= options.silentAfter &&
            seconds < options.silentAfter + options.silentFor) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            next = std::chrono::steady_clock::now();
            continue;
        }
        const std::string good =
            options.fixedLine.empty() ? LampModel::formatLine(lamps.valuesAt(seconds)) : options.fixedLine;
        const bool faultTurn = !options.faults.empty() && (sent + 1) % options.faultEvery == 0;
        if (faultTurn) {
            const Fault fault = options.faults[faultIndex++ % options.faults.size()];
            if (fault == Fault::Silence) {
                std::this_thread::sleep_for(std::chrono::seconds(3));
                next = std::chrono::steady_clock::now();
                continue;
            }
            if (fault == Fault::Burst) {
                std::string burst;
                for (int i = 0; i < 20; ++i)
                    burst += good + ending;
                if (sender.send(burst)) {
                    sent += 20;
                    record(good, options.crlf ? (recorded == 0 ? 1 : 0) : 20);
                }
                continue;
            }
            if (sender.send(faultyLine(fault, good))) {
                ++sent;
                if (fault == Fault::Extra && !options.crlf)
                    record(good, 1);
            }
            continue;
        }
        // Taken before the write: the receiver may stamp the line before this process runs again.
        // A receiver's clock is compared with these, so they are wall-clock times.
        const auto sendTime = std::chrono::system_clock::now().time_since_epoch();
        if (sender.send(good + ending)) {
            if (sendLog) {
                std::fprintf(sendLog, "%lld\n",
                             static_cast<long long>(
                                 std::chrono::duration_cast<std::chrono::microseconds>(sendTime).count()));
                std::fflush(sendLog);
            }
            ++sent;
            if (!options.crlf || recorded == 0)
                record(good, 1);
        }
    }
    sender.waitUntilRead(path);
    if (sendLog)
        std::fclose(sendLog);
    if (log)
        std::fclose(log);
    std::printf("sent %ld lines, %ld recordable\n", sent, recorded);
    std::fflush(stdout);
    if (!options.link.empty())
        unlink(options.link.c_str());
    close(fd);
    return 0;
}
