#pragma once

#include "datafile/FbAttachment.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <deque>
#include <memory>
#include <vector>

class DbTable;

// The rows of a DbTable for a view (the tester page's side grid): column names as headers, values
// as text. Rows are fetched lazily (canFetchMore/fetchMore) through a cursor of the model's own that
// sees the table as it was when the table was opened; rows posted through the table afterwards are
// added from the table's notification, without reading the table again. While the table's controls
// are disabled the model announces nothing; when they are enabled again it resets once.
//
// The model holds a bounded window of rows: the newest rowLimit() it has read or been given. Older
// rows leave it (from the top, announced as removed) and stay only in the file, so that a run of
// any length, or a long file scrolled through, costs the same memory.
//
// Errors of the engine while fetching are not thrown into the view: the model stops fetching and
// keeps the message in lastError().
class DbTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kFetchBatch = 256;
    // About an hour of rows at the instrument's full line rate.
    static constexpr int kDefaultRowLimit = 36000;

    explicit DbTableModel(DbTable* table, QObject* parent = nullptr);
    ~DbTableModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    const QString& lastError() const { return m_lastError; }

    // Rows posted within this many milliseconds are announced to the views together, so that
    // a view (and the accessibility tree behind it) does one update for many rows; 0 announces
    // each row at once.
    void setAnnounceInterval(int milliseconds) { m_announceTimer.setInterval(milliseconds); }

    void setRowLimit(int rows) { m_rowLimit = std::max(rows, 1); }
    int rowLimit() const { return m_rowLimit; }

private:
    void tableOpened();
    void tableClosed();
    void rowPosted(const QVariantList& row);
    void controlsEnabled();
    bool suspended() const;
    void readBatch();
    void announceNewRows();
    void dropOldestRows();

    QPointer<DbTable> m_table;
    QStringList m_headers;
    std::deque<QVariantList> m_rows;
    // Rows posted while the cursor still had rows to give: they come after the cursor's rows.
    std::vector<QVariantList> m_posted;
    int m_rowLimit = kDefaultRowLimit;
    // How many of m_rows the views know of.
    int m_shown = 0;
    std::unique_ptr<fb::Cursor> m_cursor;
    QString m_lastError;
    QTimer m_announceTimer;
};
