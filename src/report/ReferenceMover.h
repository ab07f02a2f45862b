#pragma once

#include "report/FormulaReferences.h"
#include "report/RowLayout.h"

#include <QString>
#include <map>
#include <string>
#include <string_view>

// Moves the references of formulas, defined names, chart series and range lists to where the
// filled report puts their rows. Sheets are matched by name without regard to letter case.
class ReferenceMover {
public:
    void setLayout(const std::string& sheet, RowLayout layout);
    const RowLayout* layout(std::string_view sheet) const;
    bool empty() const { return m_layouts.empty(); }
    // The rows a sheet of the report's format holds: a range from row 1 to this one is a whole
    // column (print titles, for one), which no filled rows can stretch.
    void setSheetRows(std::int64_t rows) { m_sheetRows = rows; }

    // A formula in a cell outside the repeated blocks of `ownSheet`: a single cell moves with
    // its row, a range that reaches a block's last row grows with it.
    std::string inCell(std::string_view formula, std::string_view ownSheet) const;
    // Defined names, chart series, merged and conditional ranges: a single cell inside a
    // block grows into a range over every filled row, as a one-row range does.
    std::string asRange(std::string_view text, std::string_view ownSheet) const;
    // A formula of a repeated block's cell, for its copy for `record`, as filling down would
    // write it: relative rows of its own sheet move by the copy's offset, absolute rows stay.
    std::string inCopy(std::string_view formula, std::string_view ownSheet, const RowBlock& block,
                       std::int64_t record) const;

    // How one reference is used: as in a cell formula, as a range, or in a block's copy.
    struct Use {
        bool asRange = false;
        const RowBlock* block = nullptr; // a copy of this block, for `record`
        std::int64_t record = 0;
    };
    // Moves one reference; an empty sheet in `ref` means `ownSheet`. Formats whose formulas are
    // not text call this for each reference they decode.
    void move(FormulaReference& ref, std::string_view ownSheet, const Use& use) const;

private:
    std::string rewrite(std::string_view text, std::string_view ownSheet, bool asRange, const RowBlock* block,
                        std::int64_t record) const;
    std::map<QString, RowLayout> m_layouts; // keyed by the case-folded sheet name
    std::int64_t m_sheetRows = 0;           // 0: whole columns are not told apart
};
