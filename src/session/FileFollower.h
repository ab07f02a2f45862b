#pragma once

#include "datafile/DbCredentials.h"
#include "life/LifeSettings.h"
#include "session/ReadingBatch.h"
#include "util/WorkerThread.h"

#include <QObject>
#include <QSemaphore>

// Reads a data file for a page on a thread of its own: every recorded reading first, then, when
// asked to follow, the readings another program goes on recording into it, looking once a second.
// Batches arrive through batchRead on the thread that made the follower; at most four are on their
// way at a time (about 10 MB), so a page that draws slower than the file is read holds the reading
// back rather than piling up batches, while a repaint of the page does not. Stopping (or
// destroying) the follower ends the thread at once.
class FileFollower : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 1000;

    FileFollower(const QString& database, const DbCredentials& credentials, const LifeSettings& life,
                 bool follow, QObject* parent = nullptr);
    ~FileFollower() override;

    void start();
    // Ends the reading and waits for the thread; no batch is sent after it returns.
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

private:
    void run(std::stop_token stop);
    bool hand(ReadingBatch&& batch, const std::stop_token& stop);

    QString m_database;
    DbCredentials m_credentials;
    LifeSettings m_life;
    bool m_follow;
    QSemaphore m_inFlight{4};
    WorkerThread m_worker{"fileFollower"};
};
