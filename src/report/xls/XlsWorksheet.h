#pragma once

#include "formats/biff/BiffRecordBuffer.h"
#include "formats/biff/BiffSharedStrings.h"
#include "report/TemplateBinding.h"
#include "report/xls/BiffRecords.h"
#include "report/xls/XlsGlobals.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace xls {

struct SheetFill {
    const ReportValues& values;
    DataSetBindings& bindings;
    const ReferenceMover& mover;
    WorkbookGlobals& globals;
    SheetOfXti sheetOfXti;
    biff::SharedStrings& strings;
};

// A worksheet substream of a template: its tags, its repeated blocks, and its filled form.
class Worksheet {
public:
    Worksheet(std::string name, Substream substream);

    // Reads the cells and finds the tags; throws on a template mistake.
    void scan(const std::vector<SstString>& strings);
    const ScannedSheet& scanned() const { return m_scanned; }

    // Builds the filled cell table and the moved parts after it.
    void fill(SheetFill& fill);
    // Writes the filled sheet at the buffer's position.
    void write(biff::RecordBuffer& out) const;

private:
    struct Cell {
        uint16_t column = 0;
        uint16_t type = 0;
        std::vector<uint8_t> data; // the whole record's data, row and column included
        std::vector<Record> followers;
        std::optional<TaggedText> tagged;
    };
    struct Row {
        std::optional<std::array<uint8_t, 16>> record;
        std::vector<Cell> cells;
    };
    class TableWriter;

    void readCells(std::vector<Record>& table);
    void addCell(Cell cell, uint16_t row);
    void expandSharedFormulas(const std::vector<Record>& shared);
    // One template row at `outRow`; in a block's copy for `record` with that record's values.
    struct Copy {
        const RowBlock* block = nullptr;
        std::int64_t record = 0;
        const DataSetBinding* binding = nullptr;
        const std::vector<ReportValue>* values = nullptr;
    };
    void writeRow(TableWriter& table, const Row& row, uint16_t outRow, SheetFill& fill,
                  const Copy& copy) const;
    void writeTaggedCell(biff::RecordBuffer& out, const Cell& cell, uint16_t outRow, SheetFill& fill,
                         const Copy& copy) const;
    void writeFormula(biff::RecordBuffer& out, const Cell& cell, uint16_t outRow, SheetFill& fill,
                      const Copy& copy) const;
    void fillBlock(TableWriter& table, std::map<uint16_t, Row>::const_iterator first,
                   std::map<uint16_t, Row>::const_iterator end, const RowBlock& block, SheetFill& fill) const;
    void moveTail(SheetFill& fill);

    std::string m_name;
    std::vector<Record> m_head; // BOF to the cell table, INDEX left out
    std::map<uint16_t, Row> m_rows;
    std::vector<Record> m_tail; // after the cell table
    ScannedSheet m_scanned;

    // The filled form.
    std::vector<uint8_t> m_table;        // positions count from the table's start
    std::vector<uint32_t> m_dbCells;     // the same
    std::array<uint32_t, 2> m_rowSpan{}; // first row, last row + 1 (of ROW records)
    std::array<uint32_t, 4> m_dimensions{};
};

} // namespace xls
