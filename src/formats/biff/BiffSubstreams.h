#pragma once

#include "formats/biff/BiffCellTable.h"
#include "formats/biff/BiffRecordBuffer.h"
#include "formats/biff/BiffSharedStrings.h"

#include <QStringList>
#include <vector>

namespace biff {

// BOF of a substream: 0x0005 workbook globals, 0x0010 worksheet.
void writeBof(RecordBuffer& out, uint16_t substreamType);
void writeEof(RecordBuffer& out);

// The workbook globals substream of an unformatted workbook with the given sheets, the sheet
// `activeSheet` shown. Returns the stream positions of the BOUNDSHEET fields that must receive
// each sheet's BOF position once the sheets are placed.
std::vector<uint64_t> writeWorkbookGlobals(RecordBuffer& out, const QStringList& sheetNames, int activeSheet,
                                           const SharedStrings& strings);

// A worksheet's records before its cell table, from BOF to DIMENSIONS, with the buffer at the
// sheet's BOF position. INDEX points at the cell table's DBCELL records, which follow the head.
void writeSheetHead(RecordBuffer& out, const CellTableSummary& cells);
// A worksheet's records after its cell table: the sheet window and EOF.
void writeSheetTail(RecordBuffer& out, bool active);

} // namespace biff
