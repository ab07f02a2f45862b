#include "datafile/DbTable.h"

#include "datafile/DbConnection.h"
#include "util/KandeloError.h"

#include <QRegularExpression>

namespace {

// A name as the engine stores it, quoted.
QString quotedIdentifier(QString stored) {
    return '"' + stored.replace('"', "\"\"") + '"';
}

// A table name as SQL reads it: a plain name is folded to upper case as if written unquoted.
QString tableIdentifier(const QString& name) {
    static const QRegularExpression plain("^[A-Za-z][A-Za-z0-9_$]*$");
    return quotedIdentifier(plain.match(name).hasMatch() ? name.toUpper() : name);
}

} // namespace

DbTable::DbTable(DbConnection* connection, QObject* parent) : QObject(parent), m_connection(connection) {
    connect(connection, &DbConnection::beforeDisconnect, this, &DbTable::close);
}

DbTable::~DbTable() {
    // Views over the table let go of their cursors too, before the connection detaches.
    close();
}

void DbTable::setTableName(const QString& name) {
    if (m_open)
        throw KandeloError("Cannot perform this operation on an open dataset");
    m_tableName = name;
}

QString DbTable::selectAllSql() const {
    return "SELECT * FROM " + tableIdentifier(m_tableName);
}

void DbTable::open() {
    if (m_open)
        return;
    Firebird::IAttachment* attachment = m_connection->attachment();
    fb::Transaction transaction(attachment, fb::TransactionKind::Read);
    fb::Statement statement(attachment, transaction, selectAllSql());
    m_fieldNames = statement.outputRow()->columnNames();
    m_open = true;
    emit opened();
}

void DbTable::close() {
    if (!m_open)
        return;
    m_cursor.reset();
    m_insert = {};
    m_inserting = false;
    m_pending.clear();
    m_open = false;
    emit closed();
}

void DbTable::requireOpen() const {
    if (!m_open)
        throw KandeloError("Cannot perform this operation on a closed dataset");
}

std::unique_ptr<fb::Cursor> DbTable::newCursor(fb::TransactionKind kind) {
    requireOpen();
    return std::make_unique<fb::Cursor>(m_connection->attachment(), selectAllSql(), kind);
}

qint64 DbTable::recordCount() {
    requireOpen();
    fb::Cursor count(m_connection->attachment(), "SELECT COUNT(*) FROM " + tableIdentifier(m_tableName),
                     fb::TransactionKind::Read);
    return static_cast<qint64>(count.row().asDouble(0));
}

const fb::RowMessage& DbTable::currentRow() {
    if (!m_cursor)
        m_cursor = newCursor(fb::TransactionKind::Read);
    return m_cursor->row();
}

bool DbTable::eof() {
    currentRow();
    return m_cursor->atEnd();
}

void DbTable::next() {
    currentRow();
    m_cursor->next();
}

bool DbTable::fieldIsNull(const QString& name) {
    const fb::RowMessage& row = currentRow();
    return row.isNull(row.requireColumn(name));
}

double DbTable::fieldAsDouble(const QString& name) {
    const fb::RowMessage& row = currentRow();
    return row.asDouble(row.requireColumn(name));
}

int DbTable::fieldIndex(const QString& name) const {
    const qsizetype index = m_fieldNames.indexOf(name.toUpper());
    if (index < 0)
        throw KandeloError(QString("Field '%1' not found").arg(name));
    return static_cast<int>(index);
}

double DbTable::fieldAsDouble(int index) {
    return currentRow().asDouble(index);
}

QString DbTable::fieldAsText(const QString& name) {
    const fb::RowMessage& row = currentRow();
    return row.asText(row.requireColumn(name));
}

void DbTable::insert() {
    requireOpen();
    m_pending.assign(m_fieldNames.size(), std::nullopt);
    m_inserting = true;
}

void DbTable::cancel() {
    m_inserting = false;
    m_pending.clear();
}

int DbTable::pendingColumn(const QString& name) {
    if (!m_inserting)
        throw KandeloError("Dataset not in edit or insert mode");
    for (int i = 0; i < m_fieldNames.size(); ++i) {
        if (m_fieldNames[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    throw KandeloError(QString("Field '%1' not found").arg(name));
}

void DbTable::setFieldValue(const QString& name, double value) {
    m_pending[pendingColumn(name)] = value;
}

void DbTable::setFieldValue(const QString& name, const QString& text) {
    m_pending[pendingColumn(name)] = text.isNull() ? fb::Param() : fb::Param(fb::engineText(text));
}

void DbTable::prepareInsert(const QString& sql, fb::Transaction& transaction) {
    if (m_insert.statement && m_insert.sql == sql)
        return;
    m_insert = {};
    Firebird::IAttachment* attachment = m_connection->attachment();
    auto statement = std::make_unique<fb::Statement>(attachment, transaction, sql);
    m_insert.stored = statement->outputRow();
    m_insert.statement = std::move(statement);
    m_insert.sql = sql;
}

void DbTable::post() {
    if (!m_inserting)
        throw KandeloError("Dataset not in edit or insert mode");
    // The row leaves insert mode before the engine sees it: a row that fails is never stored later.
    std::vector<std::optional<fb::Param>> row = std::move(m_pending);
    cancel();

    QStringList columns;
    QStringList markers;
    std::vector<fb::Param> values;
    for (size_t i = 0; i < row.size(); ++i) {
        if (!row[i])
            continue;
        columns << quotedIdentifier(m_fieldNames[static_cast<int>(i)]);
        markers << "?";
        values.push_back(*row[i]);
    }
    QStringList all;
    for (const QString& name : m_fieldNames)
        all << quotedIdentifier(name);
    const QString target = columns.isEmpty()
                               ? QString("DEFAULT VALUES")
                               : QString("(%1) VALUES (%2)").arg(columns.join(','), markers.join(','));
    const QString sql =
        QString("INSERT INTO %1 %2 RETURNING %3").arg(tableIdentifier(m_tableName), target, all.join(','));

    const fb::ParamMessage input(values);
    fb::Transaction transaction(m_connection->attachment(), fb::TransactionKind::Write);
    prepareInsert(sql, transaction);
    m_insert.statement->execute(transaction, &input, m_insert.stored.get());
    transaction.commit();

    QVariantList stored;
    for (int i = 0; i < m_insert.stored->columnCount(); ++i)
        stored << m_insert.stored->value(i);
    emit rowPosted(stored);
}

void DbTable::disableControls() {
    ++m_controlsDisabled;
}

void DbTable::enableControls() {
    if (m_controlsDisabled > 0 && --m_controlsDisabled == 0)
        emit controlsEnabled();
}
