#pragma once

#include "report/ReportData.h"

#include <memory>

class WorkProgress;

// A report's data source seen through a progress count: every record the report takes from the
// readings set counts as a reading done, so that the filling shows how far it is and stops at a
// Cancel. The other sets and the named values are passed through untouched.
class ProgressReportSource final : public ReportDataSource {
public:
    ProgressReportSource(ReportDataSource& source, WorkProgress& progress);
    ~ProgressReportSource() override;

    ReportDataSet* dataSet(const QString& name) override;
    std::optional<ReportValue> value(const QString& name) override;

private:
    class CountedSet;

    ReportDataSource& m_source;
    WorkProgress& m_progress;
    std::unique_ptr<CountedSet> m_readings;
};
