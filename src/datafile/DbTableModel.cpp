/*
 * Keeps a bounded window of a DbTable's rows for Qt views and tells the views of each change in
 * order. When the table opens, a snapshot cursor of the model's own is read in batches through
 * fetchMore; rows the table posts meanwhile wait in m_posted and follow the cursor's last row, or
 * go straight into m_rows once there is no cursor. m_shown counts the leading rows of m_rows the
 * views have been told of: announceNewRows moves it to the end, and dropOldestRows takes rows off
 * the front. While the table's controls are disabled nothing is announced, and controlsEnabled
 * resets the views to the whole window.
 */
#include "datafile/DbTableModel.h"

#include "datafile/DbTable.h"
#include "datafile/FbMessages.h"

#include <exception>

DbTableModel::DbTableModel(DbTable* table, QObject* parent) : QAbstractTableModel(parent), m_table(table) {
    connect(table, &DbTable::opened, this, &DbTableModel::tableOpened);
    connect(table, &DbTable::closed, this, &DbTableModel::tableClosed);
    connect(table, &DbTable::rowPosted, this, &DbTableModel::rowPosted);
    connect(table, &DbTable::controlsEnabled, this, &DbTableModel::controlsEnabled);
    // With the default interval of 0, rowPosted announces at once and never starts the timer; the
    // timer gathers rows only after setAnnounceInterval sets a positive interval.
    m_announceTimer.setSingleShot(true);
    m_announceTimer.setInterval(0);
    connect(&m_announceTimer, &QTimer::timeout, this, [this] {
        // Checked again at the timeout because the controls may have been disabled since the timer
        // started; controlsEnabled then resets the views instead.
        if (!suspended())
            announceNewRows();
    });
    // A table already open before the model existed sends it no opened(), so the model catches up
    // here.
    if (table->isOpen())
        tableOpened();
}

DbTableModel::~DbTableModel() = default;

bool DbTableModel::suspended() const {
    return m_table && m_table->controlsDisabled();
}

void DbTableModel::tableOpened() {
    beginResetModel();
    m_rows.clear();
    m_posted.clear();
    m_shown = 0;
    m_lastError.clear();
    m_headers = m_table->fieldNames();
    try {
        // Opened now, so that every row posted from here on is one the cursor does not see.
        m_cursor = m_table->newCursor(fb::TransactionKind::SnapshotRead);
        // An empty table gives a cursor already at its end; dropping it sends posted rows straight
        // into m_rows and keeps canFetchMore false.
        if (m_cursor->atEnd())
            m_cursor.reset();
    } catch (const std::exception& error) {
        m_cursor.reset();
        m_lastError = QString::fromUtf8(error.what());
    }
    endResetModel();
}

void DbTableModel::tableClosed() {
    beginResetModel();
    m_cursor.reset();
    m_rows.clear();
    m_posted.clear();
    m_headers.clear();
    m_shown = 0;
    endResetModel();
}

void DbTableModel::rowPosted(const QVariantList& row) {
    if (m_cursor) {
        m_posted.push_back(row);
        // Waiting rows are not in m_rows until their count passes the limit: with the default
        // 36000, the 36001st waiting row makes the model give up the cursor.
        if (static_cast<int>(m_posted.size()) <= m_rowLimit)
            return;
        // More new rows than the window holds are waiting behind the file's older rows: the older
        // ones would never be shown anyway, so the grid stops reading them and follows the run.
        m_cursor.reset();
        m_rows.insert(m_rows.end(), m_posted.begin(), m_posted.end());
        m_posted.clear();
    } else {
        m_rows.push_back(row);
    }
    // While suspended the row is kept unannounced and only the window is trimmed; otherwise rows
    // are announced at once when the interval is 0, or when more than an eighth of the limit wait,
    // e.g. the 4501st unannounced row with the default 36000.
    if (suspended()) {
        dropOldestRows();
        return;
    }
    // Rows also wait for the announcement only up to a bound, in case the timer is held up.
    if (m_announceTimer.interval() == 0 || static_cast<int>(m_rows.size()) - m_shown > m_rowLimit / 8)
        announceNewRows();
    else if (!m_announceTimer.isActive())
        m_announceTimer.start();
}

void DbTableModel::controlsEnabled() {
    beginResetModel();
    // Rows added and dropped while suspended were never announced one by one, so one reset makes
    // the views take the window as it is now.
    m_shown = static_cast<int>(m_rows.size());
    endResetModel();
}

void DbTableModel::announceNewRows() {
    const int total = static_cast<int>(m_rows.size());
    if (total != m_shown) {
        beginInsertRows(QModelIndex(), m_shown, total - 1);
        m_shown = total;
        endInsertRows();
    }
    dropOldestRows();
}

void DbTableModel::dropOldestRows() {
    // A slack of an eighth, so that rows leave in blocks and the views move once per block.
    const int excess = static_cast<int>(m_rows.size()) - m_rowLimit;
    // With the default limit 36000, 40000 rows give an excess of 4000, below 4500, and nothing
    // leaves; 40500 rows drop 4500 and leave 36000. A limit under 8 gives a slack of 0, so each
    // row over it leaves at once.
    if (excess <= 0 || excess < m_rowLimit / 8)
        return;
    if (suspended()) {
        // Nothing is announced now; the views are reset when the controls come back.
        m_rows.erase(m_rows.begin(), m_rows.begin() + excess);
        m_shown = std::max(0, m_shown - excess);
        return;
    }
    // Only rows the views know of can be announced as removed, so unannounced rows stay until
    // announceNewRows has shown them.
    const int dropped = std::min(excess, m_shown);
    if (dropped <= 0)
        return;
    beginRemoveRows(QModelIndex(), 0, dropped - 1);
    m_rows.erase(m_rows.begin(), m_rows.begin() + dropped);
    m_shown -= dropped;
    endRemoveRows();
}

bool DbTableModel::canFetchMore(const QModelIndex& parent) const {
    // Only the top level has rows; nothing is fetched while suspended, because fetchMore announces
    // what it reads.
    return !parent.isValid() && m_cursor && !suspended();
}

void DbTableModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    try {
        readBatch();
    } catch (const std::exception& error) {
        // An engine error ends fetching for good; the rows already read stay and are still
        // announced below.
        m_cursor.reset();
        m_lastError = QString::fromUtf8(error.what());
    }
    announceNewRows();
}

void DbTableModel::readBatch() {
    // The row buffer belongs to the cursor and is refilled by each next(), so its values are
    // copied into a list of their own before the cursor moves.
    const fb::RowMessage& row = m_cursor->row();
    for (int n = 0; n < kFetchBatch && !m_cursor->atEnd(); ++n) {
        QVariantList values;
        values.reserve(row.columnCount());
        for (int i = 0; i < row.columnCount(); ++i)
            values << row.value(i);
        m_rows.push_back(std::move(values));
        m_cursor->next();
    }
    // Once the snapshot is used up, the rows posted meanwhile follow it, so the window keeps the
    // order in which rows were stored.
    if (m_cursor->atEnd()) {
        m_cursor.reset();
        m_rows.insert(m_rows.end(), m_posted.begin(), m_posted.end());
        m_posted.clear();
    }
}

int DbTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_shown;
}

int DbTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
}

QVariant DbTableModel::data(const QModelIndex& index, int role) const {
    // Rows past m_shown may already be in m_rows, but the views do not know them yet, so they are
    // answered as empty.
    if (!index.isValid() || index.row() >= m_shown || index.column() >= m_headers.size())
        return QVariant();
    const QVariant& value = m_rows[index.row()][index.column()];
    // NULL is an invalid QVariant rather than a double, so it displays as empty text; numbers go
    // through fb::doubleText and are right-aligned.
    const bool number = value.typeId() == QMetaType::Double;
    if (role == Qt::DisplayRole)
        return number ? fb::doubleText(value.toDouble()) : value.toString();
    if (role == Qt::TextAlignmentRole && number)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

QVariant DbTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section < m_headers.size())
        return m_headers[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}
