#include "report/ReferenceMover.h"

#include "report/FormulaReferences.h"

namespace {

QString sheetKey(std::string_view sheet) {
    return QString::fromUtf8(sheet.data(), static_cast<qsizetype>(sheet.size())).toCaseFolded();
}

} // namespace

void ReferenceMover::setLayout(const std::string& sheet, RowLayout layout) {
    m_layouts[sheetKey(sheet)] = std::move(layout);
}

const RowLayout* ReferenceMover::layout(std::string_view sheet) const {
    auto found = m_layouts.find(sheetKey(sheet));
    return found == m_layouts.end() ? nullptr : &found->second;
}

std::string ReferenceMover::inCell(std::string_view formula, std::string_view ownSheet) const {
    return rewrite(formula, ownSheet, false, nullptr, 0);
}

std::string ReferenceMover::asRange(std::string_view text, std::string_view ownSheet) const {
    return rewrite(text, ownSheet, true, nullptr, 0);
}

std::string ReferenceMover::inCopy(std::string_view formula, std::string_view ownSheet, const RowBlock& block,
                                   std::int64_t record) const {
    return rewrite(formula, ownSheet, false, &block, record);
}

std::string ReferenceMover::rewrite(std::string_view text, std::string_view ownSheet, bool asRange,
                                    const RowBlock* block, std::int64_t record) const {
    if (m_layouts.empty())
        return std::string(text);
    return rewriteReferences(text, [&](FormulaReference& ref) {
        move(ref, ownSheet, {asRange, block, record});
    });
}

void ReferenceMover::move(FormulaReference& ref, std::string_view ownSheet, const Use& use) const {
    bool own = ref.sheet.empty();
    const RowLayout* rows = layout(own ? ownSheet : std::string_view(ref.sheet));
    if (!rows)
        return;
    // Copies follow the rule of filling down: relative rows of the own sheet move with the copy.
    auto followsCopy = [&](bool absolute) { return use.block && own && !absolute; };
    bool range = use.asRange || ref.writtenAsArea;
    if (range && ref.firstRow == 1 && ref.lastRow == m_sheetRows)
        return;
    std::int64_t first = ref.firstRow, last = ref.lastRow;
    std::int64_t offset = use.block ? use.record * use.block->height() : 0;
    ref.firstRow = followsCopy(ref.firstRowAbsolute) ? rows->startRow(first) + offset : rows->startRow(first);
    if (followsCopy(ref.lastRowAbsolute))
        ref.lastRow = rows->startRow(last) + offset;
    else
        ref.lastRow = range ? rows->endRow(last) : ref.firstRow;
}
