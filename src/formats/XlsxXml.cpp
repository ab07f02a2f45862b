/*
 * Wraps pugixml for a workbook package's XML parts. parse and serialize use fixed options, so a
 * part read and written back keeps its declaration. Element matching ignores namespace prefixes.
 * Relationship parts are located next to the part they describe, and their targets are turned into
 * package paths.
 */
#include "formats/XlsxXml.h"

#include "util/KandeloError.h"

#include <sstream>
#include <vector>

namespace XlsxXml {

void parse(pugi::xml_document& document, const std::string& bytes, const std::string& partName) {
    // parse_declaration keeps the part's XML declaration as a node. parse_ws_pcdata_single keeps
    // whitespace-only text when it is an element's sole child, so an element holding just a space
    // keeps it.
    auto result = document.load_buffer(
        bytes.data(), bytes.size(),
        pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single, pugi::encoding_utf8);
    if (!result)
        throw KandeloError(
            QStringLiteral("The template part %1 is damaged: %2")
                .arg(QString::fromStdString(partName), QString::fromUtf8(result.description())));
}

std::string serialize(const pugi::xml_document& document) {
    std::ostringstream out;
    // format_no_declaration stops pugixml adding a declaration of its own; one kept by parse is
    // written back as it was.
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

std::string_view localName(const pugi::xml_node& node) {
    std::string_view name = node.name();
    auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Returns the first direct child with that local name, or a null node when there is none.
pugi::xml_node child(const pugi::xml_node& parent, std::string_view local) {
    for (auto node : parent.children())
        if (localName(node) == local)
            return node;
    return {};
}

// Example: "xl/worksheets/sheet1.xml" gives "xl/worksheets/_rels/sheet1.xml.rels"; "workbook.xml",
// with no folder, gives "_rels/workbook.xml.rels".
std::string relationshipsPartOf(const std::string& part) {
    auto slash = part.rfind('/');
    std::string folder = slash == std::string::npos ? "" : part.substr(0, slash + 1);
    std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
    return folder + "_rels/" + file + ".rels";
}

Relationships parseRelationships(const std::string& bytes, const std::string& part) {
    pugi::xml_document document;
    parse(document, bytes, relationshipsPartOf(part));
    Relationships relationships;
    for (auto node : document.document_element().children()) {
        // External targets lie outside the package and are left out. When two relationships share
        // an Id, the later one replaces the earlier.
        if (localName(node) != "Relationship" ||
            std::string_view(node.attribute("TargetMode").value()) == "External")
            continue;
        std::string type = node.attribute("Type").value();
        auto slash = type.rfind('/');
        relationships[node.attribute("Id").value()] = {slash == std::string::npos ? type
                                                                                  : type.substr(slash + 1),
                                                       resolve(part, node.attribute("Target").value())};
    }
    return relationships;
}

std::string resolve(const std::string& part, const std::string& target) {
    std::vector<std::string> segments;
    std::string path = target;
    if (!target.empty() && target[0] == '/') {
        path = target.substr(1);
    } else {
        auto slash = part.rfind('/');
        path = (slash == std::string::npos ? "" : part.substr(0, slash + 1)) + target;
    }
    std::stringstream in(path);
    std::string segment;
    // Example: part "xl/worksheets/sheet1.xml" with target "../drawings/drawing1.xml" gives
    // "xl/drawings/drawing1.xml". A ".." at the top is dropped instead of climbing out, and empty
    // and "." segments vanish.
    while (std::getline(in, segment, '/')) {
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
    }
    std::string resolved;
    for (const auto& s : segments)
        resolved += (resolved.empty() ? "" : "/") + s;
    return resolved;
}

} // namespace XlsxXml
