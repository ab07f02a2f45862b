#pragma once

#include "report/ReportData.h"

#include <string>
#include <string_view>

// The pieces of a worksheet cell's XML that the report writes for a value.
namespace CellXml {

// Shortest text that reads back as the same double.
void appendNumber(std::string& out, double value);
// XML text with the markup characters escaped and characters XML cannot carry left out.
void appendEscaped(std::string& out, std::string_view text);
// `<c r="B12" s="3"` has been written; this writes the value and closes the cell.
void appendValueAndClose(std::string& out, const ReportValue& value);
// Text of a value inside other text: date-times in the report's date-time format.
std::string textOf(const ReportValue& value);

} // namespace CellXml
