#include "report/xls/XlsSheetParts.h"

#include "formats/biff/BiffRecordTypes.h"
#include "util/KandeloError.h"

#include <algorithm>

namespace xls {

namespace {

constexpr size_t mergesPerRecord = 1026;
constexpr uint16_t clientAnchor = 0xF010;

struct Unmovable {
    uint16_t type;
    const char* what;
};
constexpr Unmovable kUnmovable[] = {
    {0x001C, "comments"},
    {0x01B8, "hyperlinks"},
    {0x01B0, "conditional formats"},
    {0x0879, "conditional formats"},
    {0x01B2, "data validation"},
    {0x001B, "page breaks"},
};

bool isCachedCell(uint16_t type) {
    switch (type) {
    case biff::record::Number:
    case biff::record::Rk:
    case biff::record::MulRk:
    case biff::record::LabelSst:
    case type::Label:
    case type::Blank:
    case type::MulBlank:
    case type::BoolErr:
        return true;
    default:
        return false;
    }
}

// Calls `visit` for the records of the sheet itself, leaving out those of embedded charts. A
// list of records may start with the sheet's own BOF or not.
template <typename Records, typename Visit> void forSheetRecords(Records& records, Visit visit) {
    int nested = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].type == biff::record::Bof && i > 0) {
            ++nested;
        } else if (nested > 0) {
            if (records[i].type == biff::record::Eof)
                --nested;
        } else {
            visit(records[i]);
        }
    }
}

// Row of a template row (0-based) after the filled blocks above it.
uint16_t movedRow(const RowLayout& layout, uint16_t row) {
    return uint16_t(layout.startRow(std::int64_t(row) + 1) - 1);
}

} // namespace

void checkMovable(const std::vector<Record>& records, const std::string& sheet) {
    forSheetRecords(records, [&](const Record& record) {
        for (const Unmovable& unmovable : kUnmovable)
            if (record.type == unmovable.type)
                throw KandeloError(
                    QStringLiteral("The template sheet %1 has %2, which .xls reports cannot move "
                                   "with the filled rows; remove them or use an .xlsx template")
                        .arg(QString::fromStdString(sheet), QLatin1String(unmovable.what)));
    });
}

std::vector<Record> moveMerges(const std::vector<Record>& records, const RowLayout& layout) {
    std::vector<std::array<uint16_t, 4>> merges; // first row, last row, first column, last column
    for (const Record& record : records) {
        const uint16_t count = record.data.size() >= 2 ? get16(record.data, 0) : 0;
        for (size_t i = 0; i < count && 2 + i * 8 + 8 <= record.data.size(); ++i) {
            const size_t at = 2 + i * 8;
            const uint16_t first = get16(record.data, at), last = get16(record.data, at + 2);
            const uint16_t firstColumn = get16(record.data, at + 4), lastColumn = get16(record.data, at + 6);
            const RowBlock* block = layout.blockAt(std::int64_t(first) + 1);
            if (block && std::int64_t(last) + 1 <= block->last) {
                for (std::int64_t copy = 0; copy < block->copies(); ++copy)
                    merges.push_back({uint16_t(layout.filledRow(*block, first + 1, copy) - 1),
                                      uint16_t(layout.filledRow(*block, last + 1, copy) - 1), firstColumn,
                                      lastColumn});
            } else {
                merges.push_back({movedRow(layout, first),
                                  uint16_t(layout.endRow(std::int64_t(last) + 1) - 1), firstColumn,
                                  lastColumn});
            }
        }
    }
    std::vector<Record> out;
    for (size_t from = 0; from < merges.size(); from += mergesPerRecord) {
        const size_t count = std::min(mergesPerRecord, merges.size() - from);
        Record record{type::MergeCells, std::vector<uint8_t>(2 + count * 8), 0};
        put16(record.data, 0, uint16_t(count));
        for (size_t i = 0; i < count; ++i)
            for (size_t field = 0; field < 4; ++field)
                put16(record.data, 2 + i * 8 + field * 2, merges[from + i][field]);
        out.push_back(std::move(record));
    }
    return out;
}

void moveDrawingAnchors(std::vector<Record>& records, const RowLayout& layout) {
    // The drawing records of the sheet form one stream of drawing records; an anchor lies
    // within one of them.
    std::vector<Record*> drawings;
    forSheetRecords(records, [&](Record& record) {
        if (record.type == type::Drawing)
            drawings.push_back(&record);
    });
    std::vector<uint8_t> stream;
    for (const Record* drawing : drawings)
        stream.insert(stream.end(), drawing->data.begin(), drawing->data.end());
    for (size_t at = 0; at + 8 <= stream.size();) {
        const uint16_t version = get16(stream, at) & 0x000F;
        const uint16_t recordType = get16(stream, at + 2);
        const uint32_t size = get32(stream, at + 4);
        if (version == 0x000F) { // a container: its records follow
            at += 8;
            continue;
        }
        if (recordType == clientAnchor && size >= 18 && at + 8 + 18 <= stream.size()) {
            put16(stream, at + 8 + 6, movedRow(layout, get16(stream, at + 8 + 6)));
            put16(stream, at + 8 + 14, movedRow(layout, get16(stream, at + 8 + 14)));
        }
        at += 8 + size;
    }
    size_t from = 0;
    for (Record* drawing : drawings) {
        std::copy(stream.begin() + long(from), stream.begin() + long(from + drawing->data.size()),
                  drawing->data.begin());
        from += drawing->data.size();
    }
}

void moveChartSeries(std::vector<Record>& records, const ReferenceMover& mover,
                     const SheetOfXti& sheetOfXti) {
    size_t chartStart = 0;
    Record* series = nullptr;
    bool moved = false;
    int depth = 0;
    std::vector<bool> drop(records.size(), false);
    for (size_t i = 0; i < records.size(); ++i) {
        Record& record = records[i];
        if (record.type == biff::record::Bof) {
            if (++depth == 1 || bofKind(record) == 0x0020) {
                chartStart = i;
                moved = false;
            }
        } else if (record.type == biff::record::Eof) {
            if (moved) // cached points of the chart's series, now stale
                for (size_t j = chartStart; j < i; ++j)
                    drop[j] = isCachedCell(records[j].type);
            moved = false;
            --depth;
        } else if (record.type == type::Series && record.data.size() >= 12) {
            series = &record;
        } else if (record.type == type::LinkedData && record.data.size() >= 8 && record.data[1] == 2) {
            const uint16_t size = get16(record.data, 6);
            if (8u + size > record.data.size())
                throw KandeloError(QStringLiteral("The template has a damaged chart series"));
            std::span<const uint8_t> formula = std::span(record.data).subspan(8, size);
            std::vector<uint8_t> rewritten =
                moveReferences(formula, mover, std::string(), sheetOfXti,
                               ReferenceMover::Use{true, nullptr, 0}, QStringLiteral("a chart series"));
            if (!std::equal(rewritten.begin(), rewritten.end(), formula.begin(), formula.end())) {
                std::vector<uint8_t> data(record.data.begin(), record.data.begin() + 6);
                data.push_back(uint8_t(rewritten.size()));
                data.push_back(uint8_t(rewritten.size() >> 8));
                data.insert(data.end(), rewritten.begin(), rewritten.end());
                data.insert(data.end(), record.data.begin() + 8 + size, record.data.end());
                record.data = std::move(data);
                moved = true;
            }
            // Point counts: categories, values, bubble sizes.
            const size_t countAt = record.data[0] == 1   ? 6
                                   : record.data[0] == 2 ? 4
                                   : record.data[0] == 3 ? 10
                                                         : 0;
            if (series && countAt) {
                const std::int64_t cells =
                    cellsCovered(std::span(record.data).subspan(8, get16(record.data, 6)));
                put16(series->data, countAt, uint16_t(std::min<std::int64_t>(cells, 0xFFFF)));
            }
        }
    }
    size_t kept = 0;
    for (size_t i = 0; i < records.size(); ++i)
        if (!drop[i]) {
            if (kept != i)
                records[kept] = std::move(records[i]);
            ++kept;
        }
    records.resize(kept);
}

} // namespace xls
