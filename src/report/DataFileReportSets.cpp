#include "report/DataFileReportSets.h"

#include "datafile/DbQuery.h"
#include "datafile/DbTable.h"
#include "report/PageReportSource.h"
#include "util/WorkProgress.h"

namespace {

const QString kTimeColumn = QStringLiteral("SIGNAL_TIME");

} // namespace

SignalsReportDataSet::SignalsReportDataSet(DbTable& table) : m_table(table) {}

SignalsReportDataSet::~SignalsReportDataSet() = default;

std::vector<ReportColumn> SignalsReportDataSet::columns() const {
    std::vector<ReportColumn> columns;
    for (const QString& name : m_table.fieldNames())
        columns.push_back({name, name.compare(kTimeColumn, Qt::CaseInsensitive) == 0
                                     ? ReportColumnType::DateTime
                                     : ReportColumnType::Number});
    return columns;
}

qint64 SignalsReportDataSet::rowCount() const {
    if (m_count < 0)
        m_count = m_table.recordCount();
    return m_count;
}

bool SignalsReportDataSet::next(std::vector<ReportValue>& values) {
    if (m_delivered >= rowCount())
        return false;
    if (!m_cursor) {
        m_cursor = m_table.newCursor(fb::TransactionKind::SnapshotRead);
        if (m_progress)
            m_progress->beginPass();
    }
    if (m_cursor->atEnd())
        return false;
    const fb::RowMessage& row = m_cursor->row();
    values.resize(static_cast<std::size_t>(row.columnCount()));
    for (int column = 0; column < row.columnCount(); ++column) {
        auto& value = values[static_cast<std::size_t>(column)];
        if (row.isNull(column))
            value = std::monostate{};
        else if (row.columnNames()[column].compare(kTimeColumn, Qt::CaseInsensitive) == 0)
            value = ReportDateTime{row.asDouble(column)};
        else
            value = row.asDouble(column);
    }
    m_cursor->next();
    ++m_delivered;
    if (m_progress)
        m_progress->advance();
    return true;
}

std::vector<ReportColumn> LampsReportDataSet::columns() const {
    return {{QStringLiteral("CHANNEL"), ReportColumnType::Number},
            {QStringLiteral("SN"), ReportColumnType::Text}};
}

void LampsReportDataSet::readAll() const {
    if (m_read)
        return;
    m_read = true;
    for (; !m_query.eof(); m_query.next()) {
        ReportValue channel = m_query.fieldIsNull(QStringLiteral("CHANNEL"))
                                  ? ReportValue{}
                                  : ReportValue{m_query.fieldAsDouble(QStringLiteral("CHANNEL"))};
        QString serialNumber = m_query.fieldAsText(QStringLiteral("SN"));
        // SN is a fixed-width column: the padding the engine adds is no part of the number.
        qsizetype end = serialNumber.size();
        while (end > 0 && serialNumber[end - 1] == u' ')
            --end;
        m_rows.push_back({channel, serialNumber.left(end)});
    }
}

qint64 LampsReportDataSet::rowCount() const {
    readAll();
    return static_cast<qint64>(m_rows.size());
}

bool LampsReportDataSet::next(std::vector<ReportValue>& values) {
    readAll();
    if (m_next >= m_rows.size())
        return false;
    values = m_rows[m_next++];
    return true;
}

DataFileReportPage::DataFileReportPage(DbTable& table, DbQuery& query, const ReportSettings& settings)
    : m_table(table), m_query(query), m_settings(settings) {}

DataFileReportPage::~DataFileReportPage() = default;

ReportDataSet* DataFileReportPage::dataSet(const QString& name) {
    if (!m_readings)
        return nullptr; // the command opens the lamps query first
    if (ReportDataSet* derived = m_derived->dataSet(name))
        return derived;
    return PageReportSource(*m_readings, *m_lamps).dataSet(name);
}

std::optional<ReportValue> DataFileReportPage::value(const QString& name) {
    return m_derived ? m_derived->value(name) : std::nullopt;
}

void DataFileReportPage::openLampsQuery() {
    m_query.open();
    m_readings = std::make_unique<SignalsReportDataSet>(m_table);
    m_lamps = std::make_unique<LampsReportDataSet>(m_query);
    DbConnection& connection = *m_table.connection();
    m_derived = std::make_unique<DerivedReportSets>(
        [this, &connection, points = m_settings.chartPoints, gap = m_settings.life.gap] {
            return DigestReportSets::readDigest(connection, points, gap, m_progress);
        },
        [this, &connection, life = m_settings.life] {
            return LifeReportSets::readLife(connection, life, m_progress);
        });
}

void DataFileReportPage::setProgress(WorkProgress* progress) {
    m_progress = progress;
    if (m_readings) {
        m_readings->setProgress(progress);
        if (progress)
            progress->setTotal(m_readings->rowCount());
    }
}

void DataFileReportPage::closeLampsQuery() {
    m_query.close();
}
