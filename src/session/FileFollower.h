#pragma once

#include "datafile/DbCredentials.h"
#include "life/LifeSettings.h"
#include "session/BackgroundJob.h"
#include "session/ReadingBatch.h"
#include "util/WorkerThread.h"

#include <QObject>
#include <QSemaphore>
#include <memory>
#include <stop_token>

class QThreadPool;
class RecordedFileReader;

// Reads a data file for a page off the page's thread: every recorded reading first, as a one-off
// job on the given pool, then, when asked to follow, the readings another program goes on
// recording into it, looking once a second on a worker of its own. Batches arrive through
// batchRead on the thread that made the follower; at most four are on their way at a time (about
// 10 MB), so a page that draws slower than the file is read holds the reading back rather than
// piling up batches, while a repaint of the page does not. Stopping (or destroying) the follower
// ends the reading at once.
class FileFollower : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 1000;
    // Every this many polls the rows are counted, to notice a file whose rows were not only
    // appended to.
    static constexpr int kPollsPerCount = 30;
    // How long a poll may wait for the server before it counts as not answering.
    static constexpr std::chrono::milliseconds kPollLimit{5000};
    // The same for a stretch of the first read between two batches, which fetches up to a batch
    // of rows.
    static constexpr std::chrono::milliseconds kReadAllLimit{10000};

    FileFollower(QThreadPool& pool, const QString& database, const DbCredentials& credentials,
                 const LifeSettings& life, bool follow, QObject* parent = nullptr);
    ~FileFollower() override;

    void start();
    // Ends the reading and waits for it; no batch is sent after it returns.
    void stop();
    // The receiver of batchRead has dealt with a batch: the next may come.
    void batchTaken();

signals:
    void batchRead(const ReadingBatch& batch);
    // The first read ended: every recorded reading has been sent.
    void readDone();
    // The first read failed; what came before stays with the receiver.
    void readFailed(const QString& message);
    // Following lost or found the file again; problem is the engine's message when lost.
    void followStateChanged(bool reachable, const QString& problem);
    // Whether another program records into the file, as following last found it: new rows say so,
    // and a poll without any asks the file. Sent when it changes.
    void recordingChanged(bool recording);
    // The file's rows changed other than by appending: following ended, and the file is to be
    // read again.
    void rowsNotAppended();

private:
    void readAll();
    void onReadFinished();
    void follow(const std::stop_token& stop);
    bool hand(ReadingBatch&& batch, const std::stop_token& stop);

    QString m_database;
    DbCredentials m_credentials;
    LifeSettings m_life;
    bool m_follow;
    QSemaphore m_inFlight{4};
    // Kept from the first read for following, since it knows the last row read. Used by one
    // thread at a time: the job's, then the worker's; stop may cut its call from the owner's.
    std::unique_ptr<RecordedFileReader> m_reader;
    std::stop_source m_stop;
    BackgroundJob m_firstRead;
    WorkerThread m_worker{"fileFollower"};
};
