#include "report/TemplateReport.h"

#include "formats/TargetFile.h"
#include "report/XlsxReport.h"
#include "report/xls/XlsReport.h"
#include "util/KandeloError.h"
#include "util/WorkProgress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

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
    const TemplateFormat format = formatOf(path);
    if (format == TemplateFormat::Unknown)
        throw KandeloError(
            QStringLiteral("The report template %1 is no workbook").arg(QDir::toNativeSeparators(path)));
    m_source->setProgress(progress);
    const auto unwatched = qScopeGuard([&] { m_source->setProgress(nullptr); });
    // Written beside the target and moved over it only at the end, so that a Cancel up to the
    // last moment leaves the old file as it was.
    TargetFile target(m_outputFile);
    try {
        if (format == TemplateFormat::Package)
            XlsxReport::fill(path, target.temporaryPath(), *m_source, m_values);
        else
            XlsReport::fill(path, target.temporaryPath(), *m_source, m_values);
    } catch (const KandeloError& error) {
        // The operator chose the target; the temporary name beside it would only puzzle.
        throw KandeloError(errorMessage(error).replace(target.temporaryPath(), m_outputFile));
    }
    if (progress)
        progress->throwIfCancelled();
    target.commit();
}
