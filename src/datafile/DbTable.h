#pragma once

#include "datafile/DbConnection.h"
#include "datafile/FbAttachment.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <optional>
#include <vector>

// One table of a data file, read forward and appended to row by row; it stands for a tester
// page's m_signalsTable. Reading and appending are independent: appending does not move the read
// position, and rows appended after the reading began may or may not be read.
//
// Reading: open() checks the table and learns its columns; the first look at the rows (eof(), a
// field, next()) starts a forward cursor on the first row. Numbers are converted to double by the
// engine; NULL reads as 0 (or as empty text). Past the last row the fields keep the last row's
// values and the cursor has let go of everything it held in the engine.
//
// Appending: insert() begins a row (a row begun and not posted is discarded), setFieldValue() sets
// columns by name, post() stores the row in a transaction of its own and commits it, so each
// posted row is on disk once post() returns. Columns not set take their default. When post()
// fails, the engine's error is thrown and the row is discarded: it is never stored later.
//
// Failures throw KandeloError with the engine's own message. The connection closes the table
// before it disconnects.
class DbTable : public QObject {
    Q_OBJECT
public:
    explicit DbTable(DbConnection* connection, QObject* parent = nullptr);
    ~DbTable() override;

    DbConnection* connection() const { return m_connection; }
    const QString& tableName() const { return m_tableName; }
    // Only while closed. A plain name is taken as SQL takes it unquoted (upper case).
    void setTableName(const QString& name);

    void open();
    void close();
    bool isOpen() const { return m_open; }
    const QStringList& fieldNames() const { return m_fieldNames; }

    // Rows in the table now, counted by the engine.
    qint64 recordCount();
    // Goes back to the first row: the next look at the rows starts a new cursor.
    void first();
    bool eof();
    void next();
    bool fieldIsNull(const QString& name);
    double fieldAsDouble(const QString& name);
    // By position in fieldNames(), for loops over many rows.
    int fieldIndex(const QString& name) const;
    double fieldAsDouble(int index);
    QString fieldAsText(const QString& name);

    void insert();
    void setFieldValue(const QString& name, double value);
    // The engine converts the text to the column's type when the row is posted.
    void setFieldValue(const QString& name, const QString& text);
    void post();
    // Discards the row begun by insert().
    void cancel();
    bool isInserting() const { return m_inserting; }

    // A row stored through another connection (a recorder's worker thread): the views learn of it
    // as of a row posted here. Only on the table's own thread.
    void announceRow(const QVariantList& row) { emit rowPosted(row); }

    // Suspends the refresh of the views over this table (the side grid) until the matching
    // enableControls(); calls nest.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_controlsDisabled > 0; }

    // Holds the views' refresh suspended for a scope, also when the scope ends by an error.
    class ControlsDisabled {
    public:
        explicit ControlsDisabled(DbTable& table) : m_table(table) { m_table.disableControls(); }
        ~ControlsDisabled() { m_table.enableControls(); }
        ControlsDisabled(const ControlsDisabled&) = delete;
        ControlsDisabled& operator=(const ControlsDisabled&) = delete;

    private:
        DbTable& m_table;
    };

    // A cursor of its own over all rows of the open table, for views.
    std::unique_ptr<fb::Cursor> newCursor(fb::TransactionKind kind);

signals:
    void opened();
    void closed();
    // A row was stored: its values as the engine stored them, in column order (NULL as an invalid
    // QVariant, numbers as double, texts as QString).
    void rowPosted(const QVariantList& row);
    // The last disableControls() was undone.
    void controlsEnabled();

private:
    struct PreparedInsert {
        QString sql;
        std::unique_ptr<fb::Statement> statement;
        std::unique_ptr<fb::RowMessage> stored;
    };

    void requireOpen() const;
    const fb::RowMessage& currentRow();
    int pendingColumn(const QString& name);
    void prepareInsert(const QString& sql, fb::Transaction& transaction);
    QString selectAllSql() const;

    QPointer<DbConnection> m_connection;
    QString m_tableName;
    bool m_open = false;
    QStringList m_fieldNames;
    std::unique_ptr<fb::Cursor> m_cursor;
    bool m_inserting = false;
    std::vector<std::optional<fb::Param>> m_pending;
    PreparedInsert m_insert;
    int m_controlsDisabled = 0;
};
