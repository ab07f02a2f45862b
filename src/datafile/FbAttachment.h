#pragma once

#include "datafile/FbMessages.h"
#include "datafile/FbRef.h"

#include <QByteArray>
#include <QString>
#include <firebird/Interface.h>
#include <memory>

namespace fb {

// Parameters of an attach or create call.
class Dpb {
public:
    Dpb();
    ~Dpb();
    Dpb(const Dpb&) = delete;
    Dpb& operator=(const Dpb&) = delete;

    Dpb& add(unsigned char tag, int value);
    Dpb& add(unsigned char tag, const QByteArray& value);
    unsigned length() const;
    const unsigned char* bytes() const;

private:
    Firebird::IXpbBuilder* m_builder;
};

enum class TransactionKind {
    Write,        // read committed, no waiting for locks: one autocommitted statement
    Read,         // read committed, read only: holds back nothing while it stays open
    SnapshotRead, // one stable view of the data, read only
};

// A transaction that is rolled back unless it is committed.
class Transaction {
public:
    Transaction(Firebird::IAttachment* attachment, TransactionKind kind);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    Firebird::ITransaction* get() const { return m_transaction.get(); }
    void commit();

private:
    Ref<Firebird::ITransaction> m_transaction;
};

// A prepared statement.
class Statement {
public:
    Statement(Firebird::IAttachment* attachment, Transaction& transaction, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Firebird::IStatement* get() const { return m_statement.get(); }
    // A statement that returns one row (INSERT ... RETURNING) fills output.
    void execute(Transaction& transaction, const ParamMessage* input, RowMessage* output = nullptr);
    // A message for the rows the statement returns.
    std::unique_ptr<RowMessage> outputRow() const;

private:
    Ref<Firebird::IStatement> m_statement;
};

// A forward cursor over a query in a transaction of its own. It stands on the first row once
// constructed; at the end it closes its result set and commits its transaction at once, so a
// cursor read to the end holds nothing open.
class Cursor {
public:
    Cursor(Firebird::IAttachment* attachment, const QString& sql, TransactionKind kind,
           const ParamMessage* input = nullptr);
    // A cursor in the caller's transaction, for queries that must see the same rows as others in
    // it; the transaction stays open at the end.
    Cursor(Firebird::IAttachment* attachment, Transaction& transaction, const QString& sql,
           const ParamMessage* input = nullptr);
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    bool atEnd() const { return !m_resultSet; }
    void next();
    const RowMessage& row() const { return *m_row; }

private:
    void open(Firebird::IAttachment* attachment, const QString& sql, const ParamMessage* input);
    void fetch();

    std::unique_ptr<Transaction> m_ownTransaction;
    Transaction* m_transaction = nullptr;
    std::unique_ptr<Statement> m_statement;
    std::unique_ptr<RowMessage> m_row;
    Ref<Firebird::IResultSet> m_resultSet;
};

// One attachment to a database file.
class Attachment {
public:
    static Attachment attach(const QString& path, const Dpb& dpb);
    static Attachment create(const QString& path, const Dpb& dpb);
    Attachment() = default;
    ~Attachment();
    Attachment(Attachment&&) noexcept = default;
    // Detaches from the file held before.
    Attachment& operator=(Attachment&& other) noexcept;

    Firebird::IAttachment* get() const { return m_attachment.get(); }
    explicit operator bool() const { return bool(m_attachment); }
    // Runs one statement in a transaction of its own and commits it.
    void executeCommitted(const QString& sql, const ParamMessage* input = nullptr);
    void detach();

private:
    explicit Attachment(Firebird::IAttachment* attachment) : m_attachment(attachment) {}
    void detachQuietly() noexcept;

    Ref<Firebird::IAttachment> m_attachment;
};

// Statement texts travel to the engine as UTF-8; with the data files' character set NONE the bytes
// are stored as given.
QByteArray engineText(const QString& text);

} // namespace fb
