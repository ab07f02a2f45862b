#include "formats/WorkbookFormat.h"

#include "formats/XlsWorkbookSink.h"
#include "formats/XlsxWorkbookSink.h"
#include "util/KandeloError.h"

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

qint64 xlsBytesAtMost(qint64 rows, int columns) {
    // A row's record (20 bytes), one number record a value (18), the row's entry in its block's
    // index (2), and per block of 32 rows the index's head (8) and its entry in the sheet's (4).
    const double perRow = 20 + 18.0 * columns + 2 + 12.0 / 32;
    // The container spends 4 bytes of its allocation table on every 512-byte sector; the header
    // row of every sheet, the sheets' heads and tails and the lamps block stay under the margin.
    const double sheets = double(rows / perSheetRecordLimit(WorkbookFormat::Xls) + 1);
    return qint64(double(rows) * perRow * (1 + 4.0 / 512) + sheets * 4096 + 65536);
}

void requireFormatHolds(WorkbookFormat format, qint64 rows, int columns) {
    if (format != WorkbookFormat::Xls || xlsBytesAtMost(rows, columns) <= kXlsLargestFile)
        return;
    throw KandeloError(QStringLiteral("%1 readings are too many for an Excel 97-2003 workbook (.xls), "
                                      "which holds at most 2 GB. Export them as an Excel Workbook "
                                      "(.xlsx), or make a template report.")
                           .arg(rows));
}

std::unique_ptr<WorkbookSink> createWorkbookSink(WorkbookFormat format, const QString& targetPath) {
    if (format == WorkbookFormat::Xls)
        return std::make_unique<XlsWorkbookSink>(targetPath);
    return std::make_unique<XlsxWorkbookSink>(targetPath);
}
