/*
 * Writes through libxlsxwriter in constant-memory mode to the TargetFile's temporary path, turning
 * every failing result code into a KandeloError. m_lastRow refuses a row above the last one
 * written on the current sheet. save closes the workbook, which writes the file, and only then
 * commits it over the target.
 */
#include "formats/XlsxWorkbookSink.h"

#include "util/KandeloError.h"

#include <QFile>
#include <cerrno>
#include <xlsxwriter.h>

XlsxWorkbookSink::XlsxWorkbookSink(const QString& targetPath)
    : m_target(targetPath), m_temporaryName(QFile::encodeName(m_target.temporaryPath())) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    m_workbook = workbook_new_opt(m_temporaryName.constData(), &options);
    if (!m_workbook)
        throw KandeloError(cannotWriteMessage(targetPath, ENOMEM));
    addSheet();
}

XlsxWorkbookSink::~XlsxWorkbookSink() {
    if (!m_workbook)
        return;
    // Not saved: drop the workbook and its row files without writing anything.
    lxw_workbook_free(m_workbook);
}

void XlsxWorkbookSink::check(int error) const {
    if (error != LXW_NO_ERROR)
        throw KandeloError(
            QStringLiteral("Cannot write the workbook %1: %2")
                .arg(m_target.targetPath(), QString::fromUtf8(lxw_strerror(lxw_error(error)))));
}

void XlsxWorkbookSink::checkRow(int row) {
    // Writing the same row again is allowed; only a row above the last one is refused.
    if (row < m_lastRow)
        throw KandeloError(QStringLiteral("Workbook rows must be written top down (row %1 after row %2)")
                               .arg(row + 1)
                               .arg(m_lastRow + 1));
    m_lastRow = row;
}

void XlsxWorkbookSink::setText(int row, int column, const QString& text) {
    checkRow(row);
    if (text.isEmpty())
        return;
    check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), text.toUtf8().constData(),
                                 nullptr));
}

void XlsxWorkbookSink::setNumber(int row, int column, double value) {
    checkRow(row);
    check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, nullptr));
}

void XlsxWorkbookSink::addSheet() {
    // Only the active sheet stays selected: several selected tabs would open as a group.
    if (m_sheet)
        m_sheet->selected = 0;
    m_sheet = workbook_add_worksheet(m_workbook, nullptr);
    if (!m_sheet)
        throw KandeloError(
            QStringLiteral("Cannot add a sheet to the workbook %1").arg(m_target.targetPath()));
    worksheet_activate(m_sheet);
    // Each new sheet starts its own top-down order from row 0.
    m_lastRow = 0;
}

void XlsxWorkbookSink::save() {
    lxw_workbook* workbook = m_workbook;
    // The member is cleared before workbook_close, which frees the workbook even when it fails, so
    // the destructor never frees it again.
    m_workbook = nullptr;
    const lxw_error error = workbook_close(workbook);
    // These two errors come from the system failing to create a file, so errno carries the reason.
    if (error == LXW_ERROR_CREATING_XLSX_FILE || error == LXW_ERROR_CREATING_TMPFILE)
        throw KandeloError(cannotWriteMessage(m_target.targetPath(), errno));
    check(error);
    // The target is replaced only after a clean close; a failed close throws first and leaves the
    // old target untouched.
    m_target.commit();
}
