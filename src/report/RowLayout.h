#pragma once

#include <cstdint>
#include <vector>

// Where the rows of a template sheet go once its repeated blocks are filled. A block of h
// template rows filled with n records takes n * h rows (h rows when the data set is empty: the
// block stays as one blank record so that references to it stay valid); the rows below move.
struct RowBlock {
    std::int64_t first = 0; // template rows, 1-based, inclusive
    std::int64_t last = 0;
    std::int64_t records = 0;

    std::int64_t height() const { return last - first + 1; }
    std::int64_t copies() const { return records > 0 ? records : 1; }
    std::int64_t growth() const { return (copies() - 1) * height(); }
};

class RowLayout {
public:
    RowLayout() = default;
    explicit RowLayout(std::vector<RowBlock> blocks); // sorted by the layout

    bool empty() const { return m_blocks.empty(); }
    const std::vector<RowBlock>& blocks() const { return m_blocks; }
    const RowBlock* blockAt(std::int64_t row) const;

    // A row as the top of a range (or a single cell): it moves by the growth of the blocks
    // that end above it.
    std::int64_t startRow(std::int64_t row) const;
    // A row as the bottom of a range: a range that reaches a block's last row grows with it.
    std::int64_t endRow(std::int64_t row) const;
    // The first filled row of the template row `row` of block `block` for record `record`.
    std::int64_t filledRow(const RowBlock& block, std::int64_t row, std::int64_t record) const;

private:
    std::vector<RowBlock> m_blocks;
};
