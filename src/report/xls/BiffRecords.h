#pragma once

#include "formats/biff/BiffRecordBuffer.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <span>
#include <vector>

// The records of a BIFF8 workbook stream as the report engine reads and rewrites them.
namespace xls {

struct Record {
    uint16_t type = 0;
    std::vector<uint8_t> data;
    uint32_t position = 0; // in the template's stream
};

// Splits a workbook stream into its records; throws KandeloError when one runs past the end.
std::vector<Record> parseRecords(const QByteArray& stream);

// A substream: the records from a BOF to its EOF, nested substreams (embedded charts) included.
struct Substream {
    uint16_t kind = 0; // BOF type: 0x0005 globals, 0x0010 worksheet, 0x0020 chart
    std::vector<Record> records;
    uint32_t position = 0;
};
std::vector<Substream> splitSubstreams(std::vector<Record> records);

uint16_t bofKind(const Record& bof);

// Writes a record as it is.
void writeRecord(biff::RecordBuffer& out, const Record& record);

// `count` characters from `at`, one byte each or two (`wide`), as far as `data` holds them.
QString charactersAt(std::span<const uint8_t> data, size_t at, size_t count, bool wide);

inline uint16_t get16(std::span<const uint8_t> data, size_t at) {
    return uint16_t(data[at] | (data[at + 1] << 8));
}
inline uint32_t get32(std::span<const uint8_t> data, size_t at) {
    return uint32_t(get16(data, at)) | (uint32_t(get16(data, at + 2)) << 16);
}
inline void put16(std::vector<uint8_t>& data, size_t at, uint16_t value) {
    data[at] = uint8_t(value);
    data[at + 1] = uint8_t(value >> 8);
}
inline void put32(std::vector<uint8_t>& data, size_t at, uint32_t value) {
    put16(data, at, uint16_t(value));
    put16(data, at + 2, uint16_t(value >> 16));
}

// Records the engine looks at, besides those of the workbook writer.
namespace type {
constexpr uint16_t Formula = 0x0006;
constexpr uint16_t Blank = 0x0201;
constexpr uint16_t Label = 0x0204;
constexpr uint16_t BoolErr = 0x0205;
constexpr uint16_t String = 0x0207;
constexpr uint16_t MulBlank = 0x00BE;
constexpr uint16_t RString = 0x00D6;
constexpr uint16_t SharedFormula = 0x04BC;
constexpr uint16_t Array = 0x0221;
constexpr uint16_t Table = 0x0236;
constexpr uint16_t MergeCells = 0x00E5;
constexpr uint16_t Drawing = 0x00EC;
constexpr uint16_t Name = 0x0018;
constexpr uint16_t ExternSheet = 0x0017;
constexpr uint16_t SupBook = 0x01AE;
constexpr uint16_t Series = 0x1003;
constexpr uint16_t LinkedData = 0x1051; // AI
constexpr uint16_t DefColWidth = 0x0055;
} // namespace type

} // namespace xls
