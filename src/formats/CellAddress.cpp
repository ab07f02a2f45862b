/*
 * Converts between column numbers and letters and parses or builds "A1"-style addresses. Parsing
 * takes one to three letters, in either case, and then only digits, and checks the column against
 * kMaxColumns.
 */
#include "formats/CellAddress.h"

namespace CellAddress {

// Bijective base 26 with no zero digit. For example, 28 gives (27 % 26 = 1) 'B', then column 1
// gives 'A' in front, so the result is "AB". A column of 0 or less gives an empty string.
std::string columnName(int column) {
    std::string name;
    while (column > 0) {
        int digit = (column - 1) % 26;
        name.insert(name.begin(), static_cast<char>('A' + digit));
        column = (column - 1) / 26;
    }
    return name;
}

std::optional<Cell> parse(std::string_view text) {
    Cell cell;
    std::size_t i = 0;
    while (i < text.size() && ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z'))) {
        // OR-ing 0x20 folds upper case to lower, so 'B' and 'b' both add 2.
        cell.column = cell.column * 26 + ((text[i] | 0x20) - 'a' + 1);
        if (++i > 3)
            return std::nullopt;
    }
    // Rejects a text with no letters, a text with no digits after the letters, and a column beyond
    // XFD, such as "ZZZ" (18278).
    if (i == 0 || i == text.size() || cell.column > kMaxColumns)
        return std::nullopt;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9' || cell.row > kMaxRows)
            return std::nullopt;
        cell.row = cell.row * 10 + (text[i] - '0');
    }
    if (cell.row < 1)
        return std::nullopt;
    return cell;
}

std::string format(int column, std::int64_t row) {
    return columnName(column) + std::to_string(row);
}

} // namespace CellAddress
