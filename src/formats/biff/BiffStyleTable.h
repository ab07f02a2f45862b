#pragma once

#include "formats/biff/BiffRecordBuffer.h"

namespace biff {

// The XF of an unformatted cell in the default style table.
constexpr uint16_t defaultCellXf = 15;

// Writes the style table an unformatted workbook needs, as a spreadsheet application expects to
// find it in the workbook globals: fonts, the locale-dependent number formats, the 21 built-in
// style XFs around the default cell XF, and the built-in STYLE records.
void writeDefaultStyleTable(RecordBuffer& out);

} // namespace biff
