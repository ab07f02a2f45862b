#pragma once

#include <cstdint>

// Record identifiers of the Excel 97-2003 binary workbook (BIFF8) used by our writers.
namespace biff::record {
constexpr uint16_t Bof = 0x0809;
constexpr uint16_t Eof = 0x000A;
constexpr uint16_t Continue = 0x003C;
constexpr uint16_t CodePage = 0x0042;
constexpr uint16_t WorkbookWindow = 0x003D;
constexpr uint16_t Window2 = 0x023E;
constexpr uint16_t DateMode = 0x0022;
constexpr uint16_t Precision = 0x000E;
constexpr uint16_t BookBool = 0x00DA;
constexpr uint16_t Font = 0x0031;
constexpr uint16_t Format = 0x041E;
constexpr uint16_t Xf = 0x00E0;
constexpr uint16_t Style = 0x0293;
constexpr uint16_t BoundSheet = 0x0085;
constexpr uint16_t Country = 0x008C;
constexpr uint16_t Sst = 0x00FC;
constexpr uint16_t ExtSst = 0x00FF;
constexpr uint16_t Index = 0x020B;
constexpr uint16_t CalcMode = 0x000D;
constexpr uint16_t CalcCount = 0x000C;
constexpr uint16_t RefMode = 0x000F;
constexpr uint16_t Iteration = 0x0011;
constexpr uint16_t Delta = 0x0010;
constexpr uint16_t SaveRecalc = 0x005F;
constexpr uint16_t PrintHeaders = 0x002A;
constexpr uint16_t PrintGridLines = 0x002B;
constexpr uint16_t GridSet = 0x0082;
constexpr uint16_t Guts = 0x0080;
constexpr uint16_t DefaultRowHeight = 0x0225;
constexpr uint16_t WsBool = 0x0081;
constexpr uint16_t DefColWidth = 0x0055;
constexpr uint16_t Dimensions = 0x0200;
constexpr uint16_t Row = 0x0208;
constexpr uint16_t DbCell = 0x00D7;
constexpr uint16_t Number = 0x0203;
constexpr uint16_t Rk = 0x027E;
constexpr uint16_t MulRk = 0x00BD;
constexpr uint16_t LabelSst = 0x00FD;
} // namespace biff::record

namespace biff {
// Largest data part of one record; longer contents continue in CONTINUE records.
constexpr int maxRecordData = 8224;
// Rows and columns of a BIFF8 sheet.
constexpr int maxRows = 65536;
constexpr int maxColumns = 256;
} // namespace biff
