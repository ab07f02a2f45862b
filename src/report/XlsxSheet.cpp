/*
 * Handles one worksheet of the template in two passes: scan finds tagged cells and repeated
 * blocks, and fill writes the values. scan expands shared formulas, numbers rows and cells that
 * lack an r attribute, and hands every text cell containing "{{" to a BlockFinder, which yields
 * the sheet's blocks and tags. For a sheet with blocks, fill compiles the block rows into
 * BlockTemplates, removes them from the document and leaves processing-instruction markers in
 * their place. Static rows and ranges are then moved and filled in place, and the serialized sheet
 * is cut at the markers into the text parts and generators of an XlsxSheetStream. A sheet without
 * blocks stays a document, read back through bytes.
 */
#include "report/XlsxSheet.h"

#include "report/XlsxBlockStream.h"

#include "formats/CellAddress.h"
#include "formats/XlsxXml.h"
#include "report/CellXml.h"
#include "report/FormulaReferences.h"
#include "report/XlsxStyles.h"
#include "util/KandeloError.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>
#include <variant>

namespace {

// The sheet is cut at processing instructions with these names. fill finds them by the shared
// prefix "<?kandelo-".
constexpr const char* kRowsMarker = "kandelo-rows";
constexpr const char* kMergesMarker = "kandelo-merges";

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// The text a cell shows, when it is a text cell.
std::string cellText(const pugi::xml_node& cell, const std::vector<std::string>& sharedStrings) {
    // Only shared-string and inline-string cells yield text, so numbers, formulas and booleans
    // never hold tags. A shared index that is missing, negative or past the table gives empty
    // text.
    std::string_view type = cell.attribute("t").value();
    if (type == "s") {
        auto index = XlsxXml::child(cell, "v").text().as_llong(-1);
        if (index < 0 || index >= static_cast<long long>(sharedStrings.size()))
            return {};
        return sharedStrings[static_cast<std::size_t>(index)];
    }
    if (type == "inlineStr") {
        std::string text;
        for (auto node : XlsxXml::child(cell, "is").select_nodes(".//*[local-name()='t']"))
            if (XlsxXml::localName(node.node().parent()) != "rPh")
                text += node.node().text().get();
        return text;
    }
    return {};
}

// Raw output adds no indentation or line breaks, so the bytes can be pasted straight into
// generated rows.
std::string serializeNode(const pugi::xml_node& node) {
    std::ostringstream out;
    node.print(out, "", pugi::format_raw, pugi::encoding_utf8);
    return out.str();
}

// Where generated content goes: a processing instruction that the serialized sheet is cut at.
void insertMarker(pugi::xml_node parent, pugi::xml_node before, const char* kind, std::size_t block) {
    // A null `before` appends the marker at the end of the parent. A marker serializes as
    // "<?kandelo-rows 2?>": name, space, block index, which is the form fill parses.
    auto marker =
        before ? parent.insert_child_before(pugi::node_pi, before) : parent.append_child(pugi::node_pi);
    marker.set_name(kind);
    marker.set_value(std::to_string(block).c_str());
}

std::string styleAttribute(const pugi::xml_node& cell) {
    auto style = cell.attribute("s");
    // Returns " s=\"N\"" or an empty string, ready to follow the cell's r attribute.
    return style ? " s=\"" + std::string(style.value()) + "\"" : std::string();
}

// Writes every attribute but `skip` as ` name="value"`. Double quotes become &quot; here, and
// every other character goes through CellXml::appendEscaped.
void appendAttributes(std::string& out, const pugi::xml_node& node, std::string_view skip) {
    for (auto attribute : node.attributes()) {
        if (skip == attribute.name())
            continue;
        out += ' ';
        out += attribute.name();
        out += "=\"";
        for (const char* c = attribute.value(); *c; ++c) {
            if (*c == '"')
                out += "&quot;";
            else
                CellXml::appendEscaped(out, std::string_view(c, 1));
        }
        out += '"';
    }
}

// Writes a value into a cell of the template: the cell's own style stays, date-times get the
// report's date-time format when the style has no number format of its own.
void setCellValue(pugi::xml_node cell, const ReportValue& value, XlsxStyles& styles) {
    // Children and t are removed first so that no old value, formula or inline text survives next
    // to the new one.
    while (cell.first_child())
        cell.remove_child(cell.first_child());
    cell.remove_attribute("t");
    if (std::holds_alternative<ReportDateTime>(value)) {
        // Only date-time values change the style. Other values keep the cell's s as it was.
        int style = styles.dateTimeStyle(cell.attribute("s").as_int(0));
        if (!cell.attribute("s"))
            cell.append_attribute("s");
        cell.attribute("s") = style;
    }
    std::string xml;
    CellXml::appendValueAndClose(xml, value);
    // The value's XML after the cell's start tag: "/>", "><v>..</v></c>" or the inline text.
    if (xml == "/>")
        return;
    pugi::xml_document fragment;
    // The fragment after the start tag is wrapped with "<c" into a whole element.
    // parse_ws_pcdata_single keeps a text value that is only whitespace, such as " ".
    std::string wrapped = "<c" + xml;
    fragment.load_buffer(wrapped.data(), wrapped.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    auto parsed = fragment.first_child();
    // Only t and the child nodes are copied from the parsed cell, so the cell's own r and s stay.
    if (parsed.attribute("t"))
        cell.append_attribute("t") = parsed.attribute("t").value();
    for (auto node : parsed.children())
        cell.append_copy(node);
}

// Expands shared formulas into ordinary ones: moving rows apart would break them.
void expandSharedFormulas(pugi::xml_node sheetData) {
    // A master is the cell whose shared formula carries a ref. The other cells with the same si
    // reuse its text.
    struct Master {
        std::string formula;
        CellAddress::Cell at;
    };
    std::map<std::string, Master> masters;
    for (auto row : sheetData.children())
        for (auto cell : row.children()) {
            auto formula = XlsxXml::child(cell, "f");
            if (std::string_view(formula.attribute("t").value()) != "shared")
                continue;
            auto at = CellAddress::parse(cell.attribute("r").value());
            std::string id = formula.attribute("si").value();
            // The master records its text and address and is itself rewritten below with an offset
            // of zero. Rows are walked in document order, so a sharing cell that comes before its
            // master throws.
            if (formula.attribute("ref") && at)
                masters[id] = {formula.text().get(), *at};
            auto master = masters.find(id);
            if (master == masters.end() || !at)
                throw KandeloError(
                    QStringLiteral("The template has a shared formula without its first cell at %1")
                        .arg(q(cell.attribute("r").value())));
            // The offsets are the cell's distance from the master. For a master at B2 holding
            // A2*2, cell B5 has rows = 3 and gets A5*2. Absolute parts keep their position, and
            // whole-row references never shift columns.
            std::int64_t rows = at->row - master->second.at.row;
            int columns = at->column - master->second.at.column;
            std::string text = rewriteReferences(master->second.formula, [&](FormulaReference& ref) {
                if (!ref.wholeRows) {
                    ref.firstColumn += ref.firstColumnAbsolute ? 0 : columns;
                    ref.lastColumn += ref.lastColumnAbsolute ? 0 : columns;
                }
                ref.firstRow += ref.firstRowAbsolute ? 0 : rows;
                ref.lastRow += ref.lastRowAbsolute ? 0 : rows;
            });
            formula.remove_attribute("t");
            formula.remove_attribute("si");
            formula.remove_attribute("ref");
            formula.text().set(text.c_str());
        }
}

} // namespace

// A cell whose text holds tags, with its row and column numbers and parsed text. The node stays
// valid only while its row is in the document.
struct XlsxSheet::TaggedCell {
    pugi::xml_node cell;
    std::int64_t row = 0;
    int column = 0;
    TaggedText text;
};

XlsxSheet::XlsxSheet(std::string name, std::string part, const std::string& xml)
    : m_name(std::move(name)), m_part(std::move(part)) {
    // A name with a colon means the sheet's root element is written with a namespace prefix, which
    // the check below rejects.
    XlsxXml::parse(m_document, xml, m_part);
    // Generated rows are written without a prefix: a sheet that spells its elements with one
    // would get rows of no known kind.
    if (std::string_view(m_document.document_element().name()).find(':') != std::string_view::npos)
        throw KandeloError(
            QStringLiteral("The template sheet %1 writes its XML with a namespace prefix, which "
                           "reports do not handle; save the template again in the spreadsheet "
                           "application")
                .arg(q(m_name)));
}

XlsxSheet::~XlsxSheet() = default;

void XlsxSheet::scan(const std::vector<std::string>& sharedStrings) {
    auto sheetData = XlsxXml::child(m_document.document_element(), "sheetData");
    // Shared formulas are expanded before anything else, so every formula cell carries its full
    // text when block rows are compiled and moved.
    expandSharedFormulas(sheetData);
    BlockFinder finder;
    std::int64_t rowNumber = 0;
    for (auto row : sheetData.children()) {
        // A row without r follows the previous one, and the number is written back so that later
        // passes can read r from every row. Cells are numbered the same way below.
        rowNumber = row.attribute("r") ? row.attribute("r").as_llong() : rowNumber + 1;
        if (!row.attribute("r"))
            row.append_attribute("r") = static_cast<long long>(rowNumber);
        m_lastRow = std::max(m_lastRow, rowNumber);
        int column = 0;
        for (auto cell : row.children()) {
            auto at = CellAddress::parse(cell.attribute("r").value());
            column = at ? at->column : column + 1;
            if (!at)
                cell.append_attribute("r") = CellAddress::format(column, rowNumber).c_str();
            std::string text = cellText(cell, sharedStrings);
            // Cells without "{{" cannot hold a tag and are not parsed.
            if (text.find("{{") == std::string::npos)
                continue;
            TaggedText tagged = parseTags(text);
            // The finder gets every cell with "{{", with its sheet-qualified address for messages.
            // Only cells with real tags are kept for filling.
            finder.add(tagged, rowNumber, m_name + "!" + CellAddress::format(column, rowNumber));
            if (tagged.hasTags())
                m_tagged.push_back({cell, rowNumber, column, std::move(tagged)});
        }
    }
    m_blocks = finder.blocks(m_name);
    m_tags = finder.tags();
}

void XlsxSheet::fill(const SheetFillContext& context) {
    // prepareStream must run before the two passes below. It takes the block rows out of the
    // document, so fillStaticRows sees only the rows outside blocks, and fillRanges needs the
    // compiled blocks for the merges.
    const RowLayout* layout = context.mover.layout(m_name);
    if (!m_blocks.empty()) {
        m_stream = std::make_unique<XlsxSheetStream>();
        prepareStream(context);
    }
    fillStaticRows(context);
    fillRanges(context);
    if (!m_stream)
        return;
    // Cut the serialized sheet at the markers left where the generated rows and merges go.
    std::string xml = XlsxXml::serialize(m_document);
    std::size_t position = 0;
    while (true) {
        // Searching from `position` finds each marker once, in document order, so text parts and
        // generators alternate as in the sheet.
        std::size_t marker = xml.find("<?kandelo-", position);
        if (marker == std::string::npos)
            break;
        std::size_t end = xml.find("?>", marker);
        // The body runs from after "<?" to before "?>", for example "kandelo-rows 2". The kind is
        // before the space and the block index after it.
        std::string_view body(xml.data() + marker + 2, end - marker - 2);
        auto space = body.find(' ');
        std::string_view kind = body.substr(0, space);
        auto& block = m_stream->blocks.at(std::stoul(std::string(body.substr(space + 1))));
        m_stream->addText(xml.substr(position, marker - position));
        if (kind == kRowsMarker)
            m_stream->addRows(block, *layout, context.mover, m_name);
        else
            m_stream->addMerges(block, *layout);
        position = end + 2;
    }
    // The text after the last marker closes the sheet.
    m_stream->addText(xml.substr(position));
    m_changed = true;
}

// Compiles each block's template rows into a BlockTemplate, indexed like m_blocks. Each one gets
// its binding, by data set name, and its laid-out RowBlock.
void XlsxSheet::prepareStream(const SheetFillContext& context) {
    const RowLayout& layout = *context.mover.layout(m_name);
    auto sheetData = XlsxXml::child(m_document.document_element(), "sheetData");
    auto& templates = m_stream->blocks;
    templates.reserve(m_blocks.size());
    for (const auto& block : m_blocks) {
        BlockTemplate compiled;
        compiled.binding = &context.binding(block.dataSet);
        compiled.rows = *layout.blockAt(block.first);
        templates.push_back(std::move(compiled));
    }
    std::vector<pugi::xml_node> removed;
    std::vector<bool> marked(m_blocks.size(), false);
    // Rows are matched to blocks by number range. The first row of a block gets the block's marker
    // right before it, so its generated rows come out where the template rows stood.
    for (auto row : sheetData.children()) {
        std::int64_t number = row.attribute("r").as_llong();
        auto index =
            std::find_if(m_blocks.begin(), m_blocks.end(),
                         [&](const SheetBlock& b) { return number >= b.first && number <= b.last; }) -
            m_blocks.begin();
        if (index == static_cast<long>(m_blocks.size())) {
            // Rows past a block come after its generated rows.
            continue;
        }
        BlockTemplate& block = templates[static_cast<std::size_t>(index)];
        if (!marked[static_cast<std::size_t>(index)]) {
            marked[static_cast<std::size_t>(index)] = true;
            insertMarker(sheetData, row, kRowsMarker, static_cast<std::size_t>(index));
        }
        RowTemplate compiled;
        compiled.row = number;
        appendAttributes(compiled.attributes, row, "r");
        for (auto cell : row.children()) {
            CellTemplate out;
            auto at = CellAddress::parse(cell.attribute("r").value());
            // The row number is left out of a compiled cell; the generator appends the row number
            // of each copy.
            out.column = CellAddress::columnName(at->column);
            auto tagged = std::find_if(m_tagged.begin(), m_tagged.end(),
                                       [&](const TaggedCell& t) { return t.cell == cell; });
            auto formula = XlsxXml::child(cell, "f");
            // The cell's kind is chosen in order. A single field tag makes a Field; any other mix
            // of tags and text makes a Text; a formula makes a Formula; everything else, including
            // a lone named value, is copied unchanged.
            if (tagged != m_tagged.end() && tagged->text.isSingleTag() && tagged->text.tags[0].isField()) {
                out.kind = CellTemplate::Kind::Field;
                out.field = block.binding->columnIndex(tagged->text.tags[0].name);
                // A date-time column gets the date-time style derived from the cell's own. The s
                // attribute is written only when the style is nonzero or the cell had one.
                int style = cell.attribute("s").as_int(0);
                if (block.binding->columns[static_cast<std::size_t>(out.field)].type ==
                    ReportColumnType::DateTime)
                    style = context.styles.dateTimeStyle(style);
                if (style != 0 || cell.attribute("s"))
                    out.head = " s=\"" + std::to_string(style) + "\"";
            } else if (tagged != m_tagged.end() && !tagged->text.isSingleTag()) {
                out.kind = CellTemplate::Kind::Text;
                out.head = styleAttribute(cell);
                const auto& text = tagged->text;
                out.pieces.push_back(text.literals[0]);
                for (std::size_t i = 0; i < text.tags.size(); ++i) {
                    const auto& tag = text.tags[i];
                    // A named value is turned into text once here, since it is the same in every
                    // copy. A field leaves its piece empty and records its column instead.
                    out.fields.push_back(tag.isField() ? block.binding->columnIndex(tag.name) : -1);
                    out.pieces.push_back(tag.isField() ? std::string()
                                                       : CellXml::textOf(context.values.at(q(tag.name))));
                    out.pieces.push_back(text.literals[i + 1]);
                }
            } else if (formula) {
                out.kind = CellTemplate::Kind::Formula;
                out.head = styleAttribute(cell);
                out.formula = formula.text().get();
            } else {
                if (tagged != m_tagged.end()) // a named value alone in the cell
                    setCellValue(cell, context.values.at(q(tagged->text.tags[0].name)), context.styles);
                cell.remove_attribute("r");
                std::string xml = serializeNode(cell);
                // The cell is serialized without r, and the first two characters "<c" are dropped.
                // The generator writes those itself together with the new address.
                out.tail = xml.substr(2); // after "<c"
            }
            compiled.cells.push_back(std::move(out));
        }
        block.templates.push_back(std::move(compiled));
        removed.push_back(row);
    }
    // Rows are removed only after the walk, since removing a node during iteration would end it at
    // that node.
    for (auto row : removed)
        sheetData.remove_child(row);
    // Forget the tagged cells of removed rows: their nodes are gone.
    std::erase_if(m_tagged, [&](const TaggedCell& t) {
        return std::any_of(m_blocks.begin(), m_blocks.end(),
                           [&](const SheetBlock& b) { return t.row >= b.first && t.row <= b.last; });
    });
    // A block without any <row> in the template still needs its marker.
    for (std::size_t i = 0; i < m_blocks.size(); ++i)
        if (!marked[i])
            insertMarker(sheetData, pugi::xml_node(), kRowsMarker, i);
}

// Renumbers and fills the rows still in the document, which are the rows outside blocks once
// prepareStream has run. startRow gives each row its moved number, and a row that moves gets every
// cell address rewritten to that row.
void XlsxSheet::fillStaticRows(const SheetFillContext& context) {
    const RowLayout* layout = context.mover.layout(m_name);
    bool filled = layout != nullptr;
    auto sheetData = XlsxXml::child(m_document.document_element(), "sheetData");
    for (auto row : sheetData.children(("row"))) {
        std::int64_t number = row.attribute("r").as_llong();
        std::int64_t moved = filled ? layout->startRow(number) : number;
        if (moved != number) {
            row.attribute("r") = static_cast<long long>(moved);
            for (auto cell : row.children()) {
                auto at = CellAddress::parse(cell.attribute("r").value());
                cell.attribute("r") = CellAddress::format(at->column, moved).c_str();
            }
        }
        for (auto cell : row.children()) {
            auto formula = XlsxXml::child(cell, "f");
            if (!formula)
                continue;
            std::string text = formula.text().get();
            // inCell moves the references in a formula in place, and a ref attribute on the
            // formula is moved as a range. For example, a SUM over a block's template rows follows
            // the block to its filled rows.
            std::string rewritten = context.mover.inCell(text, m_name);
            if (rewritten != text) {
                formula.text().set(rewritten.c_str());
                m_changed = true;
            }
            if (auto ref = formula.attribute("ref"))
                ref = context.mover.asRange(ref.value(), m_name).c_str();
            // The cached result may be stale; the application recalculates on opening.
            if (filled || rewritten != text)
                cell.remove_child(XlsxXml::child(cell, "v"));
        }
    }
    // m_tagged now holds only cells outside blocks. A single tag writes the typed value, while
    // mixed text is joined as text, with each value converted by CellXml::textOf.
    for (const auto& tagged : m_tagged) {
        const auto& text = tagged.text;
        if (text.isSingleTag()) {
            setCellValue(tagged.cell, context.values.at(q(text.tags[0].name)), context.styles);
        } else {
            std::string value = text.literals[0];
            for (std::size_t i = 0; i < text.tags.size(); ++i)
                value += CellXml::textOf(context.values.at(q(text.tags[i].name))) + text.literals[i + 1];
            setCellValue(tagged.cell, QString::fromStdString(value), context.styles);
        }
        m_changed = true;
    }
}

// Moves the sheet's own range references: the dimension, the autoFilter, conditional formats and
// their formulas, data validations and their formulas, and hyperlink cells (as single cells, not
// ranges).
void XlsxSheet::fillRanges(const SheetFillContext& context) {
    const RowLayout* layout = context.mover.layout(m_name);
    auto root = m_document.document_element();
    auto rewriteAttribute = [&](pugi::xml_attribute attribute, bool asRange) {
        if (!attribute)
            return;
        std::string text = attribute.value();
        std::string moved =
            asRange ? context.mover.asRange(text, m_name) : context.mover.inCell(text, m_name);
        if (moved != text) {
            attribute = moved.c_str();
            m_changed = true;
        }
    };
    auto rewriteText = [&](pugi::xml_node node) {
        std::string text = node.text().get();
        std::string moved = context.mover.inCell(text, m_name);
        if (moved != text) {
            node.text().set(moved.c_str());
            m_changed = true;
        }
    };
    rewriteAttribute(XlsxXml::child(root, "dimension").attribute("ref"), true);
    rewriteAttribute(XlsxXml::child(root, "autoFilter").attribute("ref"), true);
    for (auto format : root.children()) {
        if (XlsxXml::localName(format) == "conditionalFormatting") {
            rewriteAttribute(format.attribute("sqref"), true);
            for (auto rule : format.children())
                for (auto formula : rule.children())
                    if (XlsxXml::localName(formula) == "formula")
                        rewriteText(formula);
        }
    }
    for (auto validation : XlsxXml::child(root, "dataValidations").children()) {
        rewriteAttribute(validation.attribute("sqref"), true);
        for (auto formula : validation.children())
            rewriteText(formula);
    }
    for (auto link : XlsxXml::child(root, "hyperlinks").children())
        rewriteAttribute(link.attribute("ref"), false);

    auto merges = XlsxXml::child(root, "mergeCells");
    std::vector<pugi::xml_node> inBlocks;
    // A merge that starts and ends inside one block is repeated per copy by the block's generator.
    // Any other merge is moved as a range. For a block on rows 5 to 6, A5:C6 goes to the block,
    // while A4:A5 and A5:A8 are moved.
    for (auto merge : merges.children()) {
        std::string ref = merge.attribute("ref").value();
        auto colon = ref.find(':');
        auto first = CellAddress::parse(std::string_view(ref).substr(0, colon));
        auto last =
            colon == std::string::npos ? first : CellAddress::parse(std::string_view(ref).substr(colon + 1));
        const RowBlock* block = layout && first ? layout->blockAt(first->row) : nullptr;
        if (block && last && last->row <= block->last) {
            auto index = std::find_if(m_blocks.begin(), m_blocks.end(),
                                      [&](const SheetBlock& b) { return b.first == block->first; }) -
                         m_blocks.begin();
            auto& compiled = m_stream->blocks[static_cast<std::size_t>(index)];
            // The block's first merge leaves the marker before it, so the generated merges take
            // its place in mergeCells.
            if (compiled.merges.empty())
                insertMarker(merges, merge, kMergesMarker, static_cast<std::size_t>(index));
            compiled.merges.push_back({first->column, last->column, first->row, last->row});
            inBlocks.push_back(merge);
        } else {
            rewriteAttribute(merge.attribute("ref"), true);
        }
    }
    for (auto merge : inBlocks)
        merges.remove_child(merge);
    // count would no longer match the number of children, so it is removed when merges were taken
    // out.
    if (!inBlocks.empty())
        merges.remove_attribute("count");
}

// Only meaningful for a sheet with blocks, after fill has built the stream.
ByteStream& XlsxSheet::stream() {
    return *m_stream;
}

// Serializes the document as it currently stands; this is what sheets without blocks are written
// from.
std::string XlsxSheet::bytes() const {
    return XlsxXml::serialize(m_document);
}
