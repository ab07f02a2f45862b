#include "report/ProgressReportSource.h"

#include "report/ReportNames.h"
#include "util/WorkProgress.h"

class ProgressReportSource::CountedSet final : public ReportDataSet {
public:
    CountedSet(ReportDataSet& set, WorkProgress& progress) : m_set(set), m_progress(progress) {}

    std::vector<ReportColumn> columns() const override { return m_set.columns(); }
    qint64 rowCount() const override {
        const qint64 count = m_set.rowCount();
        m_progress.setTotal(count);
        return count;
    }
    bool next(std::vector<ReportValue>& values) override {
        if (!m_set.next(values)) {
            // The last look before the report is saved under the target name.
            m_progress.throwIfCancelled();
            return false;
        }
        m_progress.advance();
        return true;
    }

private:
    ReportDataSet& m_set;
    WorkProgress& m_progress;
};

ProgressReportSource::ProgressReportSource(ReportDataSource& source, WorkProgress& progress)
    : m_source(source), m_progress(progress) {}

ProgressReportSource::~ProgressReportSource() = default;

ReportDataSet* ProgressReportSource::dataSet(const QString& name) {
    ReportDataSet* set = m_source.dataSet(name);
    if (set == nullptr || name.compare(ReportNames::kReadings, Qt::CaseInsensitive) != 0)
        return set;
    if (!m_readings)
        m_readings = std::make_unique<CountedSet>(*set, m_progress);
    return m_readings.get();
}

std::optional<ReportValue> ProgressReportSource::value(const QString& name) {
    return m_source.value(name);
}
