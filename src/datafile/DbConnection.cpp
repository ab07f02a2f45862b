#include "datafile/DbConnection.h"

#include "datafile/CallWatch.h"
#include "datafile/DbCredentials.h"
#include "datafile/FbEngine.h"
#include "util/KandeloError.h"

#include <ibase.h>

namespace {

const char* const kTableNamesSql = "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                   "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL "
                                   "AND TRIM(RDB$RELATION_NAME) LIKE ? ORDER BY 1";

} // namespace

DbConnection::DbConnection(QObject* parent) : QObject(parent) {}

DbConnection::~DbConnection() {
    if (isConnected())
        emit beforeDisconnect();
    m_attachment = fb::Attachment();
    setCuttable(nullptr);
}

void DbConnection::setCredentials(const DbCredentials& credentials) {
    m_user = credentials.user;
    m_password = credentials.password;
}

void DbConnection::connectDatabase() {
    if (isConnected())
        return;
    fb::Dpb dpb;
    dpb.add(isc_dpb_user_name, fb::engineText(m_user)).add(isc_dpb_password, fb::engineText(m_password));
    if (m_connectTimeout > 0)
        dpb.add(isc_dpb_connect_timeout, m_connectTimeout);
    const auto started = std::chrono::steady_clock::now();
    try {
        m_attachment = fb::Attachment::attach(m_database, dpb);
    } catch (const ServerUnreachable& error) {
        // A server that accepts the connection but never answers fails only at the time limit.
        if (m_connectTimeout > 0 &&
            std::chrono::steady_clock::now() - started >= std::chrono::seconds(m_connectTimeout))
            throw ServerNotAnswering(QString("%1\n\nserver not answering within %2 s")
                                         .arg(errorMessage(error))
                                         .arg(m_connectTimeout));
        throw;
    }
    setCuttable(m_attachment.get());
    emit afterConnect();
}

void DbConnection::disconnectDatabase() {
    if (!isConnected())
        return;
    emit beforeDisconnect();
    fb::Attachment leaving = std::move(m_attachment);
    // Still cuttable while it detaches: a server that stops answering holds up a detach as well.
    try {
        leaving.detach();
    } catch (...) {
        setCuttable(nullptr);
        emit afterDisconnect();
        throw;
    }
    setCuttable(nullptr);
    emit afterDisconnect();
}

void DbConnection::setCuttable(Firebird::IAttachment* attachment) {
    std::lock_guard lock(m_cutMutex);
    if (attachment)
        attachment->addRef();
    if (m_cuttable)
        m_cuttable->release();
    m_cuttable = attachment;
}

void DbConnection::cutAttachment() {
    std::lock_guard lock(m_cutMutex);
    if (!m_cuttable)
        return;
    // Closes the client's end of the network connection at once: the call waiting on it returns
    // with a network error, and the server rolls back what was not committed.
    fb::Status status;
    m_cuttable->cancelOperation(&status, fb_cancel_abort);
}

void DbConnection::armWatch(std::chrono::milliseconds limit) {
    if (!m_watch) {
        auto watch = std::make_unique<CallWatch>([this] { cutAttachment(); });
        std::lock_guard lock(m_cutMutex);
        m_watch = std::move(watch);
    }
    m_watch->arm(limit);
}

void DbConnection::suspendWatch() {
    if (m_watch)
        m_watch->suspend();
}

void DbConnection::resumeWatch() {
    if (m_watch)
        m_watch->resume();
}

bool DbConnection::disarmWatch() {
    return m_watch && m_watch->disarm();
}

void DbConnection::cutCall() {
    CallWatch* watch = nullptr;
    {
        std::lock_guard lock(m_cutMutex);
        watch = m_watch.get();
    }
    // Outside the lock: the watch's cut takes it.
    if (watch)
        watch->cutNow();
}

Firebird::IAttachment* DbConnection::attachment() {
    if (!isConnected())
        throw KandeloError("Database is not connected");
    return m_attachment.get();
}

void DbConnection::executeDirect(const QString& sql) {
    attachment();
    m_attachment.executeCommitted(sql);
}

void DbConnection::executeDirect(const QString& sql, const QStringList& parameters) {
    attachment();
    const fb::ParamMessage input(fb::textParams(parameters));
    m_attachment.executeCommitted(sql, &input);
}

QStringList DbConnection::tableNames(const QString& pattern) {
    const fb::ParamMessage input(fb::textParams({pattern}));
    QStringList names;
    for (fb::Cursor cursor(attachment(), kTableNamesSql, fb::TransactionKind::Read, &input); !cursor.atEnd();
         cursor.next())
        names << cursor.row().asText(0);
    return names;
}
