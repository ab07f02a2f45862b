#pragma once

#include "formats/TargetFile.h"
#include "formats/TemporaryStorage.h"
#include "formats/WorkbookSink.h"
#include "formats/biff/BiffCellTable.h"
#include "formats/biff/BiffSharedStrings.h"

#include <memory>
#include <vector>

// Excel 97-2003 workbook (BIFF8 in an OLE2 compound file). Each sheet's cell table streams to a
// temporary file while the cells arrive; saving writes the workbook globals, then every sheet
// around its cell table, into the container. Memory holds one row block and the shared strings.
class XlsWorkbookSink : public WorkbookSink {
public:
    explicit XlsWorkbookSink(const QString& targetPath);
    ~XlsWorkbookSink() override;

    void setText(int row, int column, const QString& text) override;
    void setNumber(int row, int column, double value) override;
    void addSheet() override;
    void save() override;

private:
    struct Sheet {
        uint64_t cellTableOffset; // in the temporary storage
        biff::CellTableSummary cells;
    };
    void finishSheet();
    void assemble(biff::ByteSink& stream);

    TargetFile m_target;
    TemporaryStorage m_cellTables;
    biff::SharedStrings m_strings;
    std::vector<Sheet> m_sheets;
    std::unique_ptr<biff::CellTable> m_current;
    uint64_t m_currentOffset = 0;
};
