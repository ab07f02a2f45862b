#include "report/RowLayout.h"

#include <algorithm>

RowLayout::RowLayout(std::vector<RowBlock> blocks) : m_blocks(std::move(blocks)) {
    std::sort(m_blocks.begin(), m_blocks.end(),
              [](const RowBlock& a, const RowBlock& b) { return a.first < b.first; });
}

const RowBlock* RowLayout::blockAt(std::int64_t row) const {
    for (const auto& block : m_blocks)
        if (row >= block.first && row <= block.last)
            return &block;
    return nullptr;
}

std::int64_t RowLayout::startRow(std::int64_t row) const {
    std::int64_t moved = row;
    for (const auto& block : m_blocks)
        if (block.last < row)
            moved += block.growth();
    return moved;
}

std::int64_t RowLayout::endRow(std::int64_t row) const {
    std::int64_t moved = row;
    for (const auto& block : m_blocks)
        if (block.last <= row)
            moved += block.growth();
    return moved;
}

std::int64_t RowLayout::filledRow(const RowBlock& block, std::int64_t row, std::int64_t record) const {
    return startRow(row) + record * block.height();
}
