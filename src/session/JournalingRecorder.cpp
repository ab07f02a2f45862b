#include "session/JournalingRecorder.h"

#include "datafile/DataFileName.h"
#include "datafile/DbConnection.h"
#include "datafile/ServerUnreachable.h"
#include "session/ReadingJournal.h"

#include <QDir>
#include <QFile>
#include <algorithm>

QString RecorderStatus::waitingNotice() const {
    return QString(reachable ? "server reachable again, %1 readings waiting"
                             : "server unreachable, %1 readings waiting")
        .arg(waiting);
}

namespace {
const char* const kJournalSuffix = ".journal";

void dropConnection(DbConnection& connection) {
    try {
        connection.disconnectDatabase();
    } catch (const KandeloError&) {
        // A connection to a server that has gone cannot end politely; it is gone all the same.
    }
}
} // namespace

JournalingRecorder::JournalingRecorder(const QString& dataFile, const DbCredentials& credentials,
                                       const QString& journalPath, StatusCallback onStatus,
                                       RowsCallback onWritten)
    : m_dataFile(dataFile), m_credentials(credentials), m_onStatus(std::move(onStatus)),
      m_onWritten(std::move(onWritten)), m_journal(journalPath, dataFile) {
    m_waitingAtStart = m_journal.waiting();
    m_status.waiting = m_waitingAtStart;
    m_worker.start([this](std::stop_token stop) { run(stop); });
}

JournalingRecorder::~JournalingRecorder() {
    m_worker.stop();
    // An empty journal tells nothing: it is made again at the next start.
    if (m_journal.waiting() == 0)
        QFile::remove(m_journal.path());
}

QString JournalingRecorder::journalPath(const QString& dataFolder, const QString& dataFile) {
    return QDir(dataFolder).filePath(DataFileName::localFileStem(dataFile) + kJournalSuffix);
}

void JournalingRecorder::appendReading(double time, const std::array<QString, 5>& valueTexts) {
    {
        std::lock_guard lock(m_mutex);
        m_journal.append({time, valueTexts});
        m_status.waiting = m_journal.waiting();
    }
    m_changed.notify_all();
}

RecorderStatus JournalingRecorder::status() const {
    std::lock_guard lock(m_mutex);
    return m_status;
}

bool JournalingRecorder::waitUntilWritten(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_journal.waiting() == 0; });
}

void JournalingRecorder::setStatus(const std::function<void(RecorderStatus&)>& change) {
    RecorderStatus copy;
    {
        std::lock_guard lock(m_mutex);
        change(m_status);
        m_status.waiting = m_journal.waiting();
        copy = m_status;
    }
    m_changed.notify_all();
    if (m_onStatus)
        m_onStatus(copy);
}

void JournalingRecorder::run(std::stop_token stop) {
    DbConnection connection;
    connection.setDatabase(m_dataFile);
    connection.setCredentials(m_credentials);
    connection.setConnectTimeout(kConnectTimeoutSeconds);
    // A journal found at start may hold readings that reached the file just before a crash.
    bool checkWritten = true;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, stop, [&] { return m_journal.waiting() > 0; });
            if (m_journal.waiting() == 0)
                break;
            // Stopping makes one last attempt at once.
            m_changed.wait_until(lock, stop, m_nextAttempt, [] { return false; });
        }
        if (!writeBatch(connection, checkWritten)) {
            dropConnection(connection);
            std::lock_guard lock(m_mutex);
            m_nextAttempt = std::chrono::steady_clock::now() + kRetryInterval;
            if (stop.stop_requested())
                break;
        }
    }
    dropConnection(connection);
}

bool JournalingRecorder::writeBatch(DbConnection& connection, bool& checkWritten) {
    std::vector<SignalRow> batch;
    try {
        {
            std::lock_guard lock(m_mutex);
            batch = m_journal.oldest(kBatchSize);
        }
        connection.connectDatabase();
        if (checkWritten && !batch.empty()) {
            const double earliest = std::min_element(batch.begin(), batch.end(), [](auto& a, auto& b) {
                                        return a.time < b.time;
                                    })->time;
            const std::size_t written =
                ReadingJournal::committedPrefix(batch, SignalRows::rowsFrom(connection, earliest));
            if (written > 0) {
                setStatus([&](RecorderStatus&) { m_journal.markWritten(static_cast<long>(written)); });
                // The rest of this batch may have reached the file as well: look again.
                if (written == batch.size())
                    return true;
                batch.erase(batch.begin(), batch.begin() + static_cast<long>(written));
            }
            checkWritten = false;
        }
        SignalRows::insert(connection, batch);
        setStatus([&](RecorderStatus& status) {
            m_journal.markWritten(static_cast<long>(batch.size()));
            status.reachable = true;
            status.problem.clear();
            status.recorded += static_cast<long>(batch.size());
        });
        if (m_onWritten)
            m_onWritten(batch);
        return true;
    } catch (const ServerUnreachable& error) {
        // The last commit may or may not have happened: the next connection looks before writing.
        checkWritten = true;
        setStatus([&](RecorderStatus& status) {
            status.reachable = false;
            status.problem = errorMessage(error);
        });
        return false;
    } catch (const KandeloError& error) {
        if (!connection.isConnected()) {
            setStatus([&](RecorderStatus& status) {
                status.reachable = false;
                status.problem = errorMessage(error);
            });
            return false;
        }
        // The file refused a row for its own sake. Written one at a time, the rows that fit get in
        // and the first that does not is dropped.
        for (const SignalRow& row : batch) {
            try {
                SignalRows::insert(connection, {row});
                setStatus([&](RecorderStatus& status) {
                    m_journal.markWritten(1);
                    ++status.recorded;
                });
                if (m_onWritten)
                    m_onWritten({row});
            } catch (const ServerUnreachable&) {
                checkWritten = true;
                return false;
            } catch (const KandeloError&) {
                setStatus([&](RecorderStatus& status) {
                    m_journal.markWritten(1);
                    ++status.rejected;
                });
            }
        }
        return true;
    }
}
