#pragma once

#include "formats/TargetFile.h"
#include "formats/WorkbookSink.h"

#include <QByteArray>

struct lxw_workbook;
struct lxw_worksheet;

// Office Open XML workbook through libxlsxwriter in constant-memory mode: each row goes to a
// temporary file as soon as the next row starts, so memory stays small for any number of rows.
// That mode drops cells written above the current row, which this writer refuses loudly instead.
class XlsxWorkbookSink : public WorkbookSink {
public:
    explicit XlsxWorkbookSink(const QString& targetPath);
    ~XlsxWorkbookSink() override;

    void setText(int row, int column, const QString& text) override;
    void setNumber(int row, int column, double value) override;
    void addSheet() override;
    void save() override;

private:
    void checkRow(int row);
    void check(int error) const;

    TargetFile m_target;
    QByteArray m_temporaryName;
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    int m_lastRow = 0;
};
