#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <variant>
#include <vector>

class WorkProgress;

// What a report template can see: data sets (repeated once per record) and named values.
// The data-file layer adapts its tables and queries to these small interfaces.

// A date-time as a day count since 1899-12-30 (see util/DateTime.h); kept apart from plain
// numbers so that the report can give it a date format.
struct ReportDateTime {
    double days = 0;
    bool operator==(const ReportDateTime&) const = default;
};

// One value of a record or a named value: null, number, text or date-time.
using ReportValue = std::variant<std::monostate, double, QString, ReportDateTime>;

enum class ReportColumnType { Number, Text, DateTime };

struct ReportColumn {
    QString name;
    ReportColumnType type = ReportColumnType::Number;
};

// A forward-only set of records, known by its component name ("ZTable1", "ZQuery1").
class ReportDataSet {
public:
    virtual ~ReportDataSet() = default;
    virtual std::vector<ReportColumn> columns() const = 0;
    // The number of records that next() will deliver; the report lays out its rows from it.
    virtual qint64 rowCount() const = 0;
    // Fills `values` (one per column) with the next record; false at the end.
    virtual bool next(std::vector<ReportValue>& values) = 0;
};

// The component whose data sets a template may use.
class ReportDataSource {
public:
    virtual ~ReportDataSource() = default;
    // The data set of that component name, or nullptr when there is none.
    virtual ReportDataSet* dataSet(const QString& name) = 0;
    // A named value the source works out itself, asked for only when a template uses it; empty
    // when the source knows no value of that name.
    virtual std::optional<ReportValue> value(const QString& name) {
        Q_UNUSED(name);
        return std::nullopt;
    }
    // Where the passes over the readings count while a report runs, and where a Cancel is
    // looked for; nullptr when nobody watches. A source over a few records in memory ignores it.
    virtual void setProgress(WorkProgress* progress) { Q_UNUSED(progress); }
};

// A tester page as the template report command sees it: its data sets, and its lamps query
// (m_lampsQuery) that the command opens for the run and closes afterwards.
class ReportPage : public ReportDataSource {
public:
    virtual void openLampsQuery() = 0;
    virtual void closeLampsQuery() = 0;
};

// Named values ("Current_Date", "ReportCaption"); names compare without regard to letter case.
struct CaseInsensitiveLess {
    bool operator()(const QString& a, const QString& b) const {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    }
};
using ReportValues = std::map<QString, ReportValue, CaseInsensitiveLess>;
