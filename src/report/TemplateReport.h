#pragma once

#include "report/ReportData.h"

#include <QString>

class WorkProgress;

// The report writer: a template from the program folder, filled with the data sets of a data
// source and with named values, saved under the output name. The template's own format (.xlsx
// package or .xls compound file) decides the engine and the format written.
class TemplateReport {
public:
    explicit TemplateReport(QString templateFolder) : m_templateFolder(std::move(templateFolder)) {}

    void setDataSource(ReportDataSource* source) { m_source = source; }
    ReportDataSource* dataSource() const { return m_source; }
    // A name without folder, looked up in the program folder.
    void setTemplateFile(const QString& name) { m_templateFile = name; }
    const QString& templateFile() const { return m_templateFile; }
    void setOutputFile(const QString& path) { m_outputFile = path; }
    const QString& outputFile() const { return m_outputFile; }
    void setValue(const QString& name, const ReportValue& value) { m_values[name] = value; }
    const ReportValues& values() const { return m_values; }

    // Fills the template and writes the output; throws KandeloError on any failure, in which
    // case no output file was written. With `progress`, the readings taken count on it and a
    // Cancel there ends the run by WorkCancelled, also with no output file written.
    void run(WorkProgress* progress = nullptr);

private:
    QString m_templateFolder;
    ReportDataSource* m_source = nullptr;
    QString m_templateFile;
    QString m_outputFile;
    ReportValues m_values;
};
