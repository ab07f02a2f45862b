#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// "A1"-style cell addresses: column letters and one-based row numbers.
namespace CellAddress {

constexpr std::int64_t kMaxRows = 1048576; // rows of an .xlsx sheet
constexpr int kMaxColumns = 16384;         // A to XFD

struct Cell {
    int column = 0;       // 1 = A
    std::int64_t row = 0; // 1-based
};

std::string columnName(int column);
// "B12" -> {2, 12}; nullopt for anything else (no $ signs here).
std::optional<Cell> parse(std::string_view text);
std::string format(int column, std::int64_t row);

} // namespace CellAddress
