#include "session/FileFollower.h"

#include "session/RecordedFileReader.h"
#include "util/KandeloError.h"

namespace {
// How long the reader waits for the page before it looks whether it was stopped.
constexpr int kHandWaitMs = 50;
} // namespace

FileFollower::FileFollower(const QString& database, const DbCredentials& credentials,
                           const LifeSettings& life, bool follow, QObject* parent)
    : QObject(parent), m_database(database), m_credentials(credentials), m_life(life), m_follow(follow) {
    qRegisterMetaType<ReadingBatch>();
}

FileFollower::~FileFollower() {
    stop();
}

void FileFollower::start() {
    m_thread = std::thread([this] { run(); });
}

void FileFollower::stop() {
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void FileFollower::batchTaken() {
    m_inFlight.release();
}

bool FileFollower::waitForStop(int ms) {
    std::unique_lock lock(m_mutex);
    return m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop.load(); });
}

bool FileFollower::hand(ReadingBatch&& batch) {
    while (!m_inFlight.tryAcquire(1, kHandWaitMs)) {
        if (m_stop)
            return false;
    }
    if (m_stop)
        return false;
    emit batchRead(batch);
    return true;
}

void FileFollower::run() {
    RecordedFileReader reader(m_database, m_credentials, m_life);
    const auto sink = [this](ReadingBatch&& batch) { return hand(std::move(batch)); };
    try {
        reader.readAll(sink, m_stop);
    } catch (const std::exception& error) {
        if (!m_stop)
            emit readFailed(errorMessage(error));
        return;
    }
    if (m_stop)
        return;
    emit readDone();
    if (!m_follow)
        return;
    bool reachable = true;
    while (!waitForStop(kPollMs)) {
        try {
            reader.readNew(sink);
            if (!reachable) {
                reachable = true;
                emit followStateChanged(true, QString());
            }
        } catch (const std::exception& error) {
            // The next poll attaches again: a server that comes back is followed on by itself.
            reader.disconnect();
            if (reachable && !m_stop) {
                reachable = false;
                emit followStateChanged(false, errorMessage(error));
            }
        }
    }
}
