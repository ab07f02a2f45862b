/*
 * Wraps the Firebird object interfaces in owning classes whose destructors end what they hold. Dpb
 * builds an attach parameter buffer, and Transaction starts one of three kinds and rolls back on
 * destruction unless commit() was called. Statement prepares SQL sent as UTF-8. Cursor prepares,
 * opens and fetches its first row at once, either in a transaction of its own or in one the caller
 * keeps alive. Attachment attaches to or creates a file and detaches when it is destroyed or
 * replaced.
 */
#include "datafile/FbAttachment.h"

#include "datafile/FbEngine.h"

#include <QFile>
#include <ibase.h>
#include <vector>

namespace fb {

namespace {

// The SQL dialect passed to each prepare and each direct execute below.
constexpr unsigned kDialect = 3;

// Ends an interface whose ending call (rollback, free, close, detach) releases it on success;
// when the call fails the reference is dropped anyway. Never throws: it runs in destructors.
template <typename T, typename End> void endQuietly(Ref<T>& ref, End end) {
    if (!ref)
        return;
    Firebird::CheckStatusWrapper status(master()->getStatus());
    end(ref.get(), &status);
    if (status.getState() & Firebird::IStatus::STATE_ERRORS)
        ref.reset();
    else
        ref.take();
    // The status object comes from the master interface and is disposed here whatever the outcome.
    status.dispose();
}

std::vector<unsigned char> transactionParameters(TransactionKind kind) {
    switch (kind) {
    // Write and Read use read committed with record versions, so they see rows as others commit
    // them, and nowait, so a lock conflict fails at once instead of waiting.
    case TransactionKind::Write:
        return {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
    case TransactionKind::Read:
        return {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
    // Concurrency is snapshot isolation: the transaction sees the database as it was when it
    // started, so a cursor in it does not see rows posted later.
    case TransactionKind::SnapshotRead:
        return {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency, isc_tpb_nowait};
    }
    return {};
}

} // namespace

QByteArray engineText(const QString& text) {
    // The engine receives SQL as UTF-8 bytes, and prepare and execute are given the byte length
    // rather than the character count.
    return text.toUtf8();
}

Dpb::Dpb() {
    Status status;
    m_builder = util()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0);
}

Dpb::~Dpb() {
    m_builder->dispose();
}

Dpb& Dpb::add(unsigned char tag, int value) {
    Status status;
    m_builder->insertInt(&status, tag, value);
    return *this;
}

Dpb& Dpb::add(unsigned char tag, const QByteArray& value) {
    Status status;
    m_builder->insertBytes(&status, tag, value.constData(), static_cast<unsigned>(value.size()));
    return *this;
}

unsigned Dpb::length() const {
    Status status;
    return m_builder->getBufferLength(&status);
}

const unsigned char* Dpb::bytes() const {
    Status status;
    return m_builder->getBuffer(&status);
}

Transaction::Transaction(Firebird::IAttachment* attachment, TransactionKind kind) {
    Status status;
    const std::vector<unsigned char> tpb = transactionParameters(kind);
    m_transaction = Ref<Firebird::ITransaction>(
        attachment->startTransaction(&status, static_cast<unsigned>(tpb.size()), tpb.data()));
}

Transaction::~Transaction() {
    // An uncommitted transaction is rolled back when its owner leaves scope, so an exception
    // between start and commit() leaves nothing written.
    endQuietly(m_transaction, [](auto* transaction, auto* status) { transaction->rollback(status); });
}

void Transaction::commit() {
    Status status;
    m_transaction->commit(&status);
    // After the commit the reference is given up, so the destructor finds nothing to roll back.
    m_transaction.take();
}

Statement::Statement(Firebird::IAttachment* attachment, Transaction& transaction, const QString& sql) {
    Status status;
    const QByteArray text = engineText(sql);
    m_statement = Ref<Firebird::IStatement>(
        attachment->prepare(&status, transaction.get(), static_cast<unsigned>(text.size()), text.constData(),
                            kDialect, Firebird::IStatement::PREPARE_PREFETCH_METADATA));
}

Statement::~Statement() {
    endQuietly(m_statement, [](auto* statement, auto* status) { statement->free(status); });
}

void Statement::execute(Transaction& transaction, const ParamMessage* input, RowMessage* output) {
    Status status;
    // Either message may be absent: a statement without parameters or without a result row passes
    // null metadata and a null buffer.
    m_statement->execute(&status, transaction.get(), input ? input->metadata() : nullptr,
                         input ? const_cast<unsigned char*>(input->buffer()) : nullptr,
                         output ? output->metadata() : nullptr, output ? output->buffer() : nullptr);
}

std::unique_ptr<RowMessage> Statement::outputRow() const {
    Status status;
    // The row buffer is laid out from the prepared statement's output columns, so a cursor's row
    // matches its SELECT.
    Ref<Firebird::IMessageMetadata> output(m_statement->getOutputMetadata(&status));
    return std::make_unique<RowMessage>(output.get());
}

Cursor::Cursor(Firebird::IAttachment* attachment, const QString& sql, TransactionKind kind,
               const ParamMessage* input)
    : m_ownTransaction(std::make_unique<Transaction>(attachment, kind)),
      m_transaction(m_ownTransaction.get()) {
    // Only an owned transaction is committed when the rows run out; a borrowed one must outlive
    // the cursor.
    open(attachment, sql, input);
}

Cursor::Cursor(Firebird::IAttachment* attachment, Transaction& transaction, const QString& sql,
               const ParamMessage* input)
    : m_transaction(&transaction) {
    open(attachment, sql, input);
}

void Cursor::open(Firebird::IAttachment* attachment, const QString& sql, const ParamMessage* input) {
    m_statement = std::make_unique<Statement>(attachment, *m_transaction, sql);
    m_row = m_statement->outputRow();
    Status status;
    m_resultSet = Ref<Firebird::IResultSet>(m_statement->get()->openCursor(
        &status, m_transaction->get(), input ? input->metadata() : nullptr,
        input ? const_cast<unsigned char*>(input->buffer()) : nullptr, m_row->metadata(), 0));
    // The first row is fetched at once, so right after construction row() holds the first row or
    // atEnd() is already true.
    fetch();
}

Cursor::~Cursor() {
    // Closes only a result set that was not read to its end; a finished cursor has already let it
    // go.
    endQuietly(m_resultSet, [](auto* resultSet, auto* status) { resultSet->close(status); });
}

void Cursor::next() {
    // After the last row the result set is gone, so further calls do nothing.
    if (m_resultSet)
        fetch();
}

void Cursor::fetch() {
    Status status;
    // Any result other than RESULT_OK ends the cursor: the result set is closed, the statement
    // freed and an owned transaction committed, so a cursor read to its end holds nothing in the
    // engine.
    if (m_resultSet->fetchNext(&status, m_row->buffer()) == Firebird::IStatus::RESULT_OK)
        return;
    m_resultSet->close(&status);
    m_resultSet.take();
    m_statement.reset();
    if (m_ownTransaction)
        m_ownTransaction->commit();
}

Attachment Attachment::attach(const QString& path, const Dpb& dpb) {
    Status status;
    // The path is encoded with QFile::encodeName, the local file-name encoding, not the UTF-8 used
    // for SQL text.
    return Attachment(
        provider()->attachDatabase(&status, QFile::encodeName(path).constData(), dpb.length(), dpb.bytes()));
}

Attachment Attachment::create(const QString& path, const Dpb& dpb) {
    Status status;
    return Attachment(
        provider()->createDatabase(&status, QFile::encodeName(path).constData(), dpb.length(), dpb.bytes()));
}

Attachment::~Attachment() {
    detachQuietly();
}

Attachment& Attachment::operator=(Attachment&& other) noexcept {
    // The attachment held so far is detached before the other one is taken; the self check keeps
    // it from detaching the very attachment being kept.
    if (this != &other) {
        detachQuietly();
        m_attachment = std::move(other.m_attachment);
    }
    return *this;
}

void Attachment::executeCommitted(const QString& sql, const ParamMessage* input) {
    // The statement runs in a write transaction of its own that is committed right after; if
    // execute throws, the transaction's destructor rolls it back.
    Transaction transaction(m_attachment.get(), TransactionKind::Write);
    Status status;
    const QByteArray text = engineText(sql);
    m_attachment->execute(&status, transaction.get(), static_cast<unsigned>(text.size()), text.constData(),
                          kDialect, input ? input->metadata() : nullptr,
                          input ? const_cast<unsigned char*>(input->buffer()) : nullptr, nullptr, nullptr);
    transaction.commit();
}

void Attachment::detachQuietly() noexcept {
    endQuietly(m_attachment, [](auto* attachment, auto* status) { attachment->detach(status); });
}

void Attachment::detach() {
    Status status;
    m_attachment->detach(&status);
    // The reference is given up after detaching, so the destructor does not detach a second time.
    m_attachment.take();
}

} // namespace fb
