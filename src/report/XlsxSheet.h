#pragma once

#include "report/ReferenceMover.h"
#include "report/ReportData.h"
#include "report/TemplateBinding.h"
#include "report/TemplateTags.h"
#include "report/XlsxBlockStream.h"

#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

class XlsxStyles;

struct SheetFillContext {
    const ReportValues& values;
    std::function<DataSetBinding&(const std::string&)> binding;
    XlsxStyles& styles;
    const ReferenceMover& mover;
};

// One worksheet part of a template: its tags, its repeated blocks, and its filled form.
class XlsxSheet {
public:
    XlsxSheet(std::string name, std::string part, const std::string& xml);
    ~XlsxSheet();

    const std::string& name() const { return m_name; }
    const std::string& part() const { return m_part; }

    // Finds the tags; a row holding fields of a data set is repeated once per record, and the
    // rows between the first and the last such row go with it. Throws on a template mistake.
    void scan(const std::vector<std::string>& sharedStrings);
    const std::vector<SheetBlock>& blocks() const { return m_blocks; }
    std::int64_t lastRow() const { return m_lastRow; }
    // Every tag, with the cell that holds it, for checking them before anything is written.
    const std::vector<std::pair<TemplateTag, std::string>>& tags() const { return m_tags; }

    // Rewrites the sheet for the final layout. Afterwards a sheet without blocks is either
    // unchanged or has new bytes(); a sheet with blocks is written through stream().
    void fill(const SheetFillContext& context);
    bool changed() const { return m_changed; }
    bool streamed() const { return m_stream != nullptr; }
    std::string bytes() const;
    ByteStream& stream();

private:
    struct TaggedCell;
    void fillStaticRows(const SheetFillContext& context);
    void fillRanges(const SheetFillContext& context);
    void prepareStream(const SheetFillContext& context);

    std::string m_name;
    std::string m_part;
    pugi::xml_document m_document;
    std::vector<TaggedCell> m_tagged;
    std::vector<SheetBlock> m_blocks;
    std::vector<std::pair<TemplateTag, std::string>> m_tags;
    std::int64_t m_lastRow = 0;
    bool m_changed = false;
    std::unique_ptr<XlsxSheetStream> m_stream;
};
