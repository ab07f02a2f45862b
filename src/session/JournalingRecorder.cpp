#include "session/JournalingRecorder.h"

#include "datafile/DataFileName.h"
#include "datafile/DbConnection.h"
#include "datafile/ServerUnreachable.h"
#include "datafile/ValueRejected.h"
#include "session/ReadingJournal.h"

#include <QDir>
#include <QFile>
#include <algorithm>

QString RecorderStatus::waitingNotice() const {
    switch (delivery) {
    case Delivery::Unreachable:
        return QString("server unreachable, %1 readings waiting").arg(waiting);
    case Delivery::NotAnswering:
        return QString("server not answering, %1 readings waiting").arg(waiting);
    case Delivery::Refused:
        return QString("data file refuses readings, %1 readings waiting").arg(waiting);
    case Delivery::Writing:
        break;
    }
    return QString("server reachable again, %1 readings waiting").arg(waiting);
}

QString RecorderStatus::rejectedNotice() const {
    if (rejected == 0)
        return QString();
    return QString("%1 readings refused by the data file: %2").arg(rejected).arg(rejection.simplified());
}

namespace {
const char* const kJournalSuffix = ".journal";

void dropConnection(DbConnection& connection) {
    try {
        connection.withinLimit(JournalingRecorder::kStoppingLimit, [&] { connection.disconnectDatabase(); });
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

void JournalingRecorder::reportWaiting(RecorderStatus::Delivery delivery, const QString& problem) {
    setStatus([&](RecorderStatus& status) {
        status.delivery = delivery;
        status.problem = problem;
    });
}

void JournalingRecorder::markWritten(const std::vector<SignalRow>& rows) {
    // They are in the file, whatever the journal does next: a journal that cannot be marked now
    // shows them again, and the next attempt finds them in the file.
    if (m_onWritten)
        m_onWritten(rows);
    setStatus([&](RecorderStatus& status) {
        status.delivery = RecorderStatus::Delivery::Writing;
        status.problem.clear();
        status.recorded += static_cast<long>(rows.size());
        m_journal.markWritten(static_cast<long>(rows.size()));
    });
}

void JournalingRecorder::run(std::stop_token stop) {
    DbConnection connection;
    connection.setDatabase(m_dataFile);
    connection.setCredentials(m_credentials);
    connection.setConnectTimeout(kConnectTimeoutSeconds);
    // Stopping does not wait for a server that takes its time: the call under way is cut, and what
    // it was writing stays in the journal.
    const std::stop_callback cutOnStop(stop, [&] { connection.cutCall(); });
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
        bool written = false;
        try {
            written =
                writeBatch(connection, checkWritten, stop.stop_requested() ? kStoppingLimit : kCallLimit);
        } catch (const std::exception& error) {
            // The journal could not be read or marked. Rows that reached the file meanwhile are
            // found there at the next attempt, not written twice.
            checkWritten = true;
            setStatus([&](RecorderStatus& status) { status.problem = errorMessage(error); });
        } catch (...) {
            // Nothing may end the worker while readings wait: they are tried again.
            checkWritten = true;
        }
        if (!written) {
            dropConnection(connection);
            std::lock_guard lock(m_mutex);
            m_nextAttempt = std::chrono::steady_clock::now() + kRetryInterval;
            if (stop.stop_requested())
                break;
        }
    }
    dropConnection(connection);
}

bool JournalingRecorder::writeBatch(DbConnection& connection, bool& checkWritten,
                                    std::chrono::milliseconds limit) {
    std::vector<SignalRow> batch;
    {
        std::lock_guard lock(m_mutex);
        batch = m_journal.oldest(kBatchSize);
    }
    if (batch.empty())
        return true;
    std::size_t alreadyThere = 0;
    bool valueRejected = false;
    try {
        connection.withinLimit(limit, [&] { connection.connectDatabase(); });
        if (checkWritten) {
            const double earliest = std::min_element(batch.begin(), batch.end(), [](auto& a, auto& b) {
                                        return a.time < b.time;
                                    })->time;
            connection.withinLimit(std::max(limit, kLookLimit), [&] {
                alreadyThere =
                    ReadingJournal::committedPrefix(batch, SignalRows::rowsFrom(connection, earliest));
            });
        }
        if (alreadyThere < batch.size()) {
            try {
                connection.withinLimit(limit, [&] {
                    SignalRows::insert(connection,
                                       {batch.begin() + static_cast<long>(alreadyThere), batch.end()});
                });
            } catch (const ValueRejected&) {
                valueRejected = true;
            }
        }
    } catch (const KandeloError&) {
        waitAfterFailure(connection, checkWritten);
        return false;
    }
    if (alreadyThere > 0) {
        setStatus([&](RecorderStatus&) { m_journal.markWritten(static_cast<long>(alreadyThere)); });
        // The rest of this batch may have reached the file as well: look again.
        if (alreadyThere == batch.size())
            return true;
    }
    checkWritten = false;
    const std::vector<SignalRow> rest(batch.begin() + static_cast<long>(alreadyThere), batch.end());
    if (valueRejected)
        return writeOneByOne(connection, rest, checkWritten, limit);
    markWritten(rest);
    return true;
}

void JournalingRecorder::waitAfterFailure(DbConnection& connection, bool& checkWritten) {
    try {
        throw;
    } catch (const ServerNotAnswering& error) {
        checkWritten = true;
        reportWaiting(RecorderStatus::Delivery::NotAnswering, errorMessage(error));
    } catch (const ServerUnreachable& error) {
        // The last commit may or may not have happened: the next connection looks before writing.
        checkWritten = true;
        reportWaiting(RecorderStatus::Delivery::Unreachable, errorMessage(error));
    } catch (const KandeloError& error) {
        // Not the readings' fault (a privilege, the server's disk, a lock): they wait and are
        // tried again.
        reportWaiting(connection.isConnected() ? RecorderStatus::Delivery::Refused
                                               : RecorderStatus::Delivery::Unreachable,
                      errorMessage(error));
    }
}

bool JournalingRecorder::writeOneByOne(DbConnection& connection, const std::vector<SignalRow>& batch,
                                       bool& checkWritten, std::chrono::milliseconds limit) {
    for (const SignalRow& row : batch) {
        QString rejection;
        try {
            connection.withinLimit(limit, [&] { SignalRows::insert(connection, {row}); });
        } catch (const ValueRejected& error) {
            rejection = errorMessage(error);
        } catch (const KandeloError&) {
            waitAfterFailure(connection, checkWritten);
            return false;
        }
        if (rejection.isEmpty()) {
            markWritten({row});
            continue;
        }
        setStatus([&](RecorderStatus& status) {
            ++status.rejected;
            status.rejection = rejection;
            m_journal.markWritten(1);
        });
    }
    return true;
}
