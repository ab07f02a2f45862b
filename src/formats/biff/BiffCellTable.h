#pragma once

#include "formats/biff/BiffRecordBuffer.h"

#include <array>
#include <optional>
#include <vector>

namespace biff {

// The compact RK form of a number, when it holds the value exactly.
std::optional<uint32_t> encodeRk(double value);

// What the sheet's INDEX and DIMENSIONS records need to know about its cell table.
struct CellTableSummary {
    uint32_t firstRow = 0;
    uint32_t rowsEnd = 0; // last row + 1, 0 when empty
    uint16_t firstColumn = 0;
    uint16_t columnsEnd = 0; // last column + 1, 0 when empty
    // Position of every DBCELL record, counted from the start of the cell table.
    std::vector<uint32_t> dbCellOffsets;
    uint64_t size = 0;
};

// One row of a cell-table block: its ROW record's data and where its first cell record begins
// among the block's cell records.
struct BlockRow {
    std::array<uint8_t, 16> record{};
    size_t cellsOffset = 0;
};
constexpr int rowsPerBlock = 32;

// Writes a block of up to 32 rows: their ROW records, their cell records and the DBCELL record
// that indexes them. Returns the position of DBCELL.
uint64_t writeRowBlock(RecordBuffer& out, const std::vector<BlockRow>& rows,
                       const std::vector<uint8_t>& cells);

// Writes a sheet's cell table as rows arrive: blocks of up to 32 rows, each its ROW records, its
// cell records and a DBCELL record, streamed to a sink so that only one block is held in memory.
// Rows arrive in ascending order; the cells of a row in any column order (a later write to the
// same cell wins).
class CellTable {
public:
    explicit CellTable(ByteSink& sink) : m_sink(sink) {}

    void setNumber(int row, int column, double value);
    void setString(int row, int column, uint32_t sharedStringIndex);
    // Writes what is still held and returns the summary.
    CellTableSummary finish();

private:
    struct Cell {
        uint16_t column;
        bool isString;
        double number;
        uint32_t stringIndex;
        std::optional<uint32_t> rk;
    };
    struct RowEntry {
        uint16_t row;
        uint16_t firstColumn;
        uint16_t columnsEnd;
        size_t cellsOffset; // in m_cells
    };
    void place(int row, int column, const Cell& cell);
    void flushRow();
    void flushBlock();
    void writeCell(uint16_t row, const Cell& cell);
    void writeRkRun(uint16_t row, const Cell* first, size_t count);

    ByteSink& m_sink;
    RecordBuffer m_block;             // positions count from the start of the cell table
    RecordBuffer m_cells;             // cell records of the current block
    std::vector<RowEntry> m_rows;     // rows of the current block
    std::vector<Cell> m_rowCells;     // cells of the current row
    std::vector<Cell> m_orderedCells; // the same, one a column, in column order
    int m_row = -1;
    CellTableSummary m_summary;
};

} // namespace biff
