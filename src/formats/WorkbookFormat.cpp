#include "formats/WorkbookFormat.h"

#include "formats/XlsWorkbookSink.h"
#include "formats/XlsxWorkbookSink.h"

#include <QDir>
#include <QFileInfo>

int perSheetRecordLimit(WorkbookFormat format) {
    return format == WorkbookFormat::Xls ? 65535 : 1048575;
}

QString workbookExtension(WorkbookFormat format) {
    return format == WorkbookFormat::Xls ? QStringLiteral(".xls") : QStringLiteral(".xlsx");
}

namespace {

QString extensionOf(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot);
}

} // namespace

QString exportTargetPath(const QString& programFolder, const QString& dataFilePath, WorkbookFormat format) {
    const QString name = QFileInfo(dataFilePath).fileName();
    const QString stem = name.left(name.size() - extensionOf(name).size());
    return QDir(programFolder).filePath(QStringLiteral("XLS/") + stem + workbookExtension(format));
}

WorkbookFormat saveAsFormat(const QString& chosenPath) {
    const QString extension = extensionOf(QFileInfo(chosenPath).fileName());
    return extension.compare(QStringLiteral(".xls"), Qt::CaseInsensitive) == 0 ? WorkbookFormat::Xls
                                                                               : WorkbookFormat::Xlsx;
}

std::unique_ptr<WorkbookSink> createWorkbookSink(WorkbookFormat format, const QString& targetPath) {
    if (format == WorkbookFormat::Xls)
        return std::make_unique<XlsWorkbookSink>(targetPath);
    return std::make_unique<XlsxWorkbookSink>(targetPath);
}
