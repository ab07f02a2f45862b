#pragma once

#include "report/DerivedReportSets.h"
#include "report/ReportData.h"
#include "report/ReportSettings.h"

#include <memory>
#include <optional>

class DbQuery;
class DbTable;
namespace fb {
class Cursor;
}

// m_signalsTable for a report: a page's open SIGNALS table, every row from the first, read by a cursor
// of its own so that the page's grid keeps its place. SIGNAL_TIME is a date-time, the lamps are
// numbers. The rows counted when the report asks are the rows it gets, also if a recording
// appends more meanwhile.
class SignalsReportDataSet final : public ReportDataSet {
public:
    explicit SignalsReportDataSet(DbTable& table);
    ~SignalsReportDataSet() override;

    std::vector<ReportColumn> columns() const override;
    qint64 rowCount() const override;
    bool next(std::vector<ReportValue>& values) override;
    // Each record taken counts there, as one pass over the readings.
    void setProgress(WorkProgress* progress) { m_progress = progress; }

private:
    DbTable& m_table;
    WorkProgress* m_progress = nullptr;
    mutable qint64 m_count = -1;
    qint64 m_delivered = 0;
    std::unique_ptr<fb::Cursor> m_cursor;
};

// m_lampsQuery for a report: the page's lamps query, opened afresh by the command, so read from
// its first row whatever an earlier command left behind. A page has a few lamps: they are read at once, so
// that their number is known. Serial numbers come without the padding of their fixed-width column.
class LampsReportDataSet final : public ReportDataSet {
public:
    explicit LampsReportDataSet(DbQuery& query) : m_query(query) {}

    std::vector<ReportColumn> columns() const override;
    qint64 rowCount() const override;
    bool next(std::vector<ReportValue>& values) override;

private:
    void readAll() const;

    DbQuery& m_query;
    mutable std::vector<std::vector<ReportValue>> m_rows;
    mutable bool m_read = false;
    std::size_t m_next = 0;
};

// A tester page's SIGNALS table and lamps query as the template report's data source, with what
// the report works out of the page's data file (DerivedReportSets), read through the page's
// connection. Each run of the command gets fresh data sets when it opens the lamps query, so one
// object can serve a page for its whole life.
class DataFileReportPage final : public ReportPage {
public:
    DataFileReportPage(DbTable& table, DbQuery& query, const ReportSettings& settings = {});
    ~DataFileReportPage() override;

    ReportDataSet* dataSet(const QString& name) override;
    std::optional<ReportValue> value(const QString& name) override;
    void openLampsQuery() override;
    void closeLampsQuery() override;
    void setProgress(WorkProgress* progress) override;

private:
    DbTable& m_table;
    DbQuery& m_query;
    ReportSettings m_settings;
    WorkProgress* m_progress = nullptr;
    std::unique_ptr<SignalsReportDataSet> m_readings;
    std::unique_ptr<LampsReportDataSet> m_lamps;
    std::unique_ptr<DerivedReportSets> m_derived;
};
