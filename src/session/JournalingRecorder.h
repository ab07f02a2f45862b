#pragma once

#include "datafile/DbCredentials.h"
#include "session/JournalFile.h"
#include "session/ReadingRecorder.h"
#include "util/WorkerThread.h"

#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

class DbConnection;

// What a caller shows of a recorder: whether the readings reach the data file, how many wait in the
// journal for it, how many it has taken, and how many it had to drop.
struct RecorderStatus {
    enum class Delivery {
        Writing,      // the file takes the readings
        Unreachable,  // the server cannot be reached
        NotAnswering, // the server took no answer within the time limit
        Refused,      // the file answers but will not take them (a privilege, its disk, a lock)
    };
    Delivery delivery = Delivery::Writing;
    long waiting = 0;
    long recorded = 0;
    // Readings the file refused for their own sake (a value its column cannot take): no retry
    // stores them, so they are dropped, as the reading path drops a failing row. The engine's
    // message for the last of them is in rejection.
    long rejected = 0;
    QString rejection;
    // The last message while the readings do not reach the file; never holds a credential.
    QString problem;

    bool writing() const { return delivery == Delivery::Writing; }
    // What the window and kandelo-cli record say of the readings waiting, such as "server
    // unreachable, N readings waiting", or "server reachable again, N readings waiting" once the
    // file takes them again.
    QString waitingNotice() const;
    // "N readings refused by the data file: reason"; empty when none was.
    QString rejectedNotice() const;
};

// Records readings into a data file (local or on a server) so that none is lost when the file
// cannot be reached. Each reading goes to the local journal first, on disk before appendReading
// returns; a worker thread writes the journal to the file in order and empties it. While the file
// is out of reach the readings stay in the journal, and the worker tries again at most once a
// second, so the reading path never waits for the network. A journal left by a crash is found at
// the next start and written first; readings it holds that reached the file before the crash are
// recognised by their times and not written twice.
class JournalingRecorder final : public ReadingRecorder {
public:
    using StatusCallback = std::function<void(const RecorderStatus&)>;
    using RowsCallback = std::function<void(const std::vector<SignalRow>&)>;

    static constexpr std::chrono::milliseconds kRetryInterval{1000};
    // A server that does not answer holds up the worker no longer than these: the readings then
    // wait with "server not answering", and stopping never waits long for the network. Looking for
    // readings a cut-off commit may have left reads the whole table, which takes longer.
    static constexpr int kConnectTimeoutSeconds = 3;
    static constexpr std::chrono::milliseconds kCallLimit{5000};
    static constexpr std::chrono::milliseconds kLookLimit{30000};
    // Once stopping, the last attempt and the goodbye to the server.
    static constexpr std::chrono::milliseconds kStoppingLimit{1000};
    // Readings written to the file in one transaction when many wait.
    static constexpr long kBatchSize = 500;

    // onStatus, when given, is called on the worker thread after every change of the status;
    // onWritten, when given, on the worker thread with the rows of each commit, in order.
    JournalingRecorder(const QString& dataFile, const DbCredentials& credentials, const QString& journalPath,
                       StatusCallback onStatus = {}, RowsCallback onWritten = {});
    // Stops the worker; what it has not written stays in the journal, and an empty journal goes.
    ~JournalingRecorder() override;

    // The journal of a data file in the program's data folder.
    static QString journalPath(const QString& dataFolder, const QString& dataFile);

    void appendReading(double time, const std::array<QString, 5>& valueTexts) override;
    // The journal.
    QString localFile() const override { return m_journal.path(); }
    // Readings a journal from an earlier run held when this recorder started.
    long waitingAtStart() const { return m_waitingAtStart; }
    RecorderStatus status() const;
    // Waits until nothing waits or timeout passes; true when nothing waits.
    bool waitUntilWritten(std::chrono::milliseconds timeout);

private:
    void run(std::stop_token stop);
    // Writes the oldest waiting readings; false when they must wait for another attempt.
    bool writeBatch(DbConnection& connection, bool& checkWritten, std::chrono::milliseconds limit);
    // After a batch the file refused for a value it holds: the rows one at a time, those the file
    // cannot take dropped, until one fails for another reason. False when the rest must wait.
    bool writeOneByOne(DbConnection& connection, const std::vector<SignalRow>& batch, bool& checkWritten,
                       std::chrono::milliseconds limit);
    // The rows are in the file now: counted, announced and taken off the journal.
    void markWritten(const std::vector<SignalRow>& rows);
    void reportWaiting(RecorderStatus::Delivery delivery, const QString& problem);
    // Within a catch of a KandeloError from writing: the readings stay in the journal and the
    // status tells why they wait; checkWritten is set when a commit may have happened unseen.
    void waitAfterFailure(DbConnection& connection, bool& checkWritten);
    void setStatus(const std::function<void(RecorderStatus&)>& change);

    const QString m_dataFile;
    const DbCredentials m_credentials;
    const StatusCallback m_onStatus;
    const RowsCallback m_onWritten;
    JournalFile m_journal;
    long m_waitingAtStart = 0;

    mutable std::mutex m_mutex;
    std::condition_variable_any m_changed;
    RecorderStatus m_status;
    std::chrono::steady_clock::time_point m_nextAttempt{};
    WorkerThread m_worker{"journalWriter"};
};
