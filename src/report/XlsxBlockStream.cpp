/*
 * Serves a filled sheet's XML in bounded pieces. XlsxSheetStream keeps an ordered list of parts,
 * each either literal text or a generator, and read copies bytes out of a buffer that refill loads
 * from the current part. A text part is handed over whole. A generator appends about kChunk bytes
 * of rows or merged ranges per call until it returns false, and then the next part starts.
 * RowsGenerator walks the block's records in order and writes every template row once per record,
 * shifted down by the block height; MergesGenerator repeats the block's merged ranges the same
 * way. Blocks, layout and mover are held by reference and must outlive the stream.
 */
#include "report/XlsxBlockStream.h"

#include "formats/CellAddress.h"
#include "report/CellXml.h"
#include "util/KandeloError.h"

#include <algorithm>
#include <cstring>

class BlockGenerator {
public:
    virtual ~BlockGenerator() = default;
    // Appends the next piece to `out`; false when there is nothing left.
    virtual bool produce(std::string& out) = 0;
};

namespace {

// A generator stops adding records once the buffer reaches this size, so one buffer holds at most
// this much plus one record's rows or merges.
constexpr std::size_t kChunk = 256 * 1024;

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

class RowsGenerator final : public BlockGenerator {
public:
    RowsGenerator(const BlockTemplate& block, const RowLayout& layout, const ReferenceMover& mover,
                  std::string sheet)
        : m_block(block), m_layout(layout), m_mover(mover), m_sheet(std::move(sheet)) {
        m_values.resize(block.binding->columns.size());
    }

    bool produce(std::string& out) override {
        // Once every announced copy is written, one more next() call checks that the data set is
        // really exhausted. An extra record throws rather than being silently dropped.
        // m_checkedEnd limits the check to the first call after the end.
        if (m_record >= m_block.rows.copies()) {
            if (!m_checkedEnd) {
                m_checkedEnd = true;
                if (m_block.binding->dataSet->next(m_values))
                    throw KandeloError(
                        QStringLiteral("The data set %1 delivered more records than the %2 it announced")
                            .arg(q(m_block.binding->name))
                            .arg(m_block.binding->records));
            }
            return false;
        }
        // refill clears the buffer before calling, so out starts empty and each call that returns
        // true adds at least one record.
        while (m_record < m_block.rows.copies() && out.size() < kChunk)
            appendRecord(out);
        return true;
    }

private:
    void appendRecord(std::string& out) {
        // The binding gets the record index and the value vector that Field and Text cells below
        // read by column.
        m_block.binding->readRecord(m_record, m_values);
        for (const auto& row : m_block.templates) {
            // The row number is the row's moved start plus one block height per earlier record.
            // For example, a template row laid out at 12, a block height of 3 and record 2 give
            // row 18.
            std::string number =
                std::to_string(m_layout.startRow(row.row) + m_record * m_block.rows.height());
            out += "<row r=\"";
            out += number;
            out += '"';
            out += row.attributes;
            out += '>';
            for (const auto& cell : row.cells)
                appendCell(out, cell, number);
            out += "</row>";
        }
        ++m_record;
    }

    void appendCell(std::string& out, const CellTemplate& cell, const std::string& row) {
        out += "<c r=\"";
        out += cell.column;
        out += row;
        out += '"';
        switch (cell.kind) {
        // tail already holds the cell's attributes, value and closing tag, serialized without r,
        // so nothing more is appended.
        case CellTemplate::Kind::Copy:
            out += cell.tail;
            return;
        case CellTemplate::Kind::Field:
            out += cell.head;
            CellXml::appendValueAndClose(out, m_values[static_cast<std::size_t>(cell.field)]);
            return;
        // pieces is laid out as literal0, then per tag its named-value text (empty for a field)
        // and the literal after it. For "A {{T.X}} b {{Cap}}" this gives pieces ["A ", "", " b ",
        // <Cap text>, ""] and fields [column of X, -1].
        case CellTemplate::Kind::Text: {
            std::string text = cell.pieces[0];
            for (std::size_t i = 0; i < cell.fields.size(); ++i) {
                text += cell.fields[i] >= 0
                            ? CellXml::textOf(m_values[static_cast<std::size_t>(cell.fields[i])])
                            : cell.pieces[1 + 2 * i];
                text += cell.pieces[2 + 2 * i];
            }
            out += cell.head;
            CellXml::appendValueAndClose(out, QString::fromStdString(text));
            return;
        }
        // The first copy's formula is moved by the mover for this record's copy. No cached value
        // is written.
        case CellTemplate::Kind::Formula:
            out += cell.head;
            out += "><f>";
            CellXml::appendEscaped(out, m_mover.inCopy(cell.formula, m_sheet, m_block.rows, m_record));
            out += "</f></c>";
            return;
        }
    }

    const BlockTemplate& m_block;
    const RowLayout& m_layout;
    const ReferenceMover& m_mover;
    std::string m_sheet;
    std::vector<ReportValue> m_values;
    // The index of the next record to write, from 0 up to copies().
    std::int64_t m_record = 0;
    bool m_checkedEnd = false;
};

class MergesGenerator final : public BlockGenerator {
public:
    MergesGenerator(const BlockTemplate& block, const RowLayout& layout) : m_block(block), m_layout(layout) {}

    bool produce(std::string& out) override {
        if (m_record >= m_block.rows.copies())
            return false;
        for (; m_record < m_block.rows.copies() && out.size() < kChunk; ++m_record) {
            std::int64_t offset = m_record * m_block.rows.height();
            for (const auto& merge : m_block.merges) {
                out += "<mergeCell ref=\"";
                out += CellAddress::format(merge.firstColumn, m_layout.startRow(merge.firstRow) + offset);
                out += ':';
                out += CellAddress::format(merge.lastColumn, m_layout.startRow(merge.lastRow) + offset);
                out += "\"/>";
            }
        }
        return true;
    }

private:
    const BlockTemplate& m_block;
    const RowLayout& m_layout;
    std::int64_t m_record = 0;
};

} // namespace

XlsxSheetStream::XlsxSheetStream() = default;
XlsxSheetStream::~XlsxSheetStream() = default;

void XlsxSheetStream::addText(std::string text) {
    m_parts.emplace_back(std::move(text));
}

void XlsxSheetStream::addRows(const BlockTemplate& block, const RowLayout& layout,
                              const ReferenceMover& mover, std::string sheet) {
    m_parts.emplace_back(std::make_unique<RowsGenerator>(block, layout, mover, std::move(sheet)));
}

void XlsxSheetStream::addMerges(const BlockTemplate& block, const RowLayout& layout) {
    m_parts.emplace_back(std::make_unique<MergesGenerator>(block, layout));
}

// Fills up to size bytes and returns fewer only when every part is used up, 0 at the end.
std::size_t XlsxSheetStream::read(char* out, std::size_t size) {
    std::size_t written = 0;
    while (written < size) {
        if (m_position == m_buffer.size()) {
            m_buffer.clear();
            m_position = 0;
            // A false refill means no part has anything left.
            if (!refill())
                break;
            continue;
        }
        std::size_t n = std::min(size - written, m_buffer.size() - m_position);
        std::memcpy(out + written, m_buffer.data() + m_position, n);
        written += n;
        m_position += n;
    }
    return written;
}

bool XlsxSheetStream::refill() {
    while (m_part < m_parts.size()) {
        auto& part = m_parts[m_part];
        // The swap hands over the text without copying. The part keeps the cleared buffer, so each
        // text part is served once.
        if (auto* text = std::get_if<std::string>(&part)) {
            m_buffer.swap(*text);
            ++m_part;
            return true;
        }
        // A generator stays the current part while it keeps returning true.
        if (std::get<std::unique_ptr<BlockGenerator>>(part)->produce(m_buffer))
            return true;
        ++m_part;
    }
    return false;
}
