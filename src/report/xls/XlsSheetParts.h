#pragma once

#include "report/ReferenceMover.h"
#include "report/xls/BiffRecords.h"
#include "report/xls/XlsFormula.h"

#include <string>
#include <vector>

// The parts of a worksheet substream around its cells that follow the filled rows.
namespace xls {

// Refuses records whose rows this engine does not move (comments, hyperlinks, conditional
// formats, validations, page breaks) on a sheet whose rows move: they would point at wrong rows.
void checkMovable(const std::vector<Record>& records, const std::string& sheet);

// MERGECELLS: merges inside a repeated block are copied for every record, the others move.
std::vector<Record> moveMerges(const std::vector<Record>& records, const RowLayout& layout);

// Pictures and chart frames: the rows of their anchors move with the rows below a block.
void moveDrawingAnchors(std::vector<Record>& records, const RowLayout& layout);

// Chart substreams among `records`: series ranges follow the filled rows, their point counts
// follow the ranges, and the cached points of a chart whose series moved are dropped.
void moveChartSeries(std::vector<Record>& records, const ReferenceMover& mover, const SheetOfXti& sheetOfXti);

} // namespace xls
