#include "formats/biff/BiffSubstreams.h"

#include "formats/biff/BiffRecordTypes.h"
#include "formats/biff/BiffStyleTable.h"

namespace biff {

namespace {

void writeU16Record(RecordBuffer& out, uint16_t type, uint16_t value) {
    out.begin(type);
    out.u16(value);
    out.end();
}

void writeWorkbookWindow(RecordBuffer& out, int activeSheet) {
    out.begin(record::WorkbookWindow);
    out.u16(0x0168); // window position and size in twips
    out.u16(0x001E);
    out.u16(0x3A5C);
    out.u16(0x23BE);
    out.u16(0x0038); // horizontal and vertical scroll bars, sheet tabs
    out.u16(uint16_t(activeSheet));
    out.u16(0);      // first tab shown
    out.u16(1);      // one selected tab
    out.u16(0x0258); // tab bar width ratio
    out.end();
}

uint64_t writeBoundSheet(RecordBuffer& out, const QString& name) {
    out.begin(record::BoundSheet);
    const uint64_t offsetField = out.position();
    out.u32(0);
    out.u16(0); // visible worksheet
    out.unicodeString(name, true);
    out.end();
    return offsetField;
}

} // namespace

void writeBof(RecordBuffer& out, uint16_t substreamType) {
    out.begin(record::Bof);
    out.u16(0x0600); // BIFF8
    out.u16(substreamType);
    out.u16(0x0DBB); // build and year of the writing application's file format
    out.u16(0x07CC);
    out.u32(0x00000041); // file history: written on Windows, last edited by a BIFF8 writer
    out.u32(0x00000006); // lowest BIFF version that can read all records
    out.end();
}

void writeEof(RecordBuffer& out) {
    out.begin(record::Eof);
    out.end();
}

std::vector<uint64_t> writeWorkbookGlobals(RecordBuffer& out, const QStringList& sheetNames, int activeSheet,
                                           const SharedStrings& strings) {
    writeBof(out, 0x0005);
    writeU16Record(out, record::CodePage, 1200); // UTF-16
    writeWorkbookWindow(out, activeSheet);
    writeU16Record(out, record::DateMode, 0); // 1900 date system
    writeU16Record(out, record::Precision, 1);
    writeU16Record(out, record::BookBool, 0);
    writeDefaultStyleTable(out);
    std::vector<uint64_t> offsetFields;
    for (const QString& name : sheetNames)
        offsetFields.push_back(writeBoundSheet(out, name));
    out.begin(record::Country);
    out.u16(1); // user interface: United States
    out.u16(1); // system settings
    out.end();
    strings.write(out);
    writeEof(out);
    return offsetFields;
}

void writeSheetHead(RecordBuffer& out, const CellTableSummary& cells) {
    writeBof(out, 0x0010);
    out.begin(record::Index);
    out.u32(0);
    out.u32(cells.firstRow);
    out.u32(cells.rowsEnd);
    const uint64_t defColWidthField = out.position();
    out.u32(0);
    const uint64_t dbCellFields = out.position();
    for (size_t i = 0; i < cells.dbCellOffsets.size(); ++i)
        out.u32(0);
    out.end();

    writeU16Record(out, record::CalcMode, 1); // automatic
    writeU16Record(out, record::CalcCount, 100);
    writeU16Record(out, record::RefMode, 1); // "A1" references
    writeU16Record(out, record::Iteration, 0);
    out.begin(record::Delta);
    out.f64(0.001);
    out.end();
    writeU16Record(out, record::SaveRecalc, 1);
    writeU16Record(out, record::PrintHeaders, 0);
    writeU16Record(out, record::PrintGridLines, 0);
    writeU16Record(out, record::GridSet, 1);
    out.begin(record::Guts);
    for (int i = 0; i < 4; ++i)
        out.u16(0);
    out.end();
    out.begin(record::DefaultRowHeight);
    out.u16(0);
    out.u16(0x00FF);
    out.end();
    writeU16Record(out, record::WsBool, 0x04C1);
    out.patchU32(defColWidthField, uint32_t(out.position()));
    writeU16Record(out, record::DefColWidth, 8);

    out.begin(record::Dimensions);
    out.u32(cells.firstRow);
    out.u32(cells.rowsEnd);
    out.u16(cells.firstColumn);
    out.u16(cells.columnsEnd);
    out.u16(0);
    out.end();

    const uint64_t cellTableStart = out.position();
    for (size_t i = 0; i < cells.dbCellOffsets.size(); ++i)
        out.patchU32(dbCellFields + 4 * i, uint32_t(cellTableStart + cells.dbCellOffsets[i]));
}

void writeSheetTail(RecordBuffer& out, bool active) {
    out.begin(record::Window2);
    // Grid lines, headers, zeros, default header colour, outline symbols; the active sheet is
    // also selected and shown.
    out.u16(active ? 0x06B6 : 0x00B6);
    out.u16(0);  // top row
    out.u16(0);  // left column
    out.u16(64); // grid line colour: automatic
    out.u16(0);
    out.u16(0); // zoom levels: default
    out.u16(0);
    out.u16(0);
    out.u16(0);
    out.end();
    writeEof(out);
}

} // namespace biff
