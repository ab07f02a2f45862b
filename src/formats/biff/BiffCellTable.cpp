/*
 * Turns numbers and shared-string indices into a BIFF8 sheet's cell records, one row at a time.
 * place gathers a row's cells, and a new row flushes the previous one. The flush keeps the last
 * write to each column, encodes numbers in RK form when that is exact, and groups neighbouring RK
 * cells. Rows collect into blocks of 32 by row number. Leaving a block writes its ROW, cell and
 * DBCELL records through m_block to the sink and records the DBCELL position. finish writes the
 * last row and block.
 */
#include "formats/biff/BiffCellTable.h"

#include "formats/biff/BiffRecordTypes.h"
#include "formats/biff/BiffStyleTable.h"
#include "util/KandeloError.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace biff {

namespace {

constexpr int rowRecordSize = 20;
constexpr double rkIntegerLimit = 536870912.0; // 2^29: RK integers have 30 bits

std::optional<uint32_t> encodeRkInteger(double value, uint32_t flags) {
    // Example: 5 becomes (5 << 2) | 2 = 22, where bit 1 marks an integer and bit 0 is the
    // divide-by-100 flag. 5.5 and 2^29 are refused.
    if (!(value >= -rkIntegerLimit && value < rkIntegerLimit) || value != std::floor(value))
        return std::nullopt;
    return (uint32_t(int32_t(value)) << 2) | 2u | flags;
}

std::optional<uint32_t> encodeRkFloat(double value, uint32_t flags) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // An RK keeps only the top 30 bits of the double, and its two lowest bits carry the flags, so
    // the low 34 bits must all be zero. Example: 1.5 is 0x3FF8000000000000 and becomes 0x3FF80000.
    if ((bits & 0x3FFFFFFFFull) != 0)
        return std::nullopt;
    return uint32_t(bits >> 32) | flags;
}

double decodeRk(uint32_t rk) {
    double value;
    if (rk & 2u) {
        value = double(int32_t(rk) >> 2);
    } else {
        const uint64_t bits = uint64_t(rk & ~3u) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    // Example: 495 has bit 1 set and decodes to the integer 123; bit 0 then makes it 1.23.
    return (rk & 1u) ? value / 100.0 : value;
}

} // namespace

std::optional<uint32_t> encodeRk(double value) {
    // Negative zero would pass the check below, since the integer form 0 reads back as 0.0, which
    // compares equal. It is therefore left to a NUMBER record, which keeps its sign.
    if (!std::isfinite(value) || (value == 0.0 && std::signbit(value)))
        return std::nullopt;
    // Candidates in order of preference; each is kept only if it reads back as the same double.
    for (std::optional<uint32_t> rk :
         {encodeRkInteger(value, 0), encodeRkFloat(value, 0), encodeRkInteger(std::round(value * 100.0), 1),
          encodeRkFloat(value * 100.0, 1)}) {
        if (rk && decodeRk(*rk) == value)
            return rk;
    }
    return std::nullopt;
}

void CellTable::place(int row, int column, const Cell& cell) {
    if (row < 0 || row >= maxRows || column < 0 || column >= maxColumns)
        throw KandeloError(
            QStringLiteral("A .xls sheet has no cell at row %1, column %2").arg(row + 1).arg(column + 1));
    if (row < m_row)
        throw KandeloError(QStringLiteral("Workbook rows must be written top down (row %1 after row %2)")
                               .arg(row + 1)
                               .arg(m_row + 1));
    // m_row starts at -1, so the first cell always starts a row. Cells in the current row just
    // collect.
    if (row != m_row) {
        flushRow();
        m_row = row;
    }
    m_rowCells.push_back(cell);
    m_rowCells.back().column = uint16_t(column);
}

void CellTable::setNumber(int row, int column, double value) {
    place(row, column, Cell{0, false, value, 0, std::nullopt});
}

void CellTable::setString(int row, int column, uint32_t sharedStringIndex) {
    place(row, column, Cell{0, true, 0.0, sharedStringIndex, std::nullopt});
}

void CellTable::writeCell(uint16_t row, const Cell& cell) {
    m_cells.begin(cell.isString ? record::LabelSst : cell.rk ? record::Rk : record::Number);
    m_cells.u16(row);
    m_cells.u16(cell.column);
    m_cells.u16(defaultCellXf);
    if (cell.isString)
        m_cells.u32(cell.stringIndex);
    else if (cell.rk)
        m_cells.u32(*cell.rk);
    else
        m_cells.f64(cell.number);
    m_cells.end();
}

// Neighbouring RK numbers share one MULRK record, as spreadsheet applications write them.
void CellTable::writeRkRun(uint16_t row, const Cell* first, size_t count) {
    m_cells.begin(record::MulRk);
    m_cells.u16(row);
    m_cells.u16(first->column);
    for (size_t i = 0; i < count; ++i) {
        m_cells.u16(defaultCellXf);
        m_cells.u32(*first[i].rk);
    }
    m_cells.u16(uint16_t(first->column + count - 1));
    m_cells.end();
}

void CellTable::flushRow() {
    if (m_rowCells.empty())
        return;
    // m_row is still the row being flushed. When it lies in a different 32-row block from the rows
    // held, that block is written first. Example: rows 0 to 31 are held and row 32 is flushed.
    if (!m_rows.empty() && m_rows.front().row / rowsPerBlock != m_row / rowsPerBlock)
        flushBlock();
    // Keep the last write of each column, in column order.
    std::stable_sort(m_rowCells.begin(), m_rowCells.end(),
                     [](const Cell& a, const Cell& b) { return a.column < b.column; });
    std::vector<Cell>& cells = m_orderedCells;
    cells.clear();
    // The stable sort keeps writes to one column in call order, so only the last of each group is
    // kept.
    for (size_t i = 0; i < m_rowCells.size(); ++i) {
        if (i + 1 < m_rowCells.size() && m_rowCells[i + 1].column == m_rowCells[i].column)
            continue;
        cells.push_back(m_rowCells[i]);
        if (!cells.back().isString)
            cells.back().rk = encodeRk(cells.back().number);
    }
    const auto row = uint16_t(m_row);
    // cellsOffset counts from the start of the block's cell records, because m_cells is reset for
    // each block.
    RowEntry entry{row, cells.front().column, uint16_t(cells.back().column + 1), m_cells.bytes().size()};
    for (size_t i = 0; i < cells.size();) {
        size_t run = 0;
        // A run needs consecutive columns that all have an RK. Example: RK cells at columns 2, 3
        // and 4 with a NUMBER at 5 give one MULRK and one NUMBER record.
        while (i + run < cells.size() && cells[i + run].rk && cells[i + run].column == cells[i].column + run)
            ++run;
        if (run >= 2) {
            writeRkRun(row, &cells[i], run);
            i += run;
        } else {
            writeCell(row, cells[i++]);
        }
    }
    m_rows.push_back(entry);
    m_rowCells.clear();

    // rowsEnd is 0 only before the first row, which sets the starting values. Rows ascend, so the
    // row flushed last sets rowsEnd.
    if (m_summary.rowsEnd == 0) {
        m_summary.firstRow = row;
        m_summary.firstColumn = entry.firstColumn;
    }
    m_summary.rowsEnd = uint32_t(row) + 1;
    m_summary.firstColumn = std::min(m_summary.firstColumn, entry.firstColumn);
    m_summary.columnsEnd = std::max(m_summary.columnsEnd, entry.columnsEnd);
}

uint64_t writeRowBlock(RecordBuffer& out, const std::vector<BlockRow>& rows,
                       const std::vector<uint8_t>& cells) {
    const uint64_t firstRowRecord = out.position();
    for (const BlockRow& row : rows) {
        out.begin(record::Row);
        out.raw(row.record.data(), row.record.size());
        out.end();
    }
    const uint64_t cellsStart = out.position();
    out.raw(cells.data(), cells.size());

    const uint64_t dbCell = out.position();
    out.begin(record::DbCell);
    // DBCELL's first field is the distance back from it to the first ROW record.
    out.u32(uint32_t(dbCell - firstRowRecord));
    // Each row's first cell, counted from the end of the first ROW record, then from the
    // previous row's first cell; a row without cells has none, written as 0.
    uint64_t previous = firstRowRecord + rowRecordSize;
    for (size_t i = 0; i < rows.size(); ++i) {
        const size_t cellsEnd = i + 1 < rows.size() ? rows[i + 1].cellsOffset : cells.size();
        if (cellsEnd == rows[i].cellsOffset) {
            out.u16(0);
            continue;
        }
        const uint64_t firstCell = cellsStart + rows[i].cellsOffset;
        out.u16(uint16_t(firstCell - previous));
        previous = firstCell;
    }
    out.end();
    return dbCell;
}

void CellTable::flushBlock() {
    if (m_rows.empty())
        return;
    std::vector<BlockRow> rows;
    for (const RowEntry& row : m_rows) {
        RecordBuffer record;
        // Eight 16-bit values fill the 16 data bytes of the ROW record exactly.
        record.u16(row.row);
        record.u16(row.firstColumn);
        record.u16(row.columnsEnd);
        record.u16(0x00FF); // default height
        record.u16(0);
        record.u16(0);
        record.u16(0x0100); // no outline, height follows the font
        record.u16(defaultCellXf);
        BlockRow entry;
        std::copy(record.bytes().begin(), record.bytes().end(), entry.record.begin());
        entry.cellsOffset = row.cellsOffset;
        rows.push_back(entry);
    }
    // m_block's base is the running position in the cell table, so the DBCELL position counts from
    // the table's start. Draining writes the block out and carries that count forward.
    m_summary.dbCellOffsets.push_back(uint32_t(writeRowBlock(m_block, rows, m_cells.bytes())));
    m_block.drainTo(m_sink);
    m_rows.clear();
    m_cells.reset(0);
}

CellTableSummary CellTable::finish() {
    // flushRow must come first: it adds the last row to m_rows, which flushBlock then writes.
    flushRow();
    flushBlock();
    m_summary.size = m_block.position();
    return m_summary;
}

} // namespace biff
