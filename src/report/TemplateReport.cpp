#include "report/TemplateReport.h"

#include "report/ProgressReportSource.h"
#include "report/XlsxReport.h"
#include "report/xls/XlsReport.h"
#include "util/KandeloError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace {

enum class TemplateFormat { Package, CompoundFile, Unknown };

TemplateFormat formatOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KandeloError(QStringLiteral("Cannot read the template %1: %2").arg(path, file.errorString()));
    QByteArray head = file.read(8);
    if (head.startsWith("PK\x03\x04"))
        return TemplateFormat::Package;
    if (head == QByteArray::fromHex("D0CF11E0A1B11AE1"))
        return TemplateFormat::CompoundFile;
    return TemplateFormat::Unknown;
}

} // namespace

void TemplateReport::run(WorkProgress* progress) {
    QString path = QDir(m_templateFolder).filePath(m_templateFile);
    if (!QFileInfo(path).isFile())
        throw KandeloError(
            QStringLiteral("Cannot find the report template %1").arg(QDir::toNativeSeparators(path)));
    if (!m_source)
        throw KandeloError(QStringLiteral("The report has no data source"));
    std::optional<ProgressReportSource> counted;
    if (progress)
        counted.emplace(*m_source, *progress);
    ReportDataSource& source = counted ? static_cast<ReportDataSource&>(*counted) : *m_source;
    switch (formatOf(path)) {
    case TemplateFormat::Package:
        XlsxReport::fill(path, m_outputFile, source, m_values);
        return;
    case TemplateFormat::CompoundFile:
        XlsReport::fill(path, m_outputFile, source, m_values);
        return;
    case TemplateFormat::Unknown:
        break;
    }
    throw KandeloError(
        QStringLiteral("The report template %1 is no workbook").arg(QDir::toNativeSeparators(path)));
}
