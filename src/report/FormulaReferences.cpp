#include "report/FormulaReferences.h"

#include "formats/CellAddress.h"

#include <algorithm>
#include <optional>

namespace {

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
// Characters that continue a name, a function or a number: a reference never touches them.
bool isNameChar(char c) {
    return isLetter(c) || isDigit(c) || c == '_' || c == '.' || c == '\\' || c == '?' ||
           static_cast<unsigned char>(c) >= 0x80;
}

struct Part {
    bool absoluteColumn = false, absoluteRow = false;
    int column = 0; // 0 when the part is a row number only
    std::int64_t row = 0;
};

// "$B$12", "B12", or with rowsOnly "$12"; advances `i` past it.
std::optional<Part> parsePart(std::string_view text, std::size_t& i, bool rowsOnly) {
    Part part;
    std::size_t j = i;
    if (!rowsOnly) {
        if (j < text.size() && text[j] == '$') {
            part.absoluteColumn = true;
            ++j;
        }
        std::size_t letters = 0;
        while (j < text.size() && isLetter(text[j]) && letters < 4) {
            part.column = part.column * 26 + ((text[j] | 0x20) - 'a' + 1);
            ++j;
            ++letters;
        }
        if (letters == 0 || letters > 3 || part.column > CellAddress::kMaxColumns)
            return std::nullopt;
    }
    if (j < text.size() && text[j] == '$') {
        part.absoluteRow = true;
        ++j;
    }
    std::size_t digits = 0;
    while (j < text.size() && isDigit(text[j]) && digits < 8) {
        part.row = part.row * 10 + (text[j] - '0');
        ++j;
        ++digits;
    }
    if (digits == 0 || part.row < 1 || part.row > CellAddress::kMaxRows)
        return std::nullopt;
    i = j;
    return part;
}

bool endsReference(std::string_view text, std::size_t i) {
    if (i >= text.size())
        return true;
    char c = text[i];
    return !isNameChar(c) && c != '(' && c != '[' && c != '!' && c != '$' && c != ':';
}

// A reference at `i` (after any sheet prefix); advances `i` past it.
std::optional<FormulaReference> parseReference(std::string_view text, std::size_t& i) {
    for (bool rowsOnly : {false, true}) {
        std::size_t j = i;
        auto first = parsePart(text, j, rowsOnly);
        if (!first)
            continue;
        FormulaReference ref;
        ref.wholeRows = rowsOnly;
        ref.firstColumn = ref.lastColumn = first->column;
        ref.firstRow = ref.lastRow = first->row;
        ref.firstColumnAbsolute = ref.lastColumnAbsolute = first->absoluteColumn;
        ref.firstRowAbsolute = ref.lastRowAbsolute = first->absoluteRow;
        if (j < text.size() && text[j] == ':') {
            std::size_t k = j + 1;
            auto second = parsePart(text, k, rowsOnly);
            if (second) {
                ref.writtenAsArea = true;
                ref.lastColumn = second->column;
                ref.lastRow = second->row;
                ref.lastColumnAbsolute = second->absoluteColumn;
                ref.lastRowAbsolute = second->absoluteRow;
                j = k;
            }
        }
        if ((rowsOnly && !ref.writtenAsArea) || !endsReference(text, j))
            continue;
        i = j;
        return ref;
    }
    return std::nullopt;
}

void appendPart(std::string& out, bool wholeRows, int column, bool absoluteColumn, std::int64_t row,
                bool absoluteRow) {
    if (!wholeRows) {
        if (absoluteColumn)
            out += '$';
        out += CellAddress::columnName(column);
    }
    if (absoluteRow)
        out += '$';
    out += std::to_string(row);
}

void appendReference(std::string& out, const FormulaReference& ref) {
    appendPart(out, ref.wholeRows, ref.firstColumn, ref.firstColumnAbsolute, ref.firstRow,
               ref.firstRowAbsolute);
    if (ref.writtenAsArea || ref.firstRow != ref.lastRow || ref.firstColumn != ref.lastColumn) {
        out += ':';
        appendPart(out, ref.wholeRows, ref.lastColumn, ref.lastColumnAbsolute, ref.lastRow,
                   ref.lastRowAbsolute);
    }
}

// A quoted literal starting at `i` ("text" or 'sheet'), with its doubled quotes; returns the
// index after the closing quote.
std::size_t skipQuoted(std::string_view text, std::size_t i) {
    char quote = text[i++];
    while (i < text.size()) {
        if (text[i] == quote) {
            if (i + 1 < text.size() && text[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return i;
}

std::string unquoteSheet(std::string_view quoted) {
    std::string name;
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        name += quoted[i];
        if (quoted[i] == '\'' && quoted[i + 1] == '\'')
            ++i;
    }
    return name;
}

} // namespace

std::string rewriteReferences(std::string_view text, const ReferenceRewrite& rewrite) {
    std::string out;
    out.reserve(text.size() + 16);
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '"') {
            std::size_t end = skipQuoted(text, i);
            out.append(text.substr(i, end - i));
            i = end;
            continue;
        }
        if (c == '[') {
            // Structured references ("Table1[Col4]") name columns, never rows.
            std::size_t end = i;
            for (int depth = 0; end < text.size(); ++end) {
                depth += text[end] == '[' ? 1 : text[end] == ']' ? -1 : 0;
                if (depth == 0)
                    break;
            }
            end = std::min(end + 1, text.size());
            out.append(text.substr(i, end - i));
            i = end;
            continue;
        }
        bool boundary = i == 0 || (!isNameChar(text[i - 1]) && text[i - 1] != '$');
        if (!boundary || !(c == '\'' || c == '$' || isNameChar(c))) {
            out += c;
            ++i;
            continue;
        }
        // An optional sheet prefix, then a reference.
        std::size_t start = i;
        std::size_t j = i;
        std::string sheet;
        if (c == '\'') {
            j = skipQuoted(text, i);
            if (j < text.size() && text[j] == '!') {
                sheet = unquoteSheet(text.substr(i, j - i));
                ++j;
            } else {
                out.append(text.substr(i, j - i));
                i = j;
                continue;
            }
        } else {
            std::size_t k = i;
            while (k < text.size() && isNameChar(text[k]))
                ++k;
            if (k < text.size() && text[k] == '!' && k > i) {
                sheet.assign(text.substr(i, k - i));
                j = k + 1;
            }
        }
        std::size_t afterPrefix = j;
        if (auto ref = parseReference(text, j)) {
            ref->sheet = sheet;
            rewrite(*ref);
            out.append(text.substr(start, afterPrefix - start));
            appendReference(out, *ref);
            i = j;
            continue;
        }
        // Not a reference: copy the whole name so that no reference is found inside it.
        std::size_t k = afterPrefix > i ? afterPrefix : i + 1;
        while (k < text.size() && isNameChar(text[k]))
            ++k;
        out.append(text.substr(i, k - i));
        i = k;
    }
    return out;
}
