#pragma once

#include "report/ReferenceMover.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace xls {

// The sheet a 3-D reference's EXTERNSHEET entry names, or an empty string when it names
// another workbook or a span of sheets.
using SheetOfXti = std::function<std::string(uint16_t xti)>;

// Moves the cell references of a BIFF8 formula's parsed tokens as `use` says. A single cell that
// must spread over rows becomes an area, which lengthens the formula; a formula with jumps
// cannot lengthen, so that case fails with a message naming `where`. Throws KandeloError on a
// token this reader does not know.
std::vector<uint8_t> moveReferences(std::span<const uint8_t> tokens, const ReferenceMover& mover,
                                    const std::string& ownSheet, const SheetOfXti& sheetOfXti,
                                    const ReferenceMover::Use& use, const QString& where);

// The formula of the cell at `row`, `column` (0-based) of a shared formula's range: its
// relative references made plain references.
std::vector<uint8_t> sharedFormulaAt(std::span<const uint8_t> tokens, uint16_t row, uint16_t column);

// The number of cells the references of a formula cover (the points of a chart series).
std::int64_t cellsCovered(std::span<const uint8_t> tokens);

} // namespace xls
