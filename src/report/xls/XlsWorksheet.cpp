#include "report/xls/XlsWorksheet.h"

#include "formats/CellAddress.h"
#include "formats/biff/BiffCellTable.h"
#include "formats/biff/BiffRecordTypes.h"
#include "report/CellXml.h"
#include "report/xls/XlsFormula.h"
#include "report/xls/XlsSheetParts.h"
#include "util/KandeloError.h"

#include <algorithm>

namespace xls {

namespace {

constexpr size_t formulaTokensAt = 22; // FORMULA: cell, result, options, chain, size, tokens
constexpr uint16_t alwaysCalculate = 0x0001;
constexpr uint16_t sharedFormula = 0x0008;

bool isTableRecord(uint16_t type) {
    switch (type) {
    case biff::record::Row:
    case biff::record::DbCell:
    case biff::record::Number:
    case biff::record::Rk:
    case biff::record::MulRk:
    case biff::record::LabelSst:
    case type::Formula:
    case type::Blank:
    case type::Label:
    case type::BoolErr:
    case type::String:
    case type::MulBlank:
    case type::RString:
    case type::SharedFormula:
    case type::Array:
    case type::Table:
        return true;
    default:
        return false;
    }
}

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

std::array<uint8_t, 16> defaultRowRecord() {
    std::array<uint8_t, 16> record{};
    record[6] = 0xFF;  // default height
    record[13] = 0x01; // height follows the font
    record[14] = 0x0F; // default cell format
    return record;
}

} // namespace

// Collects the rows of the filled sheet, in ascending order, into blocks of 32 rows.
class Worksheet::TableWriter {
public:
    biff::RecordBuffer cells;

    void beginRow(uint16_t row, const std::array<uint8_t, 16>& record) {
        if (!m_rows.empty() && m_blockOf != row / biff::rowsPerBlock)
            flush();
        m_blockOf = row / biff::rowsPerBlock;
        biff::BlockRow entry{record, cells.bytes().size()};
        entry.record[0] = uint8_t(row);
        entry.record[1] = uint8_t(row >> 8);
        m_rows.push_back(entry);
        m_row = row;
        m_firstColumn = 0xFFFF;
        m_columnsEnd = 0;
        rowSpan[0] = std::min(rowSpan[0], uint32_t(row));
        rowSpan[1] = std::max(rowSpan[1], uint32_t(row) + 1);
    }
    void placed(uint16_t column) {
        m_firstColumn = std::min(m_firstColumn, column);
        m_columnsEnd = std::max<uint16_t>(m_columnsEnd, column + 1);
        dimensions[0] = std::min(dimensions[0], uint32_t(m_row));
        dimensions[1] = std::max(dimensions[1], uint32_t(m_row) + 1);
        dimensions[2] = std::min(dimensions[2], uint32_t(column));
        dimensions[3] = std::max(dimensions[3], uint32_t(column) + 1);
    }
    void endRow() {
        auto& record = m_rows.back().record;
        const bool hasCells = m_columnsEnd > 0;
        put(record, 2, hasCells ? m_firstColumn : 0);
        put(record, 4, hasCells ? m_columnsEnd : 0);
    }
    void flush() {
        if (m_rows.empty())
            return;
        dbCells.push_back(uint32_t(biff::writeRowBlock(table, m_rows, cells.bytes())));
        m_rows.clear();
        cells.reset(0);
    }

    biff::RecordBuffer table;
    std::vector<uint32_t> dbCells;
    std::array<uint32_t, 2> rowSpan{UINT32_MAX, 0};
    std::array<uint32_t, 4> dimensions{UINT32_MAX, 0, UINT32_MAX, 0};

private:
    static void put(std::array<uint8_t, 16>& record, size_t at, uint16_t value) {
        record[at] = uint8_t(value);
        record[at + 1] = uint8_t(value >> 8);
    }

    std::vector<biff::BlockRow> m_rows;
    int m_blockOf = -1;
    uint16_t m_row = 0;
    uint16_t m_firstColumn = 0xFFFF;
    uint16_t m_columnsEnd = 0;
};

Worksheet::Worksheet(std::string name, Substream substream) : m_name(std::move(name)) {
    auto& records = substream.records;
    const auto dimensions = std::find_if(records.begin(), records.end(),
                                         [](const Record& r) { return r.type == biff::record::Dimensions; });
    auto tableStart = dimensions != records.end()
                          ? dimensions + 1
                          : std::find_if(records.begin(), records.end(),
                                         [](const Record& r) { return isTableRecord(r.type); });
    auto tableEnd = std::find_if(tableStart, records.end(), [](const Record& r) {
        return !isTableRecord(r.type) && r.type != biff::record::Continue;
    });
    for (auto it = records.begin(); it != tableStart; ++it)
        if (it->type != biff::record::Index)
            m_head.push_back(std::move(*it));
    std::vector<Record> table(std::make_move_iterator(tableStart), std::make_move_iterator(tableEnd));
    m_tail.assign(std::make_move_iterator(tableEnd), std::make_move_iterator(records.end()));
    readCells(table);
}

void Worksheet::addCell(Cell cell, uint16_t row) {
    m_rows[row].cells.push_back(std::move(cell));
}

void Worksheet::readCells(std::vector<Record>& table) {
    std::vector<Record> shared;
    Cell* lastFormula = nullptr;
    for (Record& record : table) {
        const auto& data = record.data;
        if (data.size() < 4 && record.type != biff::record::Continue)
            continue;
        const uint16_t row = data.size() >= 2 ? get16(data, 0) : 0;
        switch (record.type) {
        case biff::record::Row:
            if (data.size() >= 16) {
                std::array<uint8_t, 16> copy{};
                std::copy_n(data.begin(), 16, copy.begin());
                m_rows[row].record = copy;
            }
            break;
        case biff::record::DbCell:
            break;
        case biff::record::MulRk:
        case type::MulBlank: {
            // Split into single cells, each keeping its own format.
            const bool numbers = record.type == biff::record::MulRk;
            const size_t step = numbers ? 6 : 2;
            const uint16_t first = get16(data, 2);
            for (size_t at = 4, column = first; at + step + 2 <= data.size(); at += step, ++column) {
                Cell cell{uint16_t(column), numbers ? biff::record::Rk : type::Blank, {}, {}, {}};
                cell.data = {uint8_t(row), uint8_t(row >> 8), uint8_t(column), uint8_t(column >> 8)};
                cell.data.insert(cell.data.end(), data.begin() + long(at), data.begin() + long(at + step));
                addCell(std::move(cell), row);
            }
            lastFormula = nullptr;
            break;
        }
        case type::String:
        case biff::record::Continue:
            if (lastFormula)
                lastFormula->followers.push_back(std::move(record));
            break;
        case type::SharedFormula:
            shared.push_back(std::move(record));
            break;
        case type::Array:
        case type::Table:
            throw KandeloError(
                QStringLiteral("The template sheet %1 has array formulas or data tables, which .xls "
                               "reports do not handle; use an .xlsx template")
                    .arg(q(m_name)));
        default: {
            addCell(Cell{get16(data, 2), record.type, std::move(record.data), {}, {}}, row);
            auto& cells = m_rows[row].cells;
            lastFormula = cells.back().type == type::Formula ? &cells.back() : nullptr;
            break;
        }
        }
    }
    expandSharedFormulas(shared);
}

void Worksheet::expandSharedFormulas(const std::vector<Record>& shared) {
    for (auto& [row, content] : m_rows)
        for (Cell& cell : content.cells) {
            if (cell.type != type::Formula || cell.data.size() < formulaTokensAt + 5 ||
                get16(cell.data, 20) != 5 || cell.data[formulaTokensAt] != 0x01)
                continue;
            const uint16_t hostRow = get16(cell.data, formulaTokensAt + 1);
            const uint16_t hostColumn = get16(cell.data, formulaTokensAt + 3);
            auto found = std::find_if(shared.begin(), shared.end(), [&](const Record& r) {
                return r.data.size() >= 10 && get16(r.data, 0) == hostRow && r.data[4] == hostColumn;
            });
            if (found == shared.end())
                throw KandeloError(
                    QStringLiteral("The template sheet %1 has a formula at %2 whose shared part is "
                                   "missing")
                        .arg(q(m_name), q(CellAddress::format(cell.column + 1, row + 1))));
            const uint16_t size = get16(found->data, 8);
            if (10u + size > found->data.size())
                throw KandeloError(
                    QStringLiteral("The template sheet %1 has a damaged shared formula").arg(q(m_name)));
            std::vector<uint8_t> tokens =
                sharedFormulaAt(std::span(found->data).subspan(10, size), row, cell.column);
            cell.data.resize(formulaTokensAt);
            put16(cell.data, 20, uint16_t(tokens.size()));
            put16(cell.data, 14, uint16_t(get16(cell.data, 14) & ~sharedFormula));
            cell.data.insert(cell.data.end(), tokens.begin(), tokens.end());
        }
}

void Worksheet::scan(const std::vector<SstString>& strings) {
    BlockFinder finder;
    m_scanned.name = m_name;
    for (auto& [row, content] : m_rows) {
        m_scanned.lastRow = std::max<std::int64_t>(m_scanned.lastRow, std::int64_t(row) + 1);
        for (Cell& cell : content.cells) {
            if (cell.type != biff::record::LabelSst || cell.data.size() < 10)
                continue;
            const uint32_t index = get32(cell.data, 6);
            if (index >= strings.size())
                throw KandeloError(QStringLiteral("The template sheet %1 refers to a missing text at %2")
                                       .arg(q(m_name), q(CellAddress::format(cell.column + 1, row + 1))));
            const QString& text = strings[index].text;
            if (!text.contains(QLatin1String("{{")))
                continue;
            TaggedText tagged = parseTags(text.toStdString());
            if (!tagged.hasTags())
                continue;
            finder.add(tagged, std::int64_t(row) + 1,
                       m_name + "!" + CellAddress::format(cell.column + 1, row + 1));
            cell.tagged = std::move(tagged);
        }
    }
    m_scanned.blocks = finder.blocks(m_name);
    m_scanned.tags = finder.tags();
}

void Worksheet::fill(SheetFill& fill) {
    const RowLayout* layout = fill.mover.layout(m_name);
    if (layout) {
        checkMovable(m_head, m_name);
        checkMovable(m_tail, m_name);
    }
    TableWriter table;
    for (auto it = m_rows.cbegin(); it != m_rows.cend();) {
        const std::int64_t row = std::int64_t(it->first) + 1;
        const RowBlock* block = layout ? layout->blockAt(row) : nullptr;
        if (!block) {
            writeRow(table, it->second, uint16_t((layout ? layout->startRow(row) : row) - 1), fill, Copy{});
            ++it;
            continue;
        }
        auto end = m_rows.upper_bound(uint16_t(block->last - 1));
        fillBlock(table, it, end, *block, fill);
        it = end;
    }
    table.flush();
    m_table = table.table.bytes();
    m_dbCells = table.dbCells;
    if (table.rowSpan[1] > 0)
        m_rowSpan = table.rowSpan;
    if (table.dimensions[1] > 0)
        m_dimensions = table.dimensions;
    moveTail(fill);
}

void Worksheet::fillBlock(TableWriter& table, std::map<uint16_t, Row>::const_iterator first,
                          std::map<uint16_t, Row>::const_iterator end, const RowBlock& block,
                          SheetFill& fill) const {
    const auto sheetBlock = std::find_if(m_scanned.blocks.begin(), m_scanned.blocks.end(),
                                         [&](const SheetBlock& b) { return b.first == block.first; });
    const DataSetBinding& binding = fill.bindings.at(bindingKey(sheetBlock->dataSet));
    const RowLayout& layout = *fill.mover.layout(m_name);
    std::vector<ReportValue> values(binding.columns.size());
    for (std::int64_t record = 0; record < block.copies(); ++record) {
        binding.readRecord(record, values);
        const Copy copy{&block, record, &binding, &values};
        for (auto it = first; it != end; ++it)
            writeRow(table, it->second,
                     uint16_t(layout.filledRow(block, std::int64_t(it->first) + 1, record) - 1), fill, copy);
    }
}

void Worksheet::writeRow(TableWriter& table, const Row& row, uint16_t outRow, SheetFill& fill,
                         const Copy& copy) const {
    table.beginRow(outRow, row.record ? *row.record : defaultRowRecord());
    biff::RecordBuffer& out = table.cells;
    for (const Cell& cell : row.cells) {
        if (cell.tagged) {
            writeTaggedCell(out, cell, outRow, fill, copy);
        } else if (cell.type == type::Formula && cell.data.size() >= formulaTokensAt) {
            writeFormula(out, cell, outRow, fill, copy);
        } else {
            if (cell.type == biff::record::LabelSst)
                fill.strings.reference();
            out.begin(cell.type);
            out.u16(outRow);
            out.raw(cell.data.data() + 2, cell.data.size() - 2);
            out.end();
        }
        table.placed(cell.column);
    }
    table.endRow();
}

void Worksheet::writeTaggedCell(biff::RecordBuffer& out, const Cell& cell, uint16_t outRow, SheetFill& fill,
                                const Copy& copy) const {
    const TaggedText& tagged = *cell.tagged;
    auto valueOf = [&](const TemplateTag& tag) -> ReportValue {
        if (!tag.isField()) {
            auto found = fill.values.find(q(tag.name));
            return found == fill.values.end() ? ReportValue{} : found->second;
        }
        const int column = copy.binding ? copy.binding->columnIndex(tag.name) : -1;
        return column >= 0 ? (*copy.values)[size_t(column)] : ReportValue{};
    };
    const uint16_t xf = get16(cell.data, 4);
    auto begin = [&](uint16_t type, uint16_t format) {
        out.begin(type);
        out.u16(outRow);
        out.u16(cell.column);
        out.u16(format);
    };
    auto number = [&](double value, uint16_t format) {
        if (auto rk = biff::encodeRk(value)) {
            begin(biff::record::Rk, format);
            out.u32(*rk);
        } else {
            begin(biff::record::Number, format);
            out.f64(value);
        }
        out.end();
    };
    if (tagged.isSingleTag()) {
        const ReportValue value = valueOf(tagged.tags[0]);
        if (const auto* real = std::get_if<double>(&value)) {
            number(*real, xf);
            return;
        }
        if (const auto* date = std::get_if<ReportDateTime>(&value)) {
            number(date->days, fill.globals.dateTimeXf(xf));
            return;
        }
        if (std::holds_alternative<std::monostate>(value)) {
            begin(type::Blank, xf);
            out.end();
            return;
        }
    }
    std::string text = tagged.literals[0];
    for (size_t i = 0; i < tagged.tags.size(); ++i)
        text += CellXml::textOf(valueOf(tagged.tags[i])) + tagged.literals[i + 1];
    begin(biff::record::LabelSst, xf);
    out.u32(fill.strings.add(QString::fromStdString(text)));
    out.end();
}

void Worksheet::writeFormula(biff::RecordBuffer& out, const Cell& cell, uint16_t outRow, SheetFill& fill,
                             const Copy& copy) const {
    const uint16_t size = get16(cell.data, 20);
    if (formulaTokensAt + size > cell.data.size())
        throw KandeloError(QStringLiteral("The template sheet %1 has a damaged formula").arg(q(m_name)));
    const QString where = q(m_name + "!" + CellAddress::format(cell.column + 1, outRow + 1));
    std::vector<uint8_t> tokens =
        moveReferences(std::span(cell.data).subspan(formulaTokensAt, size), fill.mover, m_name,
                       fill.sheetOfXti, ReferenceMover::Use{false, copy.block, copy.record}, where);
    out.begin(type::Formula);
    out.u16(outRow);
    out.raw(cell.data.data() + 2, 12); // column, format, cached result
    // The cached result belongs to the template's data: the application calculates anew.
    out.u16(uint16_t(get16(cell.data, 14) | alwaysCalculate));
    out.raw(cell.data.data() + 16, 4);
    out.u16(uint16_t(tokens.size()));
    out.raw(tokens.data(), tokens.size());
    out.raw(cell.data.data() + formulaTokensAt + size, cell.data.size() - formulaTokensAt - size);
    out.end();
    for (const Record& follower : cell.followers)
        writeRecord(out, follower);
}

void Worksheet::moveTail(SheetFill& fill) {
    if (const RowLayout* layout = fill.mover.layout(m_name)) {
        std::vector<Record> merges;
        std::vector<Record> rest;
        size_t mergesAt = SIZE_MAX;
        for (Record& record : m_tail) {
            if (record.type == type::MergeCells) {
                mergesAt = std::min(mergesAt, rest.size());
                merges.push_back(std::move(record));
            } else {
                rest.push_back(std::move(record));
            }
        }
        if (mergesAt != SIZE_MAX) {
            std::vector<Record> moved = moveMerges(merges, *layout);
            rest.insert(rest.begin() + long(mergesAt), std::make_move_iterator(moved.begin()),
                        std::make_move_iterator(moved.end()));
        }
        m_tail = std::move(rest);
        moveDrawingAnchors(m_tail, *layout);
    }
    moveChartSeries(m_tail, fill.mover, fill.sheetOfXti);
}

void Worksheet::write(biff::RecordBuffer& out) const {
    auto sizeOf = [](const Record& record) {
        return 4 + (record.type == biff::record::Dimensions ? 14 : record.data.size());
    };
    const uint64_t start = out.position();
    const uint64_t indexSize = 4 + 16 + 4 * m_dbCells.size();
    uint64_t position = start + sizeOf(m_head.front()) + indexSize;
    uint64_t columnWidths = 0;
    for (size_t i = 1; i < m_head.size(); ++i) {
        if (m_head[i].type == type::DefColWidth)
            columnWidths = position;
        position += sizeOf(m_head[i]);
    }
    const uint64_t tableStart = position;

    writeRecord(out, m_head.front()); // BOF
    out.begin(biff::record::Index);
    out.u32(0);
    out.u32(m_rowSpan[0]);
    out.u32(m_rowSpan[1]);
    out.u32(uint32_t(columnWidths));
    for (uint32_t dbCell : m_dbCells)
        out.u32(uint32_t(tableStart + dbCell));
    out.end();
    for (size_t i = 1; i < m_head.size(); ++i) {
        if (m_head[i].type != biff::record::Dimensions) {
            writeRecord(out, m_head[i]);
            continue;
        }
        out.begin(biff::record::Dimensions);
        out.u32(m_dimensions[0]);
        out.u32(m_dimensions[1]);
        out.u16(uint16_t(m_dimensions[2]));
        out.u16(uint16_t(m_dimensions[3]));
        out.u16(0);
        out.end();
    }
    out.raw(m_table.data(), m_table.size());
    for (const Record& record : m_tail)
        writeRecord(out, record);
}

} // namespace xls
