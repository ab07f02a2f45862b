#pragma once

#include "formats/ZipPackage.h"
#include "report/ReferenceMover.h"
#include "report/ReportData.h"
#include "report/TemplateBinding.h"

#include <memory>
#include <string>
#include <variant>
#include <vector>

// A repeated block of a template sheet, compiled for writing its records.
struct CellTemplate {
    enum class Kind { Copy, Field, Text, Formula };
    Kind kind = Kind::Copy;
    std::string column;              // letters
    std::string head;                // attributes after r: ` s="3"`
    std::string tail;                // Copy: the rest of the cell after its r attribute
    int field = -1;                  // Field: column of the data set
    std::vector<int> fields;         // Text: per tag, the data set column, or -1 for a named value
    std::vector<std::string> pieces; // Text: literals, and the text of named values
    std::string formula;             // Formula: as in the template's first copy
};

struct RowTemplate {
    std::int64_t row = 0; // template row
    std::string attributes;
    std::vector<CellTemplate> cells;
};

struct MergeTemplate {
    int firstColumn = 0, lastColumn = 0;
    std::int64_t firstRow = 0, lastRow = 0; // template rows
};

struct BlockTemplate {
    RowBlock rows;
    DataSetBinding* binding = nullptr;
    std::vector<RowTemplate> templates;
    std::vector<MergeTemplate> merges;
};

class BlockGenerator;

// The streamed form of a filled sheet: the serialized template with generated rows (and merged
// ranges) in place of its repeated blocks, pulled piece by piece while the package is written.
class XlsxSheetStream final : public ByteStream {
public:
    XlsxSheetStream();
    ~XlsxSheetStream() override;

    std::vector<BlockTemplate> blocks; // complete before any rows or merges are added

    void addText(std::string text);
    void addRows(const BlockTemplate& block, const RowLayout& layout, const ReferenceMover& mover,
                 std::string sheet);
    void addMerges(const BlockTemplate& block, const RowLayout& layout);

    std::size_t read(char* out, std::size_t size) override;

private:
    bool refill();

    std::vector<std::variant<std::string, std::unique_ptr<BlockGenerator>>> m_parts;
    std::size_t m_part = 0;
    std::string m_buffer;
    std::size_t m_position = 0;
};
