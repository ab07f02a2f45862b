#pragma once

#include "datafile/FbAttachment.h"
#include "datafile/ServerUnreachable.h"

#include <QObject>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <mutex>

class CallWatch;

struct DbCredentials;

// A connection of a tester page (or of a command) to one data file: a local file through the
// embedded engine, or a file on a server when its name is a connection string. Every statement run
// through it is committed at once. Failures throw KandeloError with the engine's own message
// (ServerUnreachable when the server cannot be reached). Used by one thread only: the GUI thread,
// or a recorder's worker; only cutCall may come from another.
class DbConnection : public QObject {
    Q_OBJECT
public:
    explicit DbConnection(QObject* parent = nullptr);
    // Disconnects quietly; tables and queries on it are closed first (beforeDisconnect), but
    // afterDisconnect is not sent from here.
    ~DbConnection() override;

    const QString& database() const { return m_database; }
    void setDatabase(const QString& path) { m_database = path; }
    const QString& user() const { return m_user; }
    void setUser(const QString& user) { m_user = user; }
    // Write only: the password is never handed out again.
    void setPassword(const QString& password) { m_password = password; }
    void setCredentials(const DbCredentials& credentials);
    // How long an attach to a server may wait for the network and the server's answer, in seconds;
    // 0 leaves the client's own limit. An attach that fails for want of an answer throws
    // ServerNotAnswering.
    void setConnectTimeout(int seconds) { m_connectTimeout = seconds; }

    // Runs call, which works on this connection, with a time limit on waiting for the server: a
    // server that has not answered after limit (hung, or a network that drops what is sent) has the
    // connection cut, and ServerNotAnswering is thrown. A cut connection answers nothing more:
    // disconnectDatabase, then connectDatabase again. Without this the client waits for as long as
    // TCP takes to give up, which is many minutes.
    template <typename Call> void withinLimit(std::chrono::milliseconds limit, Call&& call);
    // Inside withinLimit: runs call, which waits on something other than the server (a page taking
    // what was read) or on work the server takes long for by its nature, without the limit; cutCall
    // still ends it. The limit starts afresh afterwards. Outside withinLimit it only runs call.
    template <typename Call> decltype(auto) beyondLimit(Call&& call);
    // Cuts the call under way in withinLimit at once, from any thread (one stopping the worker that
    // uses this connection); nothing when no call is under way.
    void cutCall();

    // Attaches to the database file; does nothing when already connected. Sends afterConnect.
    void connectDatabase();
    // Closes the tables and queries on this connection (beforeDisconnect), detaches and sends
    // afterDisconnect, also when the engine reports an error while detaching (which is then thrown).
    // Does nothing when not connected.
    void disconnectDatabase();
    bool isConnected() const { return bool(m_attachment); }

    // Runs one statement and commits it.
    void executeDirect(const QString& sql);
    // Runs one statement with its ? parameters bound to these texts, in order, and commits it.
    // The engine converts each text to its column's type; a null QString binds NULL.
    void executeDirect(const QString& sql, const QStringList& parameters);
    // Names of the user tables whose name matches the pattern (SQL LIKE: % and _ are wildcards,
    // letter case counts), sorted.
    QStringList tableNames(const QString& pattern);

    // The attachment, for tables, queries and models on this connection. Throws when not connected.
    Firebird::IAttachment* attachment();

signals:
    void afterConnect();
    // Sent before the attachment ends: whatever holds statements or cursors on it lets them go.
    void beforeDisconnect();
    void afterDisconnect();

private:
    void armWatch(std::chrono::milliseconds limit);
    void suspendWatch();
    void resumeWatch();
    // Whether the call was cut.
    bool disarmWatch();
    // The attachment a cut ends, holding a reference of its own so that a cut never meets one being
    // released; null without one.
    void setCuttable(Firebird::IAttachment* attachment);
    void cutAttachment();

    QString m_database;
    QString m_user;
    QString m_password;
    int m_connectTimeout = 0;
    fb::Attachment m_attachment;
    std::mutex m_cutMutex;
    Firebird::IAttachment* m_cuttable = nullptr;
    std::unique_ptr<CallWatch> m_watch;
};

template <typename Call> void DbConnection::withinLimit(std::chrono::milliseconds limit, Call&& call) {
    armWatch(limit);
    try {
        call();
    } catch (const KandeloError& error) {
        if (disarmWatch())
            throw ServerNotAnswering(
                QString("The server of %1 did not answer within %2 s: server not answering.\n\n%3")
                    .arg(m_database)
                    .arg(limit.count() / 1000.0)
                    .arg(errorMessage(error)));
        throw;
    }
    disarmWatch();
}

template <typename Call> decltype(auto) DbConnection::beyondLimit(Call&& call) {
    suspendWatch();
    const auto resume = qScopeGuard([this] { resumeWatch(); });
    return call();
}
