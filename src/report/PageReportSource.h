#pragma once

#include "report/ReportData.h"

// A tester page's data sets as a report sees them: its readings table under the component name
// "ZTable1" and its lamps query under "ZQuery1".
class PageReportSource : public ReportDataSource {
public:
    PageReportSource(ReportDataSet& readings, ReportDataSet& lamps) : m_readings(readings), m_lamps(lamps) {}

    ReportDataSet* dataSet(const QString& name) override {
        if (name.compare(QLatin1String("ZTable1"), Qt::CaseInsensitive) == 0)
            return &m_readings;
        return name.compare(QLatin1String("ZQuery1"), Qt::CaseInsensitive) == 0 ? &m_lamps : nullptr;
    }

private:
    ReportDataSet& m_readings;
    ReportDataSet& m_lamps;
};
