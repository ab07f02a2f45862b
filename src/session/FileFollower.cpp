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
    m_worker.start([this](std::stop_token stop) { run(stop); });
}

void FileFollower::stop() {
    m_worker.stop();
}

void FileFollower::batchTaken() {
    m_inFlight.release();
}

bool FileFollower::hand(ReadingBatch&& batch, const std::stop_token& stop) {
    while (!m_inFlight.tryAcquire(1, kHandWaitMs)) {
        if (stop.stop_requested())
            return false;
    }
    if (stop.stop_requested())
        return false;
    emit batchRead(batch);
    return true;
}

void FileFollower::run(std::stop_token stop) {
    RecordedFileReader reader(m_database, m_credentials, m_life);
    const auto sink = [this, &stop](ReadingBatch&& batch) { return hand(std::move(batch), stop); };
    try {
        reader.readAll(sink, stop);
    } catch (const std::exception& error) {
        if (!stop.stop_requested())
            emit readFailed(errorMessage(error));
        return;
    }
    if (stop.stop_requested())
        return;
    emit readDone();
    if (!m_follow)
        return;
    bool reachable = true;
    while (!m_worker.waitForStop(std::chrono::milliseconds(kPollMs))) {
        try {
            reader.readNew(sink);
            if (!reachable) {
                reachable = true;
                emit followStateChanged(true, QString());
            }
        } catch (const std::exception& error) {
            // The next poll attaches again: a server that comes back is followed on by itself.
            reader.disconnect();
            if (reachable && !stop.stop_requested()) {
                reachable = false;
                emit followStateChanged(false, errorMessage(error));
            }
        }
    }
}
