#include "session/FileFollower.h"

#include "session/RecordedFileReader.h"
#include "util/KandeloError.h"
#include "util/SanitizerHandOver.h"

#include <optional>

namespace {
// How long the reader waits for the page before it looks whether it was stopped.
constexpr int kHandWaitMs = 50;
} // namespace

FileFollower::FileFollower(QThreadPool& pool, const QString& database, const DbCredentials& credentials,
                           const LifeSettings& life, bool follow, QObject* parent)
    : QObject(parent), m_database(database), m_credentials(credentials), m_life(life), m_follow(follow),
      m_firstRead(pool) {
    qRegisterMetaType<ReadingBatch>();
    connect(&m_firstRead, &BackgroundJob::finished, this, &FileFollower::onReadFinished);
}

FileFollower::~FileFollower() {
    stop();
}

void FileFollower::start() {
    m_reader = std::make_unique<RecordedFileReader>(m_database, m_credentials, m_life);
    m_reader->setFollowLimit(kPollLimit);
    m_reader->setReadAllLimit(kReadAllLimit);
    m_firstRead.start([this](WorkProgress&) { readAll(); }, BackgroundJob::Weight::Normal);
}

void FileFollower::stop() {
    m_stop.request_stop();
    m_worker.requestStop();
    // A read still waiting for a thread of the pool never starts.
    m_firstRead.cancel();
    // A read or poll waiting for a server that does not answer ends now rather than at its limit.
    if (m_reader)
        m_reader->cutCall();
    m_firstRead.waitForFinished();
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
    // Emitted on the follower's own thread, so the batch is moved there rather than copied into
    // a queued signal by this one; a batch still on its way when the follower is stopped or gone
    // is not sent.
    const QueuedPost posting;
    QMetaObject::invokeMethod(this, handOver([this, handed = std::move(batch)] {
                                  if (!m_stop.stop_requested())
                                      emit batchRead(handed);
                              }),
                              Qt::QueuedConnection);
    return true;
}

void FileFollower::readAll() {
    const std::stop_token stop = m_stop.get_token();
    m_reader->readAll([this, &stop](ReadingBatch&& batch) { return hand(std::move(batch), stop); }, stop);
}

void FileFollower::onReadFinished() {
    if (m_stop.stop_requested())
        return;
    if (m_firstRead.outcome() == BackgroundJob::Outcome::Failed) {
        try {
            m_firstRead.rethrowFailure();
        } catch (const std::exception& error) {
            emit readFailed(errorMessage(error));
        }
        return;
    }
    emit readDone();
    if (m_follow)
        m_worker.start([this](std::stop_token stop) { follow(stop); });
}

void FileFollower::follow(const std::stop_token& stop) {
    const auto sink = [this, &stop](ReadingBatch&& batch) { return hand(std::move(batch), stop); };
    bool reachable = true;
    std::optional<bool> recording;
    int polls = 0;
    while (!m_worker.waitForStop(std::chrono::milliseconds(kPollMs))) {
        try {
            const bool rowsCame = m_reader->readNew(sink, ++polls % kPollsPerCount == 0) > 0;
            // A quiet file is asked whether a run still holds it: its instrument may be silent, or
            // the run may have ended.
            const bool recordingNow = rowsCame || m_reader->isRecordedInto();
            if (recording != recordingNow && !stop.stop_requested()) {
                recording = recordingNow;
                const QueuedPost posting;
                emit recordingChanged(recordingNow);
            }
            if (!reachable) {
                reachable = true;
                const QueuedPost posting;
                emit followStateChanged(true, QString());
            }
        } catch (const RowsNotAppended&) {
            const QueuedPost posting;
            emit rowsNotAppended();
            return;
        } catch (const std::exception& error) {
            // The next poll attaches again: a server that comes back is followed on by itself.
            m_reader->disconnect();
            if (reachable && !stop.stop_requested()) {
                reachable = false;
                const QString problem = errorMessage(error);
                const QueuedPost posting;
                emit followStateChanged(false, problem);
            }
        }
    }
}
